/*
 * Sums scope times per name until the frame loop takes the table; copying and clearing under one
 * lock keeps concurrent samples from being lost.
 */
#include "Tovin/Core/PerformanceProfiler.h"

#include <mutex>

namespace Tovin {

namespace {
    std::mutex s_ProfilerMutex;
}

void PerformanceProfiler::AddSample(const char* name, float milliseconds)
{
    std::lock_guard lock(s_ProfilerMutex);
    PerformanceFrameData& data = m_PerFrameData[name];
    data.Time += milliseconds;
    data.Samples++;
}

void PerformanceProfiler::TakeFrame(PerFrameData& previous)
{
    std::lock_guard lock(s_ProfilerMutex);
    previous = m_PerFrameData;
    m_PerFrameData.clear();
}

PerformanceProfiler::PerFrameData PerformanceProfiler::GetPerFrameData() const
{
    std::lock_guard lock(s_ProfilerMutex);
    return m_PerFrameData;
}

void ProfilerScope::Stop()
{
    // The cast drops fractions of a microsecond, so a shorter scope adds a sample but no time;
    // 1500 microseconds become 1.5 ms.
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_Start);
    m_Profiler->AddSample(m_Name, float(elapsed.count()) * 0.001f);
}

} // namespace Tovin
