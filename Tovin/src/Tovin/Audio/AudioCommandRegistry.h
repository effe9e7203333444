#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "Tovin/Audio/AudioCommands.h"
#include "Tovin/Core/Ref.h"

namespace Tovin {

// A project's named audio commands, filled from its "AudioCommandsRegistry.tvr". The project owns one;
// activation makes it the active registry. The maps are not changed while their project stays active,
// so any thread may read them then.
class AudioCommandRegistry : public RefCounted {
public:
    // Kind numbers of DoesCommandExist.
    enum Kind : uint32_t { Trigger = 0, Switch = 1, State = 2, Parameter = 3 };

    ~AudioCommandRegistry() override = default;

    // Main thread. A null registry, or one no longer alive, changes nothing; otherwise it becomes the
    // active one and the active project's registry file is read into it.
    static void Init(const Ref<AudioCommandRegistry>& registry);
    // The active registry becomes none; its contents stay.
    static void Shutdown();
    static Ref<AudioCommandRegistry> GetActive();

    // False without a live active registry or for a kind outside 0..3.
    static bool DoesCommandExist(uint32_t kind, Audio::CommandID id);
    // The active registry's trigger, or null. Valid while the registry stays active.
    static const Audio::TriggerCommand* GetTrigger(Audio::CommandID id);

    // Reads a registry file into this registry: entries are added or replaced, never emptied first. A
    // missing file or a directory changes nothing, silently; every problem of the text is logged and what
    // was read before it stays.
    void ReadFile(const std::filesystem::path& path);
    // The same for text already in memory; `source` names it in messages.
    void ReadText(const std::string& text, const std::string& source);

    const std::unordered_map<uint32_t, Audio::TriggerCommand>& GetTriggers() const { return m_Triggers; }

private:
    std::unordered_map<uint32_t, Audio::TriggerCommand> m_Triggers;
    std::unordered_map<uint32_t, Audio::SwitchCommand> m_Switches;
    std::unordered_map<uint32_t, Audio::StateCommand> m_States;
    std::unordered_map<uint32_t, Audio::ParameterCommand> m_Parameters;
};

} // namespace Tovin
