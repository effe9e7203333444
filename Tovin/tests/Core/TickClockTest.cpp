#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "Tovin/Core/TickClock.h"

using namespace Tovin;
using namespace std::chrono_literals;

namespace {

// Whether the tick clock passes `from` + `step` within a few seconds.
bool Advances(std::chrono::steady_clock::duration step)
{
    const auto target = TickClock::Now() + step;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (TickClock::Now() >= target)
            return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

} // namespace

// The clock follows the steady clock without passing it and never goes back, in this process and in a
// forked child, which has no helper of the parent's.
TEST(TickClockTest, FollowsTheSteadyClockAlsoInAForkedChild)
{
    auto last = TickClock::Now();
    EXPECT_LE(last, std::chrono::steady_clock::now());
    for (int i = 0; i < 200; i++) {
        const auto now = TickClock::Now();
        ASSERT_GE(now, last);
        last = now;
        std::this_thread::sleep_for(100us);
    }
    EXPECT_TRUE(Advances(20ms));
    EXPECT_LT(std::chrono::steady_clock::now() - TickClock::Now(), 1s) << "trails by the helper's delay only";

#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer refuses to start a thread in the forked child of a threaded process, which the child's
    // first read of the clock does; the child's half runs in the other trees.
    GTEST_SKIP() << "a forked child cannot start threads under ThreadSanitizer";
#endif
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(Advances(20ms) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's clock stood still";
}
