#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Tovin/Scene/ObserverConfig.h"

namespace Tovin {

class Scene;

enum class RecordingState : uint8_t { Idle = 0, Armed = 1, Recording = 2, Finished = 3 };

// The live state of an observer's session. The observer owns it and the data recorder fills the names;
// the writers take copies when they are initialised. Main thread only.
struct DataState {
    RecordingState State = RecordingState::Idle;
    uint64_t EpisodeIndex = 0;
    int64_t TaskIndex = 0;          // stamped on every row
    uint64_t FrameIndex = 0;        // steps recorded in this episode; a row carries the value before its step
    uint64_t VideoFrameIndex = 0;   // camera frames since the session was armed
    uint64_t EpisodeFrameLimit = 4500;
    uint64_t DataTime = 0;          // ns of data ticks in this episode, before the row's own tick
    uint64_t VideoTime = 0;         // ns of camera ticks in this episode
    std::string TypeName;           // metadata entity type; nothing fills it yet
    std::string Description;        // metadata description; nothing fills it yet
    std::string SessionName;        // "session_<local time>", with "_N" when that directory existed
    std::filesystem::path SessionDirectory; // OutputDirectory / "DataSessions" / SessionName
    std::vector<std::string> ObservationNames; // one per "observation.state" value
    std::vector<std::string> RawNames;         // the model's own names of the same values
    std::vector<std::string> ActionNames;      // one per "action" value
    std::vector<RegisteredTask> Tasks;         // the session's task table
    uint64_t EntityCount = 1;                  // estimated recorded entities (sizes the batches)
    Tovin::Scene* Scene = nullptr;
};

const char* RecordingStateName(RecordingState state);

} // namespace Tovin
