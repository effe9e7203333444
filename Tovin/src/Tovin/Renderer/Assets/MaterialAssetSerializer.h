#pragma once

#include <string>

#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Renderer/MaterialAsset.h"

namespace Tovin {

// Material assets as one YAML document under the key "Material": the ".tmaterial" file and, as one string
// record, the pack payload. Each texture slot of the document is a dependency of the material.
class MaterialAssetSerializer : public AssetSerializer {
public:
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override;
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    void RegisterDependencies(const AssetMetadata& metadata) const override;
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override;
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;

    static std::string SerializeToYAML(const Ref<MaterialAsset>& material);
    // A new material of the document's kind with the given handle in `material`. A key that is absent or does
    // not convert (logged on the client console) takes its default; a document without a "Material" map gives
    // a default opaque material. False, with the parser's text in error and `material` untouched, only when
    // the text is not YAML.
    static bool DeserializeFromYAML(const std::string& text, Ref<MaterialAsset>& material, AssetHandle handle,
                                    std::string& error);
    // Replaces the material's recorded dependencies with the four map handles of the document.
    static void RegisterDependenciesFromYAML(const std::string& text, AssetHandle handle);
};

} // namespace Tovin
