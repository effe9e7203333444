/*
 * Turns a whole scene into YAML text and back, for scene files and for asset pack records. Both
 * forms share SerializeToYAML and DeserializeFromYAML, and the functions around them add only what
 * a file or a pack needs. A hash of the text last saved or loaded is kept on the scene, which lets
 * an autosave skip an unchanged one. To make that comparison work, prefabs and entities are
 * written in a fixed order. Reading adds to the scene it is given, so a failed read can leave it
 * partly filled.
 */
#include "Tovin/Scene/Serialization/SceneSerializer.h"

#include <fstream>
#include <map>
#include <sstream>

#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneHooks.h"
#include "Tovin/Scene/Serialization/ComponentKeys.h"
#include "Tovin/Scene/Serialization/YAMLValues.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/FileStream.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

namespace {

// The file name's last extension; a dot that begins the name does not count.
std::string AutosaveExtension(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    const size_t dot = name.find_last_of('.');
    // "level.auto" gives ".auto", but a file named just ".auto" gives nothing and so is not taken
    // for an autosave.
    if (dot == std::string::npos || dot == 0 || name == "..")
        return {};
    return name.substr(dot);
}

std::string NameWithoutLastExtension(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    const size_t dot = name.find_last_of('.');
    // Only the last extension goes: "walk.v2.scene" becomes "walk.v2".
    return dot == std::string::npos ? name : name.substr(0, dot);
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& text)
{
    // Binary mode keeps line endings as they are, so the hash of the text read matches the hash of
    // the bytes written.
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return false;
    std::ostringstream content;
    content << stream.rdbuf();
    text = content.str();
    return !stream.bad();
}

void ReportFailure(SceneLoadProgress* progress, const std::string& message)
{
    TV_CONSOLE_LOG_ERROR("{}", message); // the in-engine console, and through it the log file
    if (progress) {
        // The message and the flag change under one lock, so a thread that holds it never sees the
        // flag without its message.
        std::scoped_lock lock(progress->Mutex);
        progress->FailureMessage = message;
        progress->HasFailed = true;
    }
}

} // namespace

// FNV-1a over the bytes, used to notice changed text.
uint64_t HashSceneText(std::string_view text)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (char c : text) {
        // Without the cast, a byte such as 0xE9 would be sign-extended where char is signed and
        // would change the upper bits too, giving other hashes on other platforms.
        hash ^= uint64_t(static_cast<unsigned char>(c));
        hash *= 0x100000001B3ull;
    }
    return hash;
}

SceneSerializer::SceneSerializer(const Ref<Scene>& scene) : m_Scene(scene) {}

void SceneSerializer::SerializeToYAML(YAML::Emitter& out)
{
    // Runs before anything is emitted, so what the hooks change in the scene is part of the text.
    for (SceneHooks::SceneFn writing : SceneHooks::GetSceneWriting())
        writing(*m_Scene);
    out << YAML::BeginMap;
    out << YAML::Key << "Scene" << YAML::Value << m_Scene->GetName();
    SerializeSceneSettings(out);

    // Ascending prefab order, so a read and a save give the same text.
    std::map<uint64_t, const std::vector<UUID>*> prefabs;
    // The map holds pointers into the prefab manager, so its instance lists must not change until
    // the loop below is done.
    for (const auto& [prefab, instances] : m_Scene->GetPrefabManager().GetInstances())
        prefabs[prefab] = &instances;
    out << YAML::Key << "PrefabManager" << YAML::Value << YAML::BeginSeq;
    for (const auto& [prefab, list] : prefabs) {
        const std::vector<UUID>& instances = *list;
        if (instances.empty())
            continue;
        out << YAML::BeginMap;
        out << YAML::Key << "PrefabID" << YAML::Value << prefab;
        out << YAML::Key << "Instances" << YAML::Value << YAML::BeginSeq;
        for (UUID instance : instances)
            out << instance;
        out << YAML::EndSeq << YAML::EndMap;
    }
    out << YAML::EndSeq;

    // Ascending UUID order keeps the text stable whatever the creation order; a UUID shared by two
    // entities is written once.
    std::map<uint64_t, Entity> sorted;
    Registry& registry = m_Scene->GetRegistry();
    m_Scene->GetAllEntitiesWith<IDComponent>().Each([&](EntityHandle handle) {
        // When two entities share a UUID, the one visited last is written.
        sorted[registry.Get<IDComponent>(handle).ID] = Entity(handle, m_Scene.Raw());
    });
    out << YAML::Key << "Entities" << YAML::Value << YAML::BeginSeq;
    for (const auto& [id, entity] : sorted)
        SerializeEntity(out, entity, m_Scene);
    out << YAML::EndSeq;

    // No key is emitted here, so Write has to emit its own. Reading finds the block again under
    // block.Key.
    for (const SceneHooks::FileBlock& block : SceneHooks::GetFileBlocks())
        block.Write(out, *m_Scene);
    out << YAML::EndMap;
}

void SceneSerializer::Serialize(const std::filesystem::path& path)
{
    YAML::Emitter out;
    SerializeToYAML(out);
    const std::string_view text(out.c_str(), out.size());
    const uint64_t hash = HashSceneText(text);
    // Only autosaves are skipped. After a save of "level.scene" stores its hash, an autosave to
    // "level.auto" with the same text returns here, whereas an ordinary save always writes.
    if (AutosaveExtension(path) == ".auto" && hash == m_Scene->GetLastSerializedHash())
        return;

    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(text.data(), std::streamsize(text.size()));
    // Closed before the check, because a failure to flush the last buffered bytes shows only then.
    stream.close();
    if (!stream) {
        TV_CORE_ERROR_TAG("SceneSerializer", "Failed to write scene file '{}'", path.string());
        return;
    }
    // Stored only after a good write, so a failed autosave is tried again next time even if the
    // scene has not changed.
    m_Scene->SetLastSerializedHash(hash);
}

bool SceneSerializer::SerializeToAssetPack(StreamWriter& stream, AssetPackSceneInfo& info)
{
    YAML::Emitter out;
    SerializeToYAML(out);
    info.PackedOffset = stream.GetStreamPosition();
    stream.WriteString(std::string_view(out.c_str(), out.size()));
    // Covers the length prefix as well as the text: 100 bytes of text after an 8-byte length give
    // 108. DeserializeFromAssetPack checks for this same sum.
    info.PackedSize = stream.GetStreamPosition() - info.PackedOffset;
    return true;
}

// Returns false only when the "Scene" key is missing. Malformed YAML or a bad value throws, and
// both callers turn that into false.
bool SceneSerializer::DeserializeFromYAML(const std::string& text, SceneLoadProgress* progress)
{
    YAML::Node data = YAML::Load(text);
    if (!data["Scene"].IsDefined())
        return false;

    const std::string name = data["Scene"].as<std::string>();
    TV_CORE_INFO_TAG("AssetManager", "Deserializing scene '{}'", name);
    m_Scene->SetName(name);

    if (YAML::Node settings = data["SceneSettings"]; settings.IsDefined())
        DeserializeSceneSettings(settings);

    if (YAML::Node prefabs = data["PrefabManager"]; prefabs.IsDefined()) {
        PrefabManager::InstanceMap& instances = m_Scene->GetPrefabManager().GetInstances();
        for (YAML::Node entry : prefabs) {
            // Creates the list when the prefab is new and appends otherwise, so two entries for
            // one prefab are joined. A list left empty is not saved again.
            std::vector<UUID>& list = instances[entry["PrefabID"].as<UUID>()];
            if (YAML::Node items = entry["Instances"]; items.IsDefined()) {
                for (YAML::Node item : items)
                    list.push_back(item.as<UUID>());
            }
        }
    }

    if (YAML::Node entities = data["Entities"]; entities.IsDefined()) {
        if (progress)
            progress->WaitingForEntities = false;
        DeserializeEntities(entities, m_Scene, progress);
    }

    // Bone links are rebuilt from each root once the whole hierarchy exists; the graph instances follow.
    for (SceneHooks::SceneFn read : SceneHooks::GetSceneFileRead())
        read(*m_Scene);

    for (const SceneHooks::FileBlock& block : SceneHooks::GetFileBlocks()) {
        if (YAML::Node node = data[block.Key]; node.IsDefined())
            block.Read(node, *m_Scene);
    }

    // Sorted again, as the hooks and file blocks above run after DeserializeEntities has sorted.
    m_Scene->SortEntities();
    return true;
}

bool SceneSerializer::Deserialize(const std::filesystem::path& path, SceneLoadProgress* progress)
{
    std::string text;
    if (!ReadWholeFile(path, text)) {
        ReportFailure(progress, fmt::format("Failed to deserialize scene '{}': {}", path.string(),
                                            "the file cannot be opened"));
        return false;
    }
    try {
        if (!DeserializeFromYAML(text, progress)) {
            ReportFailure(progress, fmt::format("Failed to deserialize scene '{}': {}", path.string(),
                                                "the document has no \"Scene\" key"));
            return false;
        }
        // Hashes the text as read, so an autosave straight after loading writes nothing if the
        // scene serializes to the same text.
        m_Scene->SetLastSerializedHash(HashSceneText(text));
    } catch (const YAML::Exception& e) {
        ReportFailure(progress, fmt::format("Failed to deserialize scene '{}': {}", path.string(), e.what()));
        return false;
    }

    // Registered paths come from the editor's asset registry; the player has none.
    const Ref<AssetManagerBase> manager = Project::GetAssetManager();
    const auto* editor = dynamic_cast<const EditorAssetManager*>(manager.Raw());
    m_Scene->Handle = editor ? editor->GetAssetHandleFromFilePath(path) : AssetHandle(0);
    // A scene still carrying the default name takes that of its file.
    if (m_Scene->GetName() == "UntitledScene")
        m_Scene->SetName(NameWithoutLastExtension(path));
    // Set last, when the handle and the name are final.
    if (progress)
        progress->IsComplete = true;
    return true;
}

// Reads the text between the offset and size that SerializeToAssetPack recorded. Unlike
// Deserialize, it sets neither the scene's handle nor its last hash.
bool SceneSerializer::DeserializeFromAssetPack(StreamReader& stream, const AssetPackSceneInfo& info)
{
    try {
        // The record's own length must agree with the index before its text is read.
        stream.SetStreamPosition(info.PackedOffset);
        uint64_t length = 0;
        stream.ReadRaw(length);
        // The size is tested first because the subtraction is unsigned: a PackedSize of 4 less 8
        // would wrap to a huge number. If the length itself could not be read, this is passed over
        // and the truncation is reported below.
        if (stream.IsStreamGood() && (info.PackedSize < sizeof(length) || length != info.PackedSize - sizeof(length))) {
            const auto* file = dynamic_cast<const FileStreamReader*>(&stream);
            TV_CORE_ERROR_TAG("AssetPack", "Damaged scene record in asset pack '{}' at byte {}: the index gives {} bytes with its length, the record {} bytes of text",
                              file ? file->GetPath().string() : std::string(), info.PackedOffset, info.PackedSize, length);
            return false;
        }
        // Goes back to the start of the record, since ReadString reads the length again itself.
        stream.SetStreamPosition(info.PackedOffset);
        std::string text;
        stream.ReadString(text);
        if (!stream.IsStreamGood()) {
            TV_CORE_ERROR_TAG("SceneSerializer", "Failed to deserialize scene at pack offset {}: {}",
                              info.PackedOffset, "the record is truncated");
            return false;
        }
        return DeserializeFromYAML(text, nullptr);
    } catch (const std::exception& e) {
        TV_CORE_ERROR_TAG("SceneSerializer", "Failed to deserialize scene at pack offset {}: {}", info.PackedOffset,
                          e.what());
        return false;
    }
}

} // namespace Tovin
