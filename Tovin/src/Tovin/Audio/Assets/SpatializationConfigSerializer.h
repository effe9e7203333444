#pragma once

#include <string>

#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Asset/SoundConfig.h"

namespace Tovin {

// Spatialization config assets: the ".tspatconfig" member map, and a 54-byte record in the pack.
class SpatializationConfigSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override;
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    // Null for a record whose indexed size is not 54 bytes, or that the pack cannot give whole.
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;

    static std::string SerializeToYAML(const SpatializationConfig& config);
    // False when the text is not YAML, has no "SpatializationConfig" block, or a member does not convert;
    // the members read before and after a failing one keep their new values.
    static bool DeserializeFromYAML(const std::string& text, SpatializationConfig& config, const std::string& source);
};

} // namespace Tovin
