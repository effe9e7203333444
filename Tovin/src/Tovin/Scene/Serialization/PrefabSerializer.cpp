/*
 * Turns a prefab's scene into YAML text and back, for loose asset files and for asset packs. Both
 * storage forms go through SerializeToYAML and DeserializeFromYAML, so they hold the same text and
 * differ only in how it is stored. The two load paths fill a newly created prefab and hand it out
 * only once the whole text has been read, so a failed load never exposes a half-filled one.
 */
#include "Tovin/Scene/Serialization/PrefabSerializer.h"


#include <fmt/format.h>
#include <yaml-cpp/yaml.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetPaths.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Prefab.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

std::string PrefabSerializer::SerializeToYAML(const Ref<Prefab>& prefab)
{
    YAML::Emitter out;
    out << YAML::BeginMap << YAML::Key << "Prefab" << YAML::Value << YAML::BeginSeq;
    Scene& scene = *prefab->Scene;
    scene.GetRegistry().EachLiveSlot([&](EntityHandle handle) {
        Entity entity(handle, &scene);
        // A live slot can still hold something that is not a complete entity; without an
        // IDComponent it is left out of the text.
        if (entity.IsValid() && entity.HasComponent<IDComponent>())
            SceneSerializer::SerializeEntity(out, entity, prefab->Scene);
    });
    out << YAML::EndSeq << YAML::EndMap;
    return std::string(out.c_str(), out.size());
}

bool PrefabSerializer::DeserializeFromYAML(const std::string& text, const Ref<Prefab>& prefab, std::string& error)
{
    try {
        YAML::Node root = YAML::Load(text);
        // The root is tested before it is indexed because yaml-cpp throws when a scalar is
        // subscripted. Empty text loads as a null node, so it ends in the missing key message
        // below.
        YAML::Node entities = root.IsMap() ? root["Prefab"] : YAML::Node(YAML::NodeType::Undefined);
        if (!root.IsMap() || !entities.IsDefined()) {
            error = "the document has no \"Prefab\" key";
            return false;
        }
        // A failure part way through can leave entities already created in the prefab's scene, so
        // callers should discard the prefab when this function returns false.
        SceneSerializer::DeserializeEntities(entities, prefab->Scene, nullptr);
    } catch (const YAML::Exception& e) {
        error = e.what();
        return false;
    }
    return true;
}

// The text goes to a temporary file first: a save that fails keeps the old file.
void PrefabSerializer::Serialize(const AssetMetadata& metadata, const Ref<Asset>& asset) const
{
    const std::optional<std::filesystem::path> path = ConfineAssetPath(Project::GetAssetDirectory(), metadata);
    std::string error;
    // With no confined path the condition stops at once and nothing is serialized. The message
    // then falls back to the path in the metadata, as there is no error text to show.
    if (!path || !WriteFileReplacing(*path, SerializeToYAML(asset.As<Prefab>()), error))
        TV_CORE_ERROR("Failed to open prefab file for writing: {0}",
                      path ? fmt::format("{} ({})", path->string(), error) : metadata.FilePath.string());
}

bool PrefabSerializer::TryLoadData(const AssetMetadata& metadata, Ref<Asset>& asset) const
{
    const std::optional<std::filesystem::path> path = ConfineAssetPath(Project::GetAssetDirectory(), metadata);
    const std::optional<std::string> text = path ? ReadNonEmptyFile(*path) : std::nullopt;
    // A refused path and a file that gave no text both end here, without a log entry; asset is
    // left untouched.
    if (!text)
        return false;
    Ref<Prefab> prefab = Ref<Prefab>::Create();
    std::string error;
    if (!DeserializeFromYAML(*text, prefab, error)) {
        TV_CORE_ERROR_TAG("Serialization", "Failed to read prefab {0}: {1}", path->string(), error);
        return false;
    }
    // The file does not carry the prefab's own handle, so it comes from the metadata.
    prefab->Handle = metadata.Handle;
    asset = prefab;
    return true;
}

bool PrefabSerializer::SerializeToAssetPack(AssetHandle handle, StreamWriter& stream, AssetSerializationInfo& info) const
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    if (!asset || asset->GetAssetType() != AssetType::Prefab) {
        TV_CORE_ERROR_TAG("Serialization", "Cannot pack prefab {0}: asset not found", uint64_t(handle));
        return false;
    }
    const std::string text = SerializeToYAML(asset.As<Prefab>());
    // Measured around the write, so Size covers whatever WriteString puts in the stream. Going
    // from position 100 to 164 gives an Offset of 100 and a Size of 64.
    info.Offset = stream.GetStreamPosition();
    stream.WriteString(text);
    info.Size = stream.GetStreamPosition() - info.Offset;
    return true;
}

Ref<Asset> PrefabSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const
{
    stream.SetStreamPosition(info.PackedOffset);
    std::string text;
    stream.ReadString(text);
    Ref<Prefab> prefab = Ref<Prefab>::Create();
    // Preset for the case where the stream has gone bad: the condition below then stops before
    // parsing. A parse failure replaces it with its own reason.
    std::string error = "the record is truncated";
    if (!stream.IsStreamGood() || !DeserializeFromYAML(text, prefab, error)) {
        TV_CORE_ERROR_TAG("Serialization", "Failed to read prefab {0}: {1}",
                          fmt::format("at pack offset {}", info.PackedOffset), error);
        return nullptr;
    }
    return prefab;
}

} // namespace Tovin
