#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Tovin/Core/TimeManager.h"

namespace Tovin::Testing {

// A steady clock that moves forward by Step on every read (a frozen clock would spin the fast loop).
struct SteppingClock {
    int64_t Now = 1000000000;
    int64_t Step = 1000;
    uint64_t Reads = 0;

    TimeManager::ClockSource Source()
    {
        return [this] {
            Reads++;
            Now += Step;
            return Now;
        };
    }
};

// Records which task ran, with the context it was given.
struct TaskRecord {
    std::string Name;
    int64_t StepNanoseconds;
    uint8_t RunnerIndex;
};

struct TaskProbe {
    std::string Name;
    std::vector<TaskRecord>* Records;

    static void Run(void* userData, const StepContext* context)
    {
        auto* probe = static_cast<TaskProbe*>(userData);
        probe->Records->push_back({ probe->Name, context->StepNanoseconds, context->RunnerIndex });
    }
};

inline TimeTask MakeTask(TaskProbe* probe, uint8_t runnerID, int32_t phase, int32_t priority = 0)
{
    TimeTask task;
    task.Runner.ID = runnerID;
    task.Phase = phase;
    task.Priority = priority;
    task.UserData = probe;
    task.Callback = probe ? &TaskProbe::Run : nullptr;
    return task;
}

} // namespace Tovin::Testing
