#pragma once

#include <cstdint>
#include <string>

namespace Tovin {

// How a scene's simulated time follows real time. The values are stored in scene files.
enum class SceneTimeMode : int32_t {
    RealtimeNonDeterministic = 0,     // catch up to real time, skip what cannot be simulated in time
    LowPerformanceDeterministic = 1,  // every step runs; time not simulated this frame stays owed
    HighPerformanceDeterministic = 2, // as many steps as the frame budget allows, ahead of real time if possible
    FixedStepPerFrame = 3,            // exactly one tick per frame, whatever the frame's length: repeatable runs
};

// Describes one runner (a fixed-step clock). Stored in scene files under "TimeRunners".
struct TimeRunnerSettings {
    std::string Name = "UnnamedRunner";
    double Frequency = 60.0; // hertz
    uint8_t ID = 255;        // runner slot; at or above the runner count: find by Name and Frequency, or create
    bool Locked = false;     // carried for the editor and the scene file; the time manager ignores it
};

// Per-runner timing published after every tick; tasks read it through StepContext::Runners.
struct RunnerTiming {
    int64_t StepNanoseconds = 0; // the runner's step length current at the start of the latest tick
    double Alpha = 0.0;          // accumulator / current step length after the latest advance (interpolation)
};

// Handed to every task and frame hook. Valid only for the duration of the call.
struct StepContext {
    int64_t StepNanoseconds = 0;        // own runner's step for a task; the frame time for a frame hook
    uint8_t RunnerIndex = 0;            // own runner for a task; 0 for a frame hook
    const RunnerTiming* Runners = nullptr; // the time manager's table of 8 entries
};

// A task body. The step context is never null.
using TimeTaskCallback = void (*)(void* userData, const StepContext* context);

// Registration passed to TimeManager::AddTask.
struct TimeTask {
    TimeRunnerSettings Runner { "UnnamedRunner", 50.0, 255, false };
    int32_t Phase = 2;    // 0 to 4; phases run in ascending order within a tick
    int32_t Priority = 0; // lower runs earlier within a phase
    void* UserData = nullptr;
    TimeTaskCallback Callback = nullptr; // a task without callback is kept and skipped
};

// One bindable task's block of SceneSettings.
struct TimeTaskSettings {
    bool Enabled = false;
    TimeTask Task;
};

} // namespace Tovin
