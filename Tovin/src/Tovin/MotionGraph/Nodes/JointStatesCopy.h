#pragma once

#include <algorithm>

#include "Tovin/Scene/JointStates.h"

namespace Tovin::MotionGraph {

// Copies as many positions and velocities as both records hold; nothing when either does not fit its data.
inline void CopyJointStates(const JointStates* from, JointStates& to)
{
    if (!from || !from->FitsItsData() || !to.FitsItsData())
        return;
    std::copy_n(from->Positions(), std::min(from->NQ, to.NQ), to.Positions());
    std::copy_n(from->Velocities(), std::min(from->NV, to.NV), to.Velocities());
}

// The same, with the motion's duration and time.
inline void CopyJointStatesAndTimes(const JointStates* from, JointStates& to)
{
    if (!from)
        return;
    to.MotionDuration = from->MotionDuration;
    to.MotionTimePos = from->MotionTimePos;
    CopyJointStates(from, to);
}

} // namespace Tovin::MotionGraph
