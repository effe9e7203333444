/*
 * Loads a project's audio commands from YAML and serves them by ID through one active registry
 * shared by the whole process. Init stores the registry's raw pointer in s_Active, then sends the
 * project's file through ReadFile, ReadText and ReadTrigger into m_Triggers. The static lookups go
 * through LiveActive first, so a registry destroyed without Shutdown reads as none. A bad entry is
 * logged and skipped, or stored in reduced form, so it does not cost the others.
 */
#include "Tovin/Audio/AudioCommandRegistry.h"

#include <fstream>
#include <sstream>

#include <yaml-cpp/yaml.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Core/LiveReferences.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

namespace {

    // Not a Ref: the project owns the registry, and a destroyed one counts as none.
    AudioCommandRegistry* s_Active = nullptr;

    AudioCommandRegistry* LiveActive()
    {
        return s_Active && LiveReferences::Contains(s_Active) ? s_Active : nullptr;
    }

    // The key's text, or empty when the entry is no map, the key is missing or the value is no scalar.
    std::string KeyText(const YAML::Node& entry, const char* key)
    {
        if (!entry.IsMap())
            return {};
        const YAML::Node value = entry[key];
        if (!value.IsDefined())
            return {};
        try {
            return value.as<std::string>();
        } catch (const YAML::Exception& e) {
            TV_CONSOLE_LOG_ERROR("{}", e.what());
            return {};
        }
    }

    Audio::EActionType ActionTypeFromText(const std::string& text)
    {
        using enum Audio::EActionType;
        static const std::unordered_map<std::string, Audio::EActionType> types = {
            { "Play", Play }, { "Stop", Stop }, { "StopAll", StopAll }, { "Pause", Pause },
            { "PauseAll", PauseAll }, { "Resume", Resume }, { "ResumeAll", ResumeAll }, { "Break", Break },
            { "Seek", Seek }, { "SeekAll", SeekAll }, { "PostTrigger", PostTrigger },
        };
        // Words match by exact case, so "play" is unknown and becomes Play by the fallback, as
        // does "stop" or an action without a Type.
        auto it = types.find(text);
        return it != types.end() ? it->second : Play;
    }

    Ref<SoundConfig> ReadTarget(const YAML::Node& action, const std::string& name, size_t index)
    {
        AssetHandle handle = 0;
        // An action that is no map takes the same path as one without the key: the handle stays 0
        // and the validity test below decides.
        const YAML::Node target = action.IsMap() ? action["Target"] : YAML::Node(YAML::NodeType::Undefined);
        if (target.IsDefined()) {
            try {
                handle = target.as<uint64_t>();
            } catch (const YAML::Exception&) {
                TV_CORE_ERROR("Audio command '{}': action {} Target '{}' is not an asset handle; stored without a target",
                              name, index, target.IsScalar() ? target.Scalar() : YAML::Dump(target));
                return nullptr;
            }
        }
        if (!AssetManager::IsAssetHandleValid(handle)) {
            TV_CORE_ERROR_TAG("AssetManager", "Tried to load invalid asset {0}.", "SoundConfig");
            return nullptr;
        }
        const AssetType type = Project::GetAssetManager()->GetAssetType(handle);
        if (type != AssetType::SoundConfig) {
            TV_CORE_ERROR("Audio command '{}': action {} Target {} is a {}, not a SoundConfig; stored without a target",
                          name, index, handle, AssetTypeToString(type));
            return nullptr;
        }
        return AssetManager::GetAsset<SoundConfig>(handle);
    }

    // Expects an entry that is a map, which ReadText has proved by finding a DebugName in it. A
    // missing Actions key silently gives a command without actions, which still exists under its
    // name.
    Audio::TriggerCommand ReadTrigger(const YAML::Node& entry, const std::string& name)
    {
        Audio::TriggerCommand command;
        command.DebugName = name;
        const YAML::Node actions = entry["Actions"];
        if (!actions.IsDefined())
            return command;
        if (!actions.IsSequence()) {
            TV_CORE_ERROR("Audio command '{}': Actions is not a list; stored without actions", name);
            return command;
        }
        command.Actions.reserve(actions.size());
        for (size_t i = 0; i < actions.size(); ++i) {
            const YAML::Node action = actions[i];
            Audio::TriggerAction record;
            record.Type = ActionTypeFromText(KeyText(action, "Type"));
            record.Target = ReadTarget(action, name, i);
            record.Context = KeyText(action, "Context") == "Global" ? Audio::EActionContext::Global
                                                                     : Audio::EActionContext::GameObject;
            // Kept even when ReadTarget gave null, so positions in the list match those in the
            // file and in the messages, which count from 0. ActionNeedsTarget decides at run time
            // whether the missing target matters.
            command.Actions.push_back(std::move(record));
        }
        return command;
    }

} // namespace

void AudioCommandRegistry::Init(const Ref<AudioCommandRegistry>& registry)
{
    if (!registry || !LiveReferences::Contains(registry.Raw()))
        return;
    // Set before the file is read, so a missing or broken file still leaves this registry active
    // with whatever it already holds.
    s_Active = registry.Raw();
    if (Ref<Project> project = Project::GetActive())
        registry->ReadFile(project->Config.ProjectDirectory / project->Config.AudioCommandsRegistryPath);
}

void AudioCommandRegistry::Shutdown() { s_Active = nullptr; }

Ref<AudioCommandRegistry> AudioCommandRegistry::GetActive()
{
    AudioCommandRegistry* active = LiveActive();
    return active ? Ref<AudioCommandRegistry>(active) : nullptr;
}

bool AudioCommandRegistry::DoesCommandExist(uint32_t kind, Audio::CommandID id)
{
    const AudioCommandRegistry* active = LiveActive();
    if (!active)
        return false;
    switch (kind) {
    case Trigger: return active->m_Triggers.contains(id.ID);
    case Switch: return active->m_Switches.contains(id.ID);
    case State: return active->m_States.contains(id.ID);
    case Parameter: return active->m_Parameters.contains(id.ID);
    default: return false;
    }
}

const Audio::TriggerCommand* AudioCommandRegistry::GetTrigger(Audio::CommandID id)
{
    const AudioCommandRegistry* active = LiveActive();
    if (!active)
        return nullptr;
    auto it = active->m_Triggers.find(id.ID);
    // Points into the map itself. A rehash of an unordered_map does not move its elements, but
    // reading a command with the same ID again overwrites the object this pointer leads to.
    return it != active->m_Triggers.end() ? &it->second : nullptr;
}

void AudioCommandRegistry::ReadFile(const std::filesystem::path& path)
{
    std::error_code error;
    // The error_code form reports a failing lookup as false instead of throwing, so that case ends
    // here like a missing file.
    if (!std::filesystem::is_regular_file(path, error))
        return;
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    ReadText(text.str(), path.string());
}

void AudioCommandRegistry::ReadText(const std::string& text, const std::string& source)
{
    YAML::Node root;
    try {
        root = YAML::Load(text);
    } catch (const YAML::Exception& e) {
        TV_CORE_ERROR("CommandRegistry '{}' is not valid YAML: {}", source, e.what());
        return;
    }
    // A root that is no map, such as the null node of an empty file, is replaced by a null node.
    // That fails the sequence test, so both mistakes share one message.
    const YAML::Node triggers = root.IsMap() ? root["Triggers"] : YAML::Node();
    if (!triggers.IsSequence()) {
        TV_CORE_ERROR("CommandRegistry appears to be corrupted!");
        return;
    }
    // With 10 commands stored and 5 to read, room for 15 is made once; entries that replace others
    // leave some of it unused.
    m_Triggers.reserve(m_Triggers.size() + triggers.size());
    for (const YAML::Node& entry : triggers) {
        const std::string name = KeyText(entry, "DebugName");
        if (name.empty()) {
            TV_CORE_ERROR("Tried to load invalid command. Command must have a DebugName, or an ID!");
            continue;
        }
        // The key is the ID made from the name. Entries whose names give the same ID share one
        // slot and the last one read wins, whether the earlier one came from this file or a
        // previous read.
        m_Triggers[Audio::CommandID(name.c_str()).ID] = ReadTrigger(entry, name);
    }
}

} // namespace Tovin
