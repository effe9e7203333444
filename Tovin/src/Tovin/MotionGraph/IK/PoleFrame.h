#pragma once

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>
#include <mujoco/mujoco.h>

#include "Tovin/MotionGraph/IK/JointChain.h"

namespace Tovin::MotionGraph {

// Below this squared length a pole direction is taken as undefined.
inline constexpr double PoleDegenerateLength2 = 1e-8;

inline glm::dvec3 PointAt(const mjtNum* v) { return glm::dvec3(v[0], v[1], v[2]); }

// The vector of v at right angles to the unit axis.
inline glm::dvec3 Across(const glm::dvec3& v, const glm::dvec3& axis) { return v - axis * glm::dot(v, axis); }

// The frame the pole is measured in: the chain's root point (its root body, else its first body), the unit axis
// from there to the end effector and the middle body's offset across that axis. Only for a chain with bodies.
struct PoleFrame {
    glm::dvec3 Root = {0.0, 0.0, 0.0};
    glm::dvec3 Axis = {0.0, 0.0, 0.0};
    glm::dvec3 MidAcross = {0.0, 0.0, 0.0};
    bool HasAxis = false; // the end effector is away from the root point
    bool HasMid = false;  // and the middle body off the axis

    PoleFrame(const mjData* data, const JointChain& chain, const glm::dvec3& end)
    {
        const int32_t rootBody = chain.RootBody > 0 ? chain.RootBody : chain.Bodies.front();
        Root = PointAt(data->xpos + 3 * rootBody);
        const glm::dvec3 a = end - Root;
        HasAxis = glm::dot(a, a) > PoleDegenerateLength2;
        if (!HasAxis)
            return;
        Axis = glm::normalize(a);
        MidAcross = Across(PointAt(data->xpos + 3 * chain.MidBody) - Root, Axis);
        HasMid = glm::dot(MidAcross, MidAcross) > PoleDegenerateLength2;
    }
};

} // namespace Tovin::MotionGraph
