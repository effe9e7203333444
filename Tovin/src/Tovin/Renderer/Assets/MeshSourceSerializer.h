#pragma once

#include "Tovin/Asset/AssetSerializer.h"

namespace Tovin {

// Mesh sources come from model files, imported under the editor's asset manager; model files are never
// written back. In the asset pack a source is its binary record (MeshSourcePack).
class MeshSourceSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override {}
    // Imports the model file the metadata names; false when there is no editor manager or the import fails.
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;
};

} // namespace Tovin
