#include "Tovin/Recording/Writers/FeatureStats.h"

#include <limits>

#include "Tovin/Recording/Writers/VideoWriter.h"

namespace Tovin::Data {

void FeatureStats::Reset(size_t d)
{
    if (Dimensions() == d)
        return;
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
    if (int64_t(offsets.back()) - offsets.front() != int64_t(d) * int64_t(rows))
        return;
    if (Dimensions() == 0)
        Reset(size_t(d));
    if (Dimensions() != size_t(d))
        return;
    for (size_t r = 0; r < rows; ++r) {
        const size_t start = size_t(offsets[r]);
        for (size_t j = 0; j < size_t(d); ++j) {
            const double v = values[start + j];
            const float f = float(v);
            if (f < Min[j])
                Min[j] = f;
            if (f > Max[j])
                Max[j] = f;
            Sum[j] += v;
            SumSquares[j] += v * v;
        }
        ++Count;
    }
}

} // namespace Tovin::Data
