#pragma once

#include <cstdint>
#include <ctime>

namespace Tovin::LinuxClock {

// The high-resolution counter: CLOCK_MONOTONIC in nanoseconds.
inline uint64_t Counter()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000000000ull + uint64_t(ts.tv_nsec);
}

constexpr uint64_t Frequency() { return 1000000000ull; }

} // namespace Tovin::LinuxClock
