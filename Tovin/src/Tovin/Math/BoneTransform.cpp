/*
 * Composes, inverts and applies transforms that scale first, then rotate, then translate.
 */
#include "Tovin/Math/BoneTransform.h"

namespace Tovin {

BoneTransform BoneTransform::operator*(const BoneTransform& local) const
{
    BoneTransform result;
    // The child's offset passes through the parent's scale and rotation: without rotation, scale 2
    // and translation (1, 0, 0) take a child at (3, 0, 0) to (7, 0, 0).
    result.Translation = Translation + Rotation * (Scale * local.Translation);
    result.Scale = Scale * local.Scale;
    result.Rotation = Rotation * local.Rotation;
    return result;
}

BoneTransform BoneTransform::Inverse() const
{
    BoneTransform result;
    // Scale must not be zero, as it is divided by.
    result.Scale = 1.0f / Scale;
    result.Rotation = glm::conjugate(Rotation) / glm::dot(Rotation, Rotation);
    // Undoes the steps in reverse, so it needs the inverse scale and rotation computed above.
    result.Translation = result.Rotation * (-Translation * result.Scale);
    return result;
}

glm::vec3 Transform::TransformPoint(const BoneTransform& transform, const glm::vec3& point)
{
    return transform.Translation + transform.Rotation * (transform.Scale * point);
}

glm::vec3 Transform::TransformVector(const BoneTransform& transform, const glm::vec3& vector)
{
    return transform.Rotation * (transform.Scale * vector);
}

} // namespace Tovin
