#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "Tovin/Core/RepeatLimiter.h"

using namespace Tovin;
using namespace std::chrono_literals;

namespace {

struct FakeClock {
    std::chrono::steady_clock::time_point Now{};
    RepeatLimiter::Clock Get()
    {
        return [this] { return Now; };
    }
};

} // namespace

TEST(RepeatLimiterTest, AKeyIsReportedOnceThenCountedAtMostOncePerInterval)
{
    FakeClock clock;
    RepeatLimiter limiter(clock.Get(), 1s);

    struct Step {
        std::chrono::milliseconds At;
        const char* Key;
        bool First;
        uint64_t Repeats;
    };
    const Step steps[] = {
        {0ms, "a", true, 0},      // first: in full
        {100ms, "a", false, 0},   // counted quietly
        {200ms, "b", true, 0},    // another key has its own first
        {999ms, "a", false, 0},   // still inside the interval of a's last line
        {1000ms, "a", false, 3},  // the three since the first, this one included
        {1500ms, "a", false, 0},
        {1800ms, "b", false, 1},  // b's interval started at its own first
        {1999ms, "a", false, 0},  // the interval runs from a's count line now
        {2000ms, "a", false, 3},
    };
    for (const Step& step : steps) {
        clock.Now = std::chrono::steady_clock::time_point(step.At);
        const RepeatLimiter::Verdict verdict = limiter.Occur(step.Key);
        EXPECT_EQ(verdict.First, step.First) << step.Key << " at " << step.At.count();
        EXPECT_EQ(verdict.Repeats, step.Repeats) << step.Key << " at " << step.At.count();
    }
}

TEST(RepeatLimiterTest, PendingRepeatsAreTakenOnceAndClearForgetsTheKeys)
{
    FakeClock clock;
    RepeatLimiter limiter(clock.Get(), 1s);
    for (int i = 0; i < 4; i++)
        limiter.Occur("a");
    limiter.Occur("b");
    limiter.Occur("c");
    limiter.Occur("c");

    auto pending = limiter.TakePending();
    std::sort(pending.begin(), pending.end());
    EXPECT_EQ(pending, (std::vector<std::pair<std::string, uint64_t>>{{"a", 3}, {"c", 1}})) << "b never repeated";
    EXPECT_TRUE(limiter.TakePending().empty());

    clock.Now += 5s;
    EXPECT_EQ(limiter.Occur("a").Repeats, 1u) << "taken repeats are not counted again";
    limiter.Clear();
    EXPECT_TRUE(limiter.Occur("a").First);
}

// Occurrences held back inside the interval are counted without the lock (and on the key's first thread,
// its owner, without a locked instruction); none may be lost when threads report the same key at once, and
// the line after the interval carries all of them, whichever thread writes it.
TEST(RepeatLimiterTest, RepeatsFromManyThreadsAreAllCounted)
{
    FakeClock clock;
    RepeatLimiter limiter(clock.Get(), 1s);
    RepeatLimiter::Key& key = limiter.Intern("shared");
    EXPECT_EQ(&limiter.Intern("shared"), &key) << "one key per text";
    EXPECT_TRUE(limiter.Occur(key).First);

    constexpr int kThreads = 4, kEach = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([&] {
            for (int i = 0; i < kEach; i++)
                EXPECT_EQ(limiter.Occur(i % 2 ? limiter.Intern("shared") : key).Repeats, 0u);
        });
    for (int i = 0; i < kEach; i++)
        EXPECT_EQ(limiter.Occur(key).Repeats, 0u); // the owner's, at the same time
    for (std::thread& thread : threads)
        thread.join();

    clock.Now += 1s;
    std::thread([&] { EXPECT_EQ(limiter.Occur("shared").Repeats, uint64_t((kThreads + 1) * kEach + 1)); }).join();
    limiter.Occur(key);
    EXPECT_EQ(limiter.TakePending(), (std::vector<std::pair<std::string, uint64_t>>{{"shared", 1}}))
        << "the owner's count after another thread's line";
}
