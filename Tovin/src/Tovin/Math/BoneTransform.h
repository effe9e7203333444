#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Tovin {

// Local transform of one bone relative to its parent bone: the bind pose, and the poses graphs produce.
struct BoneTransform {
    glm::vec3 Translation = {0.0f, 0.0f, 0.0f};
    float Scale = 1.0f; // uniform
    glm::quat Rotation = {1.0f, 0.0f, 0.0f, 0.0f};

    // This transform as the parent of `local`. Rotations are not renormalised.
    BoneTransform operator*(const BoneTransform& local) const;
    // The full inverse: the rotation is divided by its squared norm, not only conjugated.
    BoneTransform Inverse() const;
};

namespace Transform {
    // X.Translation + X.Rotation * (X.Scale * point).
    glm::vec3 TransformPoint(const BoneTransform& transform, const glm::vec3& point);
    // X.Rotation * (X.Scale * vector).
    glm::vec3 TransformVector(const BoneTransform& transform, const glm::vec3& vector);
}

} // namespace Tovin
