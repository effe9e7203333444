#pragma once

#include <cmath>

#include "Tovin/Core/Identifier.h"
#include "Tovin/NodeGraph/ProcessorHelpers.h"

namespace Tovin::AnimationGraph {

using NodeGraph::AdvanceNormalised;
using NodeGraph::WrapPlayback;

// Where a clip played like a player stands: its normalised time, the time its last root-motion delta ended
// at, the offset last applied and whether it stopped at an end.
struct PlaybackClock {
    float Time = 0.0f;
    float PreviousTime = 0.0f;
    float PreviousOffset = 0.0f;
    bool Finished = false;
};

// A script's offset that is not a number counts as none, so no time starts from it.
inline float FiniteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

// Events a clock fires, with the Identifiers they carry.
template <typename Event>
struct PlaybackEvents {
    const Event& OnLoop;
    Identifier LoopID;
    const Event& OnFinish;
    Identifier FinishID;
};

// One frame of a playing clock: an offset change shifts the time first, the time wraps into [0, 1) and then
// moves by `step` (a fraction of the clip), or is set to *follow instead when given; a looping clock wraps
// by the sign of rate and fires a loop per wrap, another stops at an end with one finish. A step that is not
// finite (a script's NaN, an infinite rate) keeps the time and fires nothing. A finished clock stays put.
template <typename Event>
void StepPlayback(PlaybackClock& clock, float offset, float step, bool loop, float rate,
                  const PlaybackEvents<Event>& events, const float* follow = nullptr)
{
    if (clock.Finished)
        return;
    float t = offset - clock.PreviousOffset + clock.Time;
    t = t - std::floor(t);
    t = follow ? *follow : t + step;
    if (!std::isfinite(t))
        return;
    clock.PreviousOffset = offset;
    clock.Time = WrapPlayback(t, loop, rate, clock.Finished, events.OnLoop, events.LoopID, events.OnFinish,
                              events.FinishID);
}

} // namespace Tovin::AnimationGraph
