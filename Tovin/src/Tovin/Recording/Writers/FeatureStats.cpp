/*
 * Accumulates the minimum, maximum, sum and sum of squares per dimension, enough to derive a mean
 * and variance without keeping the rows. AddRows checks a whole batch before it changes anything,
 * and the first accepted batch fixes the width through Reset.
 */
#include "Tovin/Recording/Writers/FeatureStats.h"

#include <algorithm>
#include <limits>

#include "Tovin/Recording/Writers/VideoWriter.h"

namespace Tovin::Data {

void FeatureStats::Reset(size_t d)
{
    if (Dimensions() == d)
        return;
    // Min starts at the largest float and Max at its negative, so ordinary values in the first row
    // replace both.
    const float largest = std::numeric_limits<float>::max();
    Min.assign(d, largest);
    Max.assign(d, -largest);
    Sum.assign(d, 0.0);
    SumSquares.assign(d, 0.0);
    Count = 0;
}

void FeatureStats::AddRows(std::span<const double> values, std::span<const int32_t> offsets, int32_t d)
{
    if (offsets.size() < 2 || d <= 0)
        return;
    const size_t rows = offsets.size() - 1;
    // With d = 3, offsets 0, 3, 6 pass, while 0, 3, 5 drop the whole batch.
    for (size_t r = 0; r < rows; ++r)
        if (offsets[r] < 0 || offsets[r + 1] - offsets[r] != d || size_t(offsets[r + 1]) > values.size())
            return;
    if (Dimensions() == 0)
        Reset(size_t(d));
    if (Dimensions() != size_t(d))
        return;
    // The accumulators never alias the values: the inner loop vectorises.
    float* __restrict lowest = Min.data();
    float* __restrict highest = Max.data();
    double* __restrict sum = Sum.data();
    double* __restrict squares = SumSquares.data();
    for (size_t r = 0; r < rows; ++r) {
        const double* __restrict row = values.data() + offsets[r];
        for (size_t j = 0; j < size_t(d); ++j) {
            const double v = row[j];
            const float f = float(v);
            lowest[j] = std::min(lowest[j], f);
            highest[j] = std::max(highest[j], f);
            sum[j] += v;
            squares[j] += v * v;
        }
    }
    Count += int64_t(rows);
}

} // namespace Tovin::Data
