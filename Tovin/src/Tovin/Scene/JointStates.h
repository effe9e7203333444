#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tovin::MotionGraph {

// A motion graph's "JointStates" output: generalised positions (qpos, nq of them) and velocities
// (qvel, nv of them) of the robot it drives, in the MuJoCo model's order. Packed, the value is the two
// floats, the two counts (4 bytes each) and then the doubles: HeaderBytes + 8 * (nq + nv) bytes.
struct JointStates {
    float MotionDuration = 0.0f; // of the motion being played, 0 when none
    float MotionTimePos = 0.0f;  // playback time within it
    uint32_t NQ = 0;
    int32_t NV = 0;
    std::vector<double> Values; // NQ positions, then NV velocities

    static constexpr size_t HeaderBytes = 16;

    // A value sized for (nq, nv) with every number 0; negative counts give 0.
    static JointStates CreateValue(int32_t nq, int32_t nv)
    {
        JointStates states;
        states.NQ = uint32_t(std::max(nq, 0));
        states.NV = std::max(nv, 0);
        states.Values.assign(size_t(states.NQ) + size_t(states.NV), 0.0);
        return states;
    }

    const double* Positions() const { return Values.data(); }
    const double* Velocities() const { return Values.data() + NQ; }
    double* Positions() { return Values.data(); }
    double* Velocities() { return Values.data() + NQ; }
    void Assign(const std::vector<double>& positions, const std::vector<double>& velocities)
    {
        NQ = uint32_t(positions.size());
        NV = int32_t(velocities.size());
        Values = positions;
        Values.insert(Values.end(), velocities.begin(), velocities.end());
    }

    // Packed sizes: of the data the value holds, and of the data its counts call for.
    size_t HeldBytes() const { return HeaderBytes + 8 * Values.size(); }
    int64_t ExpectedBytes() const { return int64_t(HeaderBytes) + 8 * (int64_t(NQ) + int64_t(NV)); }
    // The counts describe the data exactly.
    bool FitsItsData() const { return NV >= 0 && Values.size() == size_t(NQ) + size_t(NV); }
};

} // namespace Tovin::MotionGraph
