#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Tovin/MotionGraph/NodeProcessor.h"

namespace Tovin::MotionGraph {

// Loop events one update fires at most: the size of the node's outgoing event queue.
inline constexpr uint32_t MaxLoopEventsPerUpdate = 1024;

// The end of one playback step at normalised time t: a looping clip wraps into [0, 1) and fires onLoop once
// per wrap (forwards or, at a negative speed, backwards), at most MaxLoopEventsPerUpdate times, the time
// still wrapping by every turn; a clip that does not loop stops at 0 or 1 and fires onFinish once. Returns
// the new time.
inline float WrapPlayback(float t, bool loop, float speed, bool& stopped, const NodeProcessor::OutputEvent& onLoop,
                          Identifier loopID, const NodeProcessor::OutputEvent& onFinish, Identifier finishID)
{
    if (loop) {
        // In double: past 2^24 turns a float count no longer changes when one is added.
        const double time = double(t);
        const double whole = std::isfinite(time) ? std::floor(time) : 0.0;
        const double turns = std::isfinite(time) ? (speed >= 0.0f ? whole : -whole) : double(MaxLoopEventsPerUpdate);
        const uint32_t events = turns > 0.0 ? uint32_t(std::min(turns, double(MaxLoopEventsPerUpdate))) : 0;
        for (uint32_t i = 0; i < events; ++i)
            onLoop(loopID);
        const float wrapped = std::isfinite(time) ? float(time - whole) : 0.0f;
        return wrapped < 1.0f ? wrapped : 0.0f;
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
