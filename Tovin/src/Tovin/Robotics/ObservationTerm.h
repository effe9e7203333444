#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tovin::MotionGraph {

enum class ObservationTermType : uint8_t {
    BaseLinVelBase = 0,   // base linear velocity in the base frame, 3
    BaseAngVelBase = 1,   // base angular velocity in the base frame, 3
    ProjectedGravity = 2, // (0, 0, -1) in the base frame, 3
    JointPosRel = 3,      // joint position minus its default, one per actuated joint
    JointVel = 4,         // joint velocity, one per actuated joint
    LastAction = 5,       // the previous sanitized action
    Command = 6,          // the named float commands
    BasePosZ = 7,         // base height, 1
    Const = 8,            // a constant, 1
};

// One term of a policy's observation layout, in the order its values are laid out.
struct ObservationTerm {
    ObservationTermType Type = ObservationTermType::Const;
    std::vector<std::string> Names; // command names (Command only)
    float Value = 0.0f;             // the constant (Const only)
};

} // namespace Tovin::MotionGraph
