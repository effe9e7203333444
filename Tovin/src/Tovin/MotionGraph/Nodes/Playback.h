#pragma once

#include <cmath>

#include "Tovin/MotionGraph/NodeProcessor.h"

namespace Tovin::MotionGraph {

// The end of one playback step at normalised time t: a looping clip wraps into [0, 1) and fires onLoop once
// per wrap (forwards or, at a negative speed, backwards); a clip that does not loop stops at 0 or 1 and fires
// onFinish once. Returns the new time.
inline float WrapPlayback(float t, bool loop, float speed, bool& stopped, const NodeProcessor::OutputEvent& onLoop,
                          Identifier loopID, const NodeProcessor::OutputEvent& onFinish, Identifier finishID)
{
    if (loop) {
        const float k = speed >= 0.0f ? std::floor(t) : -std::floor(t);
        t = speed >= 0.0f ? t - k : t + k;
        for (float i = 0.0f; i < k; i += 1.0f)
            onLoop(loopID);
        return t;
    }
    if (t > 1.0f || t < 0.0f) {
        t = t > 1.0f ? 1.0f : 0.0f;
        stopped = true;
        onFinish(finishID);
    }
    return t;
}

// Normalised time advanced by `seconds` of a clip `duration` long. A clip of no length does not move (its
// one sample is all there is), so its time never becomes infinite.
inline float AdvanceNormalised(float time, float seconds, float duration)
{
    return duration > 0.0f ? time + seconds / duration : time;
}

} // namespace Tovin::MotionGraph
