/*
 * Turns engine-space limb targets into MuJoCo's Z-up space, relative to a robot origin held in one
 * unlocked variable. SetRobotOrigin has to run before ToModelFrame, which otherwise uses the last
 * origin set, or zero.
 */
#include "Tovin/MotionGraph/IK/ModelFrame.h"

#include <cmath>
#include <numbers>

namespace Tovin::MotionGraph {

namespace {

glm::vec3 s_RobotOrigin = {0.0f, 0.0f, 0.0f};

} // namespace

void SetRobotOrigin(const glm::vec3& origin) { s_RobotOrigin = origin; }

glm::vec3 RobotOrigin() { return s_RobotOrigin; }

IKTarget ToModelFrame(const glm::vec3& position, const glm::vec3& eulerDegrees)
{
    // Half angles, their sines and cosines in single precision, as the engine's own Euler rotations are.
    const float hx = eulerDegrees.x * 0.017453292f * 0.5f;
    const float hy = eulerDegrees.y * 0.017453292f * 0.5f;
    const float hz = eulerDegrees.z * 0.017453292f * 0.5f;
    const float cx = std::cos(hx), sx = std::sin(hx);
    const float cy = std::cos(hy), sy = std::sin(hy);
    const float cz = std::cos(hz), sz = std::sin(hz);
    const glm::dquat euler(double(cx * cy * cz + sx * sy * sz), double(sx * cy * cz - cx * sy * sz),
        double(cx * sy * cz + sx * cy * sz), double(cx * cy * sz - sx * sy * cz));

    // A quaternion takes half the angle, so 90 degrees becomes pi / 4 here.
    const double half = std::numbers::pi / 4.0;
    const glm::dquat upToZ(std::cos(half), std::sin(half), 0.0, 0.0);

    IKTarget target;
    // The right factor acts first: the Euler rotation, then the turn to Z-up.
    target.Rotation = upToZ * euler;
    // Origin (1, 0, 0) and position (2, 3, 4) give local (1, 3, 4) and the target (1, -4, 3).
    const glm::vec3 local = position - s_RobotOrigin;
    target.Position = glm::dvec3(double(local.x), -double(local.z), double(local.y));
    return target;
}

} // namespace Tovin::MotionGraph
