/*
 * Measures how far a limb's end is from its target, as signed rows in errorVector and as squared
 * sizes in IKErrors. Rows 0 to 2 hold the position offset, three rotation rows follow if asked
 * for, and a pole row comes last. Poses are read from MuJoCo's data, so its kinematics must be
 * current.
 */
#include "Tovin/MotionGraph/IK/IKErrors.h"
#include "Tovin/MotionGraph/Nodes/LimbIK.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <mujoco/mujoco.h>

#include "Tovin/MotionGraph/IK/PoleFrame.h"

namespace Tovin::MotionGraph {

namespace {

// Corresponds to a turn of about 0.00028 radians; smaller ones count as none.
constexpr double NoRotationW = 0.99999999;

// A row-major rotation matrix as a unit quaternion, by the trace or the largest diagonal element.
glm::dquat FromMatrix(const mjtNum* m)
{
    const double trace = m[0] + m[4] + m[8];
    glm::dquat q;
    // The identity has trace 3, so s is 0.5 / 2 = 0.25 and w is 0.25 / 0.25 = 1.
    if (trace > 0.0) {
        const double s = 0.5 / std::sqrt(trace + 1.0);
        q = glm::dquat(0.25 / s, (m[7] - m[5]) * s, (m[2] - m[6]) * s, (m[3] - m[1]) * s);
    } else if (m[0] > m[4] && m[0] > m[8]) {
        const double s = 2.0 * std::sqrt(1.0 + m[0] - m[4] - m[8]);
        q = glm::dquat((m[7] - m[5]) / s, 0.25 * s, (m[1] + m[3]) / s, (m[2] + m[6]) / s);
    } else if (m[4] > m[8]) {
        const double s = 2.0 * std::sqrt(1.0 + m[4] - m[0] - m[8]);
        q = glm::dquat((m[2] - m[6]) / s, (m[1] + m[3]) / s, 0.25 * s, (m[5] + m[7]) / s);
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m[8] - m[0] - m[4]);
        q = glm::dquat((m[3] - m[1]) / s, (m[2] + m[6]) / s, (m[5] + m[7]) / s, 0.25 * s);
    }
    const double norm2 = glm::dot(q, q);
    return norm2 > 0.0 ? q / std::sqrt(norm2) : q;
}

} // namespace

IKErrors LimbIK::EvaluateErrors(const mjData_* data, const JointChain& chain, const IKTarget& target,
    bool solveOrientation, const glm::dvec3& polePoint, float poleWeight, std::vector<double>& errorVector)
{
    // Body 0 is MuJoCo's world, so a middle body has to be above it.
    const bool usePole = poleWeight > 0.0f && chain.MidBody > 0;
    // Gives 3, 4, 6 or 7 rows, zeroed, so a part that cannot be measured adds no error.
    errorVector.assign(size_t(3 + (solveOrientation ? 3 : 0) + (usePole ? 1 : 0)), 0.0);
    IKErrors errors;

    const mjtNum* endPos = chain.EndIsSite ? data->site_xpos + 3 * chain.EndId : data->xpos + 3 * chain.EndId;
    const mjtNum* endMat = chain.EndIsSite ? data->site_xmat + 9 * chain.EndId : data->xmat + 9 * chain.EndId;
    const glm::dvec3 end = PointAt(endPos);
    const glm::dvec3 offset = target.Position - end;
    errorVector[0] = offset.x;
    errorVector[1] = offset.y;
    errorVector[2] = offset.z;
    errors.Position = glm::dot(offset, offset);

    if (solveOrientation) {
        // The turn that takes the current orientation to the target, in world axes.
        glm::dquat q = target.Rotation * glm::conjugate(FromMatrix(endMat));
        // q and -q are the same rotation; a non-negative w picks the shorter way, so 350 degrees
        // becomes 10 the other way.
        if (q.w < 0.0)
            q = -q;
        const double norm2 = glm::dot(q, q);
        if (norm2 > 0.0)
            q = q / std::sqrt(norm2);
        glm::dvec3 rotation(0.0);
        if (std::abs(q.w) <= NoRotationW) {
            const glm::dvec3 v(q.x, q.y, q.z);
            const double length = glm::length(v);
            // For 90 degrees about Z, length and w are both 0.707, so the angle is 1.571 and the
            // rows are (0, 0, 1.571).
            const double angle = 2.0 * std::atan2(length, std::abs(q.w));
            if (length > 0.0)
                rotation = v / length * angle;
        }
        errorVector[3] = rotation.x;
        errorVector[4] = rotation.y;
        errorVector[5] = rotation.z;
        errors.Orientation = glm::dot(rotation, rotation);
    }

    if (usePole) {
        const PoleFrame frame(data, chain, end);
        double angle = 0.0;
        if (frame.HasMid) {
            const glm::dvec3 pole = Across(polePoint - frame.Root, frame.Axis);
            // A pole almost on the axis gives no direction, so the angle stays 0.
            if (glm::dot(pole, pole) > PoleDegenerateLength2) {
                const glm::dvec3 m = glm::normalize(frame.MidAcross), p = glm::normalize(pole);
                // Signed angle about the axis from the middle joint's direction to the pole's.
                angle = std::atan2(glm::dot(frame.Axis, glm::cross(m, p)), glm::dot(m, p));
            }
        }
        // Only the row is weighted: weight 0.5 and angle 0.4 give a row of 0.2 but a PoleAngle of
        // 0.16.
        errorVector.back() = double(poleWeight) * angle;
        errors.PoleAngle = angle * angle;
    }
    return errors;
}

} // namespace Tovin::MotionGraph
