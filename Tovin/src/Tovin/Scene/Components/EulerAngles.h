#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// Euler angles (x, then y, then z; radians) of stored rotations, in single precision.
namespace Tovin::EulerAngles {

constexpr float Pi = 3.1415927f;
constexpr float TwoPi = 6.2831855f;

// The decomposition of a unit quaternion, including the degenerate cases near the poles (where the
// x angle takes the whole rotation and the z angle is 0). The rotation is read as (x, y, z, w).
glm::vec3 FromQuaternion(const glm::quat& q);

// The angle in [-pi, pi) equal to v modulo 2 pi.
float Wrap(float v);

// Of the equivalent triples of e, the one nearest previous (by wrapped squared distance; the first
// found wins a tie), each angle wrapped.
glm::vec3 NearestTo(const glm::vec3& e, const glm::vec3& previous);

} // namespace Tovin::EulerAngles
