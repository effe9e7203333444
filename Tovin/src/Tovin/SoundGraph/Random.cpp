/*
 * Derives seeds from the wall clock, read through an atomic function pointer that tests can
 * replace while other threads ask for seeds.
 */
#include "Tovin/SoundGraph/Random.h"

#include <atomic>
#include <chrono>

namespace Tovin::SoundGraph {

namespace {
    std::atomic<ClockTicksFunction> s_ClockTicks{nullptr};

    int64_t SystemClockTicks()
    {
        using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
        return std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
    }
}

int32_t ClockSeed()
{
    const ClockTicksFunction ticks = s_ClockTicks.load(std::memory_order_relaxed);
    const int64_t microseconds = (ticks ? ticks() : SystemClockTicks()) / 10;
    // Going through unsigned types keeps the low 32 bits: 3000000000 microseconds become
    // -1294967296.
    return int32_t(uint32_t(uint64_t(microseconds)));
}

void SetClockTicksForTesting(ClockTicksFunction ticks)
{
    s_ClockTicks.store(ticks, std::memory_order_relaxed);
}

} // namespace Tovin::SoundGraph
