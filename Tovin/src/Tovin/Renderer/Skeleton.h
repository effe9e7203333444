#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace Tovin {

// Bind-pose local transform of one bone.
struct BoneTransform {
    glm::vec3 Translation = {0.0f, 0.0f, 0.0f};
    glm::quat Rotation = {1.0f, 0.0f, 0.0f, 0.0f};
    float Scale = 1.0f; // uniform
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
