#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Tovin/MotionGraph/Tracks/MotionTracks.h"

namespace Tovin::Testing {

// A clip of `samples` samples at `rate` Hz whose track i (from 0) follows q(t) = 0.1 (i + 1) t with
// velocity 0.1 (i + 1).
inline std::unique_ptr<CompressedMotion> RampClip(uint32_t tracks, uint32_t samples, float rate = 30.0f,
                                                  bool wrap = false)
{
    std::vector<MotionTracks::Float2> values;
    for (uint32_t s = 0; s < samples; s++)
        for (uint32_t i = 0; i < tracks; i++)
            values.push_back({ 0.1f * float(i + 1) * float(s) / rate, 0.1f * float(i + 1) });
    return MotionTracks::Encode(values, tracks, rate, wrap);
}

} // namespace Tovin::Testing
