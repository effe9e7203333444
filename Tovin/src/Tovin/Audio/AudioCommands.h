#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "Tovin/Asset/SoundConfig.h"
#include "Tovin/Scene/Components/AudioCommandID.h"

namespace Tovin::Audio {

// The registry file's action words map to these values; an unknown word is Play.
enum class EActionType : uint32_t {
    Play = 0,
    Stop = 1,
    StopAll = 2,
    Pause = 3,
    PauseAll = 4,
    Resume = 5,
    ResumeAll = 6,
    Break = 7,
    Seek = 8,
    SeekAll = 9,
    PostTrigger = 10,
};

// GameObject: the event's own object; Global: every source. Any other registry word is GameObject.
enum class EActionContext : uint32_t { GameObject = 0, Global = 1 };

// Whether an action of this type may go without a target.
inline bool ActionNeedsTarget(EActionType type)
{
    return type != EActionType::StopAll && type != EActionType::PauseAll && type != EActionType::ResumeAll &&
           type != EActionType::SeekAll;
}

struct TriggerAction {
    EActionType Type = EActionType::Play;
    Ref<SoundConfig> Target;
    EActionContext Context = EActionContext::GameObject;
    bool Handled = false; // runtime state of an event's own copy
};

struct CommandBase {
    virtual ~CommandBase() = default;
    std::string DebugName;
};

// A named list of actions, run in order. Copies share the targets (one more reference each).
struct TriggerCommand : CommandBase {
    std::vector<TriggerAction> Actions;
    bool Interrupted = false; // an action waits for a later update; cleared when processing starts again
};

// Kinds that no file fills and nothing executes yet.
struct SwitchCommand : CommandBase {};
struct StateCommand : CommandBase {};
struct ParameterCommand : CommandBase {};

// Index 0 is no command; the index is the variant's own.
using Command = std::variant<std::monostate, TriggerCommand, SwitchCommand, StateCommand, ParameterCommand>;
using SharedCommand = std::shared_ptr<Command>;

} // namespace Tovin::Audio
