#pragma once

#include <chrono>
#include <cstdint>
#include <unordered_map>

namespace Tovin {

struct PerformanceFrameData {
    float Time = 0.0f;     // milliseconds summed over the frame
    uint32_t Samples = 0;
};

// Per-frame timing table keyed by the scope name's address, not its text: two equal texts in different
// storage count apart. One process-wide mutex guards every profiler's table; scopes may end on any thread.
class PerformanceProfiler {
public:
    using PerFrameData = std::unordered_map<const char*, PerformanceFrameData>;

    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    void AddSample(const char* name, float milliseconds);
    // The frame loop's hand-over: `previous` becomes a copy of this frame's table, which is then cleared.
    void TakeFrame(PerFrameData& previous);
    PerFrameData GetPerFrameData() const;

private:
    bool m_Enabled = false;
    PerFrameData m_PerFrameData;
};

// Times the enclosing scope into the profiler when it exists and is enabled; otherwise costs one test.
class ProfilerScope {
public:
    ProfilerScope(const char* name, PerformanceProfiler* profiler)
        : m_Name(name), m_Profiler(profiler), m_Active(profiler && profiler->IsEnabled())
    {
        if (m_Active)
            m_Start = std::chrono::steady_clock::now();
    }
    ~ProfilerScope()
    {
        if (m_Active)
            Stop();
    }

    ProfilerScope(const ProfilerScope&) = delete;
    ProfilerScope& operator=(const ProfilerScope&) = delete;

private:
    void Stop();

    const char* m_Name;
    PerformanceProfiler* m_Profiler;
    bool m_Active;
    std::chrono::steady_clock::time_point m_Start;
};

} // namespace Tovin
