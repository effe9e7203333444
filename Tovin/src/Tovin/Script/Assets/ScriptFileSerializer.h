#pragma once

#include "Tovin/Asset/AssetSerializer.h"

namespace Tovin {

// C# sources: a new script asset's file is written from the new-script template; the pack carries the
// compiled assembly instead, so nothing goes into it.
class ScriptFileSerializer : public AssetSerializer {
public:
    // The template "Resources/Templates/NewClassTemplate.cs" (from the working directory) with the asset's
    // namespace and class name put in, written to the asset's file. A template or file that cannot be
    // opened is reported, naming it, and nothing is written.
    void Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const override;
    // A new ScriptFileAsset of the metadata's handle; the file is not read.
    bool TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const override;
    // True; neither the writer nor the info record is touched.
    bool SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const override
    {
        return true;
    }
    // The pack lists no script record: one is a damaged pack, refused with an error; no asset.
    Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override;

    // Every "$NAMESPACE_NAME$", then every "$CLASS_NAME$", replaced from the start of the text.
    static std::string FillTemplate(std::string text, const std::string& classNamespace, const std::string& className);

    static void Install();
};

} // namespace Tovin
