#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Tovin::Math {

// translate(translation) * rotate(rotation) * scale(scale).
glm::mat4 ComposeTransform(const glm::vec3& translation, const glm::quat& rotation, const glm::vec3& scale);

// The inverse of ComposeTransform for translate * rotate * positive-scale matrices. False, with the
// outputs untouched, when m[3][3] is about zero. Shear is not removed and reflections are not detected:
// the scales come out positive and a mirrored basis gives a rotation of the unmirrored one.
bool DecomposeTransform(const glm::mat4& transform, glm::vec3& translation, glm::quat& rotation, glm::vec3& scale);

// The vector over its length, or (0, 0, 0) when its squared length is at most 2^-23.
glm::vec3 NormalizeSafe(const glm::vec3& vector);

} // namespace Tovin::Math
