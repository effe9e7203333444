#pragma once

#include <cstdint>

namespace Tovin::Audio::Graph {

// The layer's log: one callback that receives every message with its level (LogLevel). The callback may
// be called on any thread that reports (control thread, stream thread).
struct GraphLog {
    void (*OnLog)(void* userData, uint32_t level, const char* message) = nullptr;
    void* UserData = nullptr;

    void Post(uint32_t level, const char* message) const
    {
        if (OnLog)
            OnLog(UserData, level, message);
    }
};

} // namespace Tovin::Audio::Graph
