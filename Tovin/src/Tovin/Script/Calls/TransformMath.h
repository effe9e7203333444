#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Script/InternalCallTypes.h"

// The transform arithmetic the transform and matrix calls share, in single precision.
namespace Tovin::InternalCalls::TransformMath {

// glm's Euler angles of the quaternion, in their principal ranges, each atan2 of two arguments within
// float epsilon of 0 taken as 0.
glm::vec3 PrincipalEulerAngles(const glm::quat& q);

// translate * rotate(the Euler angles) * scale of the record.
glm::mat4 ToMatrix(const TransformRecord& record);

// The matrix decomposed into translation, rotation and scale, the rotation as principal Euler angles;
// false, with record unchanged, for a matrix whose bottom-right element is 0.
bool ToRecord(const glm::mat4& matrix, TransformRecord& record);

} // namespace Tovin::InternalCalls::TransformMath
