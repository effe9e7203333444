#pragma once

#include <string>

#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Asset/SoundConfig.h"

namespace Tovin {

// Sound config assets: the ".tsoundc" YAML map, and the same text as one string record in the pack.
class SoundConfigSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override;
    // A loaded config under the handle is read again in place.
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    // False, nothing written, when the handle gives no sound config.
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;

    // Whether the player's loaded sound bank holds an audio source; false when no bank is loaded. The audio
    // system installs it at start-up (the asset area stands below it).
    using SoundBankQuery = bool (*)(AssetHandle handle);
    static void SetSoundBankQuery(SoundBankQuery query);

    static std::string SerializeToYAML(const SoundConfig& config);
    // False, the config untouched, when the text is not YAML or "AssetID", "Enabled" or "AttenuationModel"
    // does not convert ("Failed to read SoundConfig '{source}': ..."). Other keys that do not convert are
    // logged and take their defaults.
    static bool DeserializeFromYAML(const std::string& text, SoundConfig& config, const std::string& source);
};

} // namespace Tovin
