#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Tovin {

// Local transform of one bone relative to its parent bone: the bind pose, and the poses graphs produce.
struct BoneTransform {
    glm::vec3 Translation = {0.0f, 0.0f, 0.0f};
    float Scale = 1.0f; // uniform
    glm::quat Rotation = {1.0f, 0.0f, 0.0f, 0.0f};
};

// Bones in an order where every parent comes before its children.
struct Skeleton {
    std::vector<std::string> BoneNames;
    std::vector<int32_t> ParentIndices; // -1 for a root bone
    std::vector<BoneTransform> BindPose;

    uint32_t GetBoneCount() const { return uint32_t(BoneNames.size()); }
    int32_t GetParentBoneIndex(uint32_t bone) const { return ParentIndices[bone]; }
    const BoneTransform& GetBoneTransform(uint32_t bone) const { return BindPose[bone]; }
};

} // namespace Tovin
