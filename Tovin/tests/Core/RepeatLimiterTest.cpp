#include <gtest/gtest.h>

#include <algorithm>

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
