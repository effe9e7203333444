/*
 * Checks a TimeRunner's whole-nanosecond arithmetic: SetFrequency turns a frequency into a
 * truncated period and, where that is inexact, a repeating pattern of step lengths, and Advance
 * adds time to the accumulator and takes steps off it along that pattern. The accumulator and the
 * pattern index carry over between calls, so the tests read them after stepping to see what is
 * left.
 */
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "Tovin/Core/TimeRunner.h"

using namespace Tovin;

namespace {
    std::vector<int64_t> PatternOf(const TimeRunner& runner)
    {
        // StepPattern has a fixed size, and its first StepPatternCount entries are the ones in
        // use.
        return std::vector<int64_t>(runner.StepPattern.begin(), runner.StepPattern.begin() + runner.StepPatternCount);
    }
}

TEST(TimeRunnerTest, SetFrequencyGivesPeriodAndStepPattern)
{
    struct Case {
        double Frequency;
        int64_t Period;
        std::vector<int64_t> Pattern;
    };
    const Case cases[] = {
        { 50.0, 20000000, {} },
        { 60.0, 16666666, { 16666667, 16666666, 16666667 } },
        { 30.0, 33333333, { 33333333, 33333334, 33333333 } },
        { 144.0, 6944444, { 6944444, 6944445, 6944444, 6944445, 6944444, 6944445, 6944444, 6944445, 6944444 } },
        { 1000.0, 1000000, {} }, // a one-entry pattern is dropped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Frequency);
        TimeRunner runner;
        // Non-zero start values show that SetFrequency rewinds the pattern but keeps the
        // accumulated time.
        runner.StepPatternIndex = 2;
        runner.Accumulator = 1234;
        runner.SetFrequency(c.Frequency);
        EXPECT_EQ(runner.Frequency, c.Frequency);
        EXPECT_EQ(runner.Period, c.Period);
        EXPECT_EQ(PatternOf(runner), c.Pattern);
        EXPECT_EQ(runner.StepPatternIndex, 0u);
        EXPECT_EQ(runner.Accumulator, 1234);
    }

    TimeRunner runner;
    runner.SetFrequency(144.0);
    // Nine steps at 144 Hz are exactly 62.5 ms. The sum runs over the whole array, so the entries
    // past the ninth have to be zero.
    EXPECT_EQ(std::accumulate(runner.StepPattern.begin(), runner.StepPattern.end(), int64_t(0)), 62500000);
}

TEST(TimeRunnerTest, FrequencyWithoutExactSumUsesWholePatternRepeatedly)
{
    TimeRunner runner;
    runner.SetFrequency(33.3);
    EXPECT_EQ(runner.Period, 30030030);
    ASSERT_EQ(runner.StepPatternCount, TimeRunner::MaxPatternLength);
    for (int64_t step : runner.StepPattern)
        EXPECT_TRUE(step == 30030030 || step == 30030031) << step;

    // Stepping through all 32 entries wraps to the first one.
    for (size_t i = 0; i < TimeRunner::MaxPatternLength; i++) {
        runner.Advance(runner.GetStepLength());
        EXPECT_EQ(runner.StepsTaken, 1);
    }
    EXPECT_EQ(runner.StepPatternIndex, 0u);
    EXPECT_EQ(runner.Accumulator, 0);
}

TEST(TimeRunnerTest, InvalidFrequencyChangesNothing)
{
    const double invalid[] = { 0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan(""), 1e-12 /* period overflows */ };
    for (double frequency : invalid) {
        SCOPED_TRACE(frequency);
        TimeRunner runner;
        runner.SetFrequency(60.0);
        // 20 ms take one step of 16,666,667 ns and leave 3,333,333 with the index at 1, so a reset
        // to zero would be noticed.
        runner.Advance(20000000);
        TimeRunner before = runner;
        runner.SetFrequency(frequency);
        EXPECT_EQ(runner.Frequency, before.Frequency);
        EXPECT_EQ(runner.Period, before.Period);
        EXPECT_EQ(runner.StepPattern, before.StepPattern);
        EXPECT_EQ(runner.StepPatternCount, before.StepPatternCount);
        EXPECT_EQ(runner.StepPatternIndex, before.StepPatternIndex);
        EXPECT_EQ(runner.Accumulator, before.Accumulator);
    }
}

TEST(TimeRunnerTest, AdvanceCapsInputStepsAndBacklog)
{
    TimeRunner runner;
    runner.SetFrequency(50.0);
    // 1 s is cut to 250 ms: 8 steps (160 ms), the remaining 90 ms capped to 3 steps.
    EXPECT_DOUBLE_EQ(runner.Advance(1000000000), 3.0);
    EXPECT_EQ(runner.StepsTaken, 8);
    EXPECT_EQ(runner.Accumulator, 60000000);

    // Without a backlog: a partial step leaves the interpolation fraction.
    TimeRunner fresh;
    fresh.SetFrequency(50.0);
    // 25 ms are one step and 5 ms more: 5 / 20 = 0.25 of a step, with 15 ms to go.
    EXPECT_DOUBLE_EQ(fresh.Advance(25000000), 0.25);
    EXPECT_EQ(fresh.StepsTaken, 1);
    EXPECT_EQ(fresh.GetTimeToNextStep(), 15000000);
}

TEST(TimeRunnerTest, AdvanceWalksThePattern)
{
    TimeRunner runner;
    runner.SetFrequency(60.0);
    // Three steps of the truncated period would come to 49,999,998 ns and leave 2 ns behind; the
    // pattern adds up to 50,000,000.
    runner.Advance(50000000); // exactly three steps of the 60 Hz pattern
    EXPECT_EQ(runner.StepsTaken, 3);
    EXPECT_EQ(runner.Accumulator, 0);
    EXPECT_EQ(runner.StepPatternIndex, 0u);
}
