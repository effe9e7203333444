#pragma once

#include <array>
#include <cstdint>

struct mjModel_;
struct mjData_;

namespace Tovin::MotionGraph {

// A robot's floating base as the policy sees it, in 32-bit floats. A model without a free joint whose pose
// lies inside qpos and qvel reads as the world at rest: no velocity, identity orientation, height 0.
struct BaseState {
    bool Found = false;
    std::array<float, 3> Position{};                        // world
    std::array<float, 4> Orientation{1.0f, 0.0f, 0.0f, 0.0f}; // w, x, y, z, as stored
    std::array<float, 9> Rotation{1, 0, 0, 0, 1, 0, 0, 0, 1}; // row-major; base frame to world
    std::array<float, 3> LinearVelocity{};                  // world axes
    std::array<float, 3> AngularVelocity{};                 // base axes
};

BaseState ReadBaseState(const mjModel_* model, const mjData_* data, bool found, int32_t qposAdr, int32_t dofAdr);

} // namespace Tovin::MotionGraph
