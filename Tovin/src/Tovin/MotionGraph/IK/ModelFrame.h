#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace Tovin::MotionGraph {

// The world translation of the robot controller whose graph is processed next; the scene's robot-controller
// task sets it right before each Process. One process-wide value, main thread only: valid for that one graph.
void SetRobotOrigin(const glm::vec3& origin);
glm::vec3 RobotOrigin();

// A limb target in MuJoCo space (Z-up): a position and a unit rotation.
struct IKTarget {
    glm::dvec3 Position = {0.0, 0.0, 0.0};
    glm::dquat Rotation = glm::dquat(1.0, 0.0, 0.0, 0.0);
};

// An engine-space (Y-up) position and Euler angles in degrees (turned about X, then Y, then Z) as a model
// target: the robot origin is subtracted (its translation only; a rotated root is not honoured), then both
// are turned +90 degrees about X, so engine (x, y, z) becomes (x, -z, y).
IKTarget ToModelFrame(const glm::vec3& position, const glm::vec3& eulerDegrees);

} // namespace Tovin::MotionGraph
