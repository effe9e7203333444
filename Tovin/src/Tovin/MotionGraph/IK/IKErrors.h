#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "Tovin/MotionGraph/IK/JointChain.h"
#include "Tovin/MotionGraph/IK/ModelFrame.h"

struct mjData_;

namespace Tovin::MotionGraph {

// How far a chain's end effector is from its target, each squared.
struct IKErrors {
    double PoleAngle = 0.0;   // radians squared
    double Orientation = 0.0; // radians squared; 0 unless the orientation is solved
    double Position = 0.0;    // model length units squared
};

// The errors of the pose held in data (its frames already computed), and the error vector the solver drives to
// zero: the position difference, then with the orientation the rotation vector taking the end effector's
// orientation onto the target's, then while the pole is active (weight above 0 and a middle body) the pole
// weight times the signed angle about the root-to-end axis that turns the middle body towards the pole point.
// A degenerate pole geometry gives a zero pole angle.
IKErrors EvaluateIKErrors(const mjData_* data, const JointChain& chain, const IKTarget& target, bool solveOrientation,
    const glm::dvec3& polePoint, float poleWeight, std::vector<double>& errorVector);

} // namespace Tovin::MotionGraph
