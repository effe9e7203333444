#pragma once

#include <string>

#include "Tovin/Asset/AssetSerializer.h"

namespace Tovin {

class Prefab;

// Prefab assets: a map {"Prefab": [entity blocks]} as the ".tprefab" file and, as one string record, the
// pack payload. Prefab reads also run on the asset thread.
class PrefabSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override;
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;

    // The prefab scene's entities in registry order (last slot first), not sorted.
    static std::string SerializeToYAML(const Ref<Prefab>& prefab);
    // False, with the reason in error, for text that is not YAML, has no "Prefab" key or whose entities do not
    // read.
    static bool DeserializeFromYAML(const std::string& text, const Ref<Prefab>& prefab, std::string& error);
};

} // namespace Tovin
