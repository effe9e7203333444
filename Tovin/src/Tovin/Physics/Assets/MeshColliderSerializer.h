#pragma once

#include <string>

#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Asset/MeshColliderAsset.h"

namespace Tovin {

// Mesh collider assets as a small YAML map: the ".tmc" file and, as one string record, the pack payload.
class MeshColliderSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override;
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;

    static std::string SerializeToYAML(const Ref<MeshColliderAsset>& collider);
    // Overwrites every field: a key that is absent or does not convert takes the reader's default. False, with
    // the parser's text in error, when the text is not YAML or its root is not a map; the asset is then untouched.
    static bool DeserializeFromYAML(const std::string& text, const Ref<MeshColliderAsset>& collider, std::string& error);
};

} // namespace Tovin
