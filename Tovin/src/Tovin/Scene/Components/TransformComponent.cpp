/*
 * Builds an entity's local matrix and keeps its quaternion and Euler angles in step when the
 * rotation is set.
 */
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Scene/Components/CoreComponents.h"
#include "Tovin/Scene/Components/EulerAngles.h"

namespace Tovin {

glm::mat4 TransformComponent::GetTransform() const
{
    // Applied to a point from right to left: scale, then rotate, then move.
    return glm::translate(glm::mat4(1.0f), Translation) * glm::mat4_cast(Rotation) * glm::scale(glm::mat4(1.0f), Scale);
}

void TransformComponent::SetRotation(const glm::quat& rotation)
{
    const float length = std::sqrt(glm::dot(rotation, rotation));
    Rotation = length > 0.0f ? rotation / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // The old angles are the reference, so a continuous turn does not jump between equivalent
    // triples.
    RotationEuler = EulerAngles::NearestTo(EulerAngles::FromQuaternion(Rotation), RotationEuler);
}

} // namespace Tovin
