#pragma once

#include "Tovin/Asset/AssetSerializer.h"

namespace Tovin {

// Mesh sources come from model files, which cannot be imported yet: loading a file fails and nothing is
// written back. In the asset pack a source is its binary record (MeshSourcePack).
class MeshSourceSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override {}
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override { return false; }
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;
};

} // namespace Tovin
