#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace Tovin {

// The steady clock at a few milliseconds' grain, read with one load: a helper thread, started by the first
// Now() of the process, copies the kernel's coarse monotonic clock into a shared word every millisecond.
// For a check made at every occurrence of something frequent (the repeat limit of a call that fails every
// frame), where even the coarse clock's own read would be most of the cost. The value never goes back;
// under load it may trail the steady clock by the helper's scheduling delay.
class TickClock {
public:
    static std::chrono::steady_clock::time_point Now()
    {
        int64_t now = s_Now.load(std::memory_order_relaxed);
        if (now == 0) [[unlikely]]
            now = Start();
        return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(now));
    }

    // The value in nanoseconds, 0 while nothing has started the clock: for a compare with a value Now() gave
    // earlier, which a clock that has not started never reaches.
    static int64_t NowIfStarted() { return s_Now.load(std::memory_order_relaxed); }

private:
    // Starts the helper once; returns the clock's value.
    static int64_t Start();

    static inline constinit std::atomic<int64_t> s_Now{0}; // nanoseconds; 0 until started
};

} // namespace Tovin
