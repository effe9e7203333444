/*
 * Measures the time since Init from a counter, and formats the wall clock as text for local
 * timestamps.
 */
#include "Tovin/Core/Time.h"

#include <ctime>

#include <fmt/chrono.h>

#include "Tovin/Platform/Linux/LinuxClock.h"

namespace Tovin {

namespace {
    // A frequency of 1 keeps GetTime from dividing by zero before Init has run.
    uint64_t s_Frequency = 1;
    uint64_t s_StartCount = 0;
}

void Time::Init()
{
    s_Frequency = LinuxClock::Frequency();
    s_StartCount = LinuxClock::Counter();
}

double Time::GetTime()
{
    uint64_t elapsed = LinuxClock::Counter() - s_StartCount;
    return double(elapsed) / double(s_Frequency);
}

std::string Time::GetLocalTimestamp()
{
    return fmt::format("{:%Y-%m-%d_%H-%M-%S}", fmt::localtime(std::time(nullptr)));
}

} // namespace Tovin
