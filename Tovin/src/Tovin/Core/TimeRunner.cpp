/*
 * Turns a frequency into whole-nanosecond step lengths and spends elapsed time in those steps;
 * Advance indexes the pattern that SetFrequency prepares, so its count, index and entries must
 * change together.
 */
#include "Tovin/Core/TimeRunner.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tovin {

namespace {
    // Periods beyond this overflow the pattern sums and the backlog cap (about four and a half years).
    constexpr double MaxPeriodNanoseconds = double(std::numeric_limits<int64_t>::max() / 64);
}

void TimeRunner::SetFrequency(double frequency)
{
    // The negated comparison also refuses NaN.
    if (!(frequency > 0.0) || !std::isfinite(frequency) || 1e9 / frequency > MaxPeriodNanoseconds)
        return;

    Frequency = frequency;
    StepPatternIndex = 0;
    Period = int64_t((1.0 / frequency) * 1e9);
    StepPattern.fill(0);
    StepPatternCount = 0;

    double sum = 0.0;
    int64_t previous = 0;
    for (size_t i = 0; i < MaxPatternLength; i++) {
        sum += 1e9 / frequency;
        int64_t rounded = std::llround(sum);
        StepPattern[i] = rounded - previous;
        StepPatternCount++;
        // At 60 Hz the entries are 16666667, 16666666 and 16666667: the third sum lands on
        // 50000000, so the pattern closes at 3.
        if (std::abs(sum - double(rounded)) < 1e-6) {
            if (StepPatternCount == 1)
                StepPatternCount = 0; // whole nanoseconds: Period alone is exact
            break;
        }
        previous = rounded;
    }
}

double TimeRunner::Advance(int64_t nanoseconds)
{
    Accumulator += std::min(nanoseconds, MaxAdvance);

    int32_t steps = 0;
    int64_t step = GetStepLength();
    while (Accumulator >= step && steps < MaxStepsPerAdvance) {
        Accumulator -= step;
        steps++;
        if (StepPatternCount != 0) {
            StepPatternIndex = (StepPatternIndex + 1) % StepPatternCount;
            step = StepPattern[StepPatternIndex];
        }
    }
    StepsTaken = steps;
    // With the default limits, 250 ms at 60 Hz takes 8 steps and leaves 116666667 ns, cut here to
    // 3 * 16666667 = 50000001, so the result is 3.0.
    Accumulator = std::min(Accumulator, step * MaxBacklogSteps);
    return double(Accumulator) / double(step);
}

} // namespace Tovin
