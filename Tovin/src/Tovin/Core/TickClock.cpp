#include "Tovin/Core/TickClock.h"

#include <ctime>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace Tovin {

namespace {

int64_t ReadCoarse()
{
#ifdef CLOCK_MONOTONIC_COARSE
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
#else
    return std::chrono::steady_clock::now().time_since_epoch().count();
#endif
}

} // namespace

int64_t TickClock::Start()
{
    static std::mutex s_Mutex;
    static bool s_Forks = false;
    std::lock_guard lock(s_Mutex);
    if (s_Now.load(std::memory_order_relaxed) != 0)
        return s_Now.load(std::memory_order_relaxed); // another thread started it
    if (!s_Forks) {
        // A forked child has no helper: its first Now() starts its own.
        pthread_atfork(nullptr, nullptr, [] { s_Now.store(0, std::memory_order_relaxed); });
        s_Forks = true;
    }
    // Never 0, which means "not started".
    s_Now.store(ReadCoarse() | 1, std::memory_order_relaxed);
    // Detached and never joined: it touches only s_Now, which outlives every static destructor.
    std::thread([] {
        pthread_setname_np(pthread_self(), "TickClock");
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const int64_t now = ReadCoarse();
            if (now > s_Now.load(std::memory_order_relaxed))
                s_Now.store(now, std::memory_order_relaxed);
        }
    }).detach();
    return s_Now.load(std::memory_order_relaxed);
}

} // namespace Tovin
