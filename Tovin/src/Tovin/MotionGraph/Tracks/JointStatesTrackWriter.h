#pragma once

#include <cstdint>

#include "Tovin/MotionGraph/Tracks/MotionTracks.h"
#include "Tovin/Scene/JointStates.h"

namespace Tovin::MotionTracks {

// Writes decompressed tracks into a joint-state value: track i's position goes to position
// PositionOffset + i and its velocity to velocity VelocityOffset + i, widened to double. A clip that leaves
// out a floating base drives the coordinates after it with offsets (7, 6). Indices past the target's
// positions or velocities are not written.
struct JointStatesTrackWriter {
    MotionGraph::JointStates* Target = nullptr; // fixed by the owner; not owned
    uint32_t PositionOffset = 0;
    uint32_t VelocityOffset = 0;

    void WriteTrack(uint32_t track, Float2 value) const
    {
        if (!Target || !Target->FitsItsData())
            return;
        const uint64_t position = uint64_t(PositionOffset) + track;
        const uint64_t velocity = uint64_t(VelocityOffset) + track;
        if (position < Target->NQ)
            Target->Positions()[position] = double(value.X);
        if (velocity < uint64_t(Target->NV))
            Target->Velocities()[velocity] = double(value.Y);
    }
};

} // namespace Tovin::MotionTracks
