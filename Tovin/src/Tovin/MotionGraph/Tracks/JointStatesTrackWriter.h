#pragma once

#include <algorithm>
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

    // Tracks 0 to count - 1, valueOf(track) giving each one's value; the same writes as WriteTrack.
    template <typename ValueOf>
    void WriteAll(uint32_t count, ValueOf&& valueOf) const
    {
        if (!Target || !Target->FitsItsData())
            return;
        auto room = [count](uint64_t offset, uint64_t size) { return uint32_t(offset < size ? std::min<uint64_t>(count, size - offset) : 0); };
        const uint32_t positions = room(PositionOffset, Target->NQ);
        const uint32_t velocities = room(VelocityOffset, uint64_t(Target->NV));
        double* position = Target->Positions() + (positions ? PositionOffset : 0);
        double* velocity = Target->Velocities() + (velocities ? VelocityOffset : 0);
        const uint32_t both = std::min(positions, velocities);
        for (uint32_t track = 0; track < both; track++) {
            const Float2 value = valueOf(track);
            position[track] = double(value.X);
            velocity[track] = double(value.Y);
        }
        for (uint32_t track = both; track < positions; track++)
            position[track] = double(valueOf(track).X);
        for (uint32_t track = both; track < velocities; track++)
            velocity[track] = double(valueOf(track).Y);
    }
};

} // namespace Tovin::MotionTracks
