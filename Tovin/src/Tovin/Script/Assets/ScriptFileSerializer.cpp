/*
 * Creates new C# source files from a text template and ties script assets to the asset importer.
 * Serialize reads the template, lets FillTemplate put in the names and overwrites the target file.
 * Loading goes the other way without touching the disk, and asset packs hold no script payload.
 */
#include "Tovin/Script/Assets/ScriptFileSerializer.h"

#include <fstream>
#include <iterator>
#include <string_view>

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/ExternalFileSerializers.h"
#include "Tovin/Asset/ScriptFileAsset.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

namespace {
    constexpr const char* TemplatePath = "Resources/Templates/NewClassTemplate.cs";

    // The search resumes after the inserted value: every token is replaced, even one that follows a
    // shorter value closely, and nothing inserted is searched again.
    void ReplaceEach(std::string& text, std::string_view token, const std::string& value)
    {
        // With the value "Foo", a token found at 10 is replaced and the search goes on at 13, the
        // first character after the insertion.
        for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
            text.replace(at, token.size(), value);
    }
}

// The text is taken by value, so the caller's template stays as it was. With "Game" and "Player",
// "namespace $NAMESPACE_NAME$ { class $CLASS_NAME$ }" becomes "namespace Game { class Player }".
std::string ScriptFileSerializer::FillTemplate(std::string text, const std::string& classNamespace, const std::string& className)
{
    ReplaceEach(text, "$NAMESPACE_NAME$", classNamespace);
    ReplaceEach(text, "$CLASS_NAME$", className);
    return text;
}

void ScriptFileSerializer::Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const
{
    const Ref<ScriptFileAsset> script = asset.As<ScriptFileAsset>();
    // An asset that is not a ScriptFileAsset ends the call silently, before either file is opened.
    if (!script)
        return;
    // Both streams are binary, so the template's line endings reach the new script unchanged.
    std::ifstream templateFile(TemplatePath, std::ios::binary);
    if (!templateFile) {
        TV_CORE_ERROR_TAG("AssetManager", "Cannot create script '{}': the template '{}' cannot be opened",
                          metadata.FilePath.string(), TemplatePath);
        return;
    }
    const std::string text{std::istreambuf_iterator<char>(templateFile), std::istreambuf_iterator<char>()};
    const std::filesystem::path path = Project::GetAssetDirectory() / metadata.FilePath;
    // Opening truncates an existing file, so the template is read first: when it cannot be opened,
    // the old script is still intact.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        TV_CORE_ERROR_TAG("AssetManager", "Cannot create script '{}': the file cannot be written", path.string());
        return;
    }
    const std::string filled = FillTemplate(text, script->ClassNamespace, script->ClassName);
    if (!file.write(filled.data(), std::streamsize(filled.size())))
        TV_CORE_ERROR_TAG("AssetManager", "Cannot create script '{}': the file cannot be written", path.string());
}

bool ScriptFileSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    Ref<ScriptFileAsset> script = Ref<ScriptFileAsset>::Create();
    // Only the handle is filled in here; the namespace and class name keep their constructed
    // values, and a missing file still gives true.
    script->Handle = metadata.Handle;
    asset = script;
    return true;
}

Ref<Asset> ScriptFileSerializer::DeserializeFromAssetPack(StreamReader&, const AssetPackAssetInfo& info) const
{
    return RefuseRecordWithoutPayload(info);
}

void ScriptFileSerializer::Install()
{
    AssetImporter::SetSerializerFactory(AssetType::ScriptFile, &AssetImporter::MakeSerializer<ScriptFileSerializer>);
}

} // namespace Tovin
