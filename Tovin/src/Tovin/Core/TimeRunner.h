#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Tovin/Core/TimeTypes.h"

namespace Tovin {

// A task as a runner keeps it in one phase list.
struct TimeRunnerTask {
    int32_t Priority = 0;
    void* UserData = nullptr;
    TimeTaskCallback Callback = nullptr;
};

// One fixed-step clock of a time manager. Time is integer nanoseconds; a period that is not a whole
// number of nanoseconds is stepped through a repeating pattern of rounded lengths, so the long-term
// rate stays exact (60 Hz gives exactly 3 steps per 50 ms).
struct TimeRunner {
    static constexpr int32_t PhaseCount = 5;
    static constexpr size_t MaxPatternLength = 32;

    double Frequency = 60.0;                        // hertz
    int64_t Period = 16666667;                      // nanoseconds, used when there is no pattern
    std::array<int64_t, MaxPatternLength> StepPattern {}; // step lengths in nanoseconds, repeated
    uint64_t StepPatternCount = 0;                  // 0: no pattern
    uint64_t StepPatternIndex = 0;                  // current pattern entry
    int64_t MaxAdvance = 250000000;                 // largest single advance taken into account
    int32_t MaxStepsPerAdvance = 8;
    int32_t MaxBacklogSteps = 3;                    // the accumulator is capped at this many steps
    int64_t Accumulator = 0;                        // advanced but not yet stepped, nanoseconds
    int32_t StepsTaken = 0;                         // by the latest advance; non-zero: the runner fired
    std::array<std::vector<TimeRunnerTask>, PhaseCount> Tasks; // per phase, by ascending priority, then insertion
    std::string Name;
    bool InUse = false;

    // Ignores a frequency that is not positive, not finite, or whose period does not fit the
    // nanosecond arithmetic; the runner then keeps its whole state. The accumulator is never touched.
    void SetFrequency(double frequency);

    // Adds up to MaxAdvance nanoseconds, takes up to MaxStepsPerAdvance steps and caps the backlog.
    // Returns the interpolation fraction Accumulator / current step length.
    double Advance(int64_t nanoseconds);

    int64_t GetStepLength() const { return StepPatternCount != 0 ? StepPattern[StepPatternIndex] : Period; }
    // Zero or negative when a backlog remains.
    int64_t GetTimeToNextStep() const { return GetStepLength() - Accumulator; }
};

} // namespace Tovin
