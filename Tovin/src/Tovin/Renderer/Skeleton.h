#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Math/BoneTransform.h"

namespace Tovin {

struct Pose;

// The bone hierarchy of a rigged model: names, parents and the bind pose of every bone as a local
// transform, plus what CalculateBoneMatrices derives from them. Bone 0 is the only root; every other bone's
// parent comes before it, in depth-first pre-order, so a bone's descendants follow it as one run. Built on
// one thread, then only read (reads from any thread). Owned by its mesh source; clips, bone maps and graph
// instances hold plain pointers to it while the source lives.
class Skeleton {
public:
    static constexpr uint32_t NullIndex = 0xFFFFFFFF;

    // Room for the hinted number of bones; no bones yet, UpAxisRotation the identity.
    explicit Skeleton(uint32_t boneCountHint = 0);
    // A copy is a skeleton of its own, with its own id.
    Skeleton(const Skeleton& other);
    Skeleton& operator=(const Skeleton&) = delete;
    // Drops the retargeting bone maps made for this skeleton.
    ~Skeleton();

    // Appends a bone and returns its index; derived data is recomputed only by CalculateBoneMatrices.
    uint32_t AddBone(std::string name, uint32_t parentIndex, const BoneTransform& bindLocal);
    // Takes the vectors over (they are left empty), then recomputes the derived data.
    void SetBones(std::vector<std::string>&& names, std::vector<uint32_t>&& parentIndices,
                  std::vector<glm::vec3>&& translations, std::vector<glm::quat>&& rotations, std::vector<float>&& scales);
    // Model-space bind transforms and their inverses, bone lengths and the up-axis rotation. A bone whose
    // parent is missing or does not come before it is placed as if its parent were the identity.
    void CalculateBoneMatrices();
    // Empty when the invariants hold; otherwise what is wrong, naming the first bad bone.
    std::string Validate() const;

    // Unique in the process and never reused: the retargeting cache keys its bone maps by it.
    uint64_t GetID() const { return m_ID; }
    uint32_t GetBoneCount() const { return uint32_t(m_BoneNames.size()); }
    // The first bone named exactly so (case-sensitive), or NullIndex.
    uint32_t GetBoneIndex(std::string_view name) const;
    // The accessors below take indices below the bone count and do not check them.
    uint32_t GetParentBoneIndex(uint32_t bone) const { return m_ParentBoneIndices[bone]; }
    BoneTransform GetBoneTransform(uint32_t bone) const;
    const BoneTransform& GetBindPoseTransform(uint32_t bone) const { return m_BindPoseTransforms[bone]; }
    const BoneTransform& GetInverseBindPoseTransform(uint32_t bone) const { return m_InverseBindPoseTransforms[bone]; }
    float GetBoneLength(uint32_t bone) const { return m_BoneLengths[bone]; }
    // Every bone whose parent is the given one, ascending.
    std::vector<uint32_t> GetChildBoneIndices(uint32_t bone) const;

    const glm::quat& GetUpAxisRotation() const { return m_UpAxisRotation; }
    const std::vector<std::string>& GetBoneNames() const { return m_BoneNames; }
    const std::vector<uint32_t>& GetParentBoneIndices() const { return m_ParentBoneIndices; }
    const std::vector<glm::vec3>& GetBoneTranslations() const { return m_BoneTranslations; }
    const std::vector<glm::quat>& GetBoneRotations() const { return m_BoneRotations; }
    const std::vector<float>& GetBoneScales() const { return m_BoneScales; }
    const std::vector<float>& GetBoneLengths() const { return m_BoneLengths; }

    // Writes bone i's bind local transform into slot i + 1 of the pose, for as many bones as it has slots;
    // slot 0 and the header stay as they are.
    static void FillBindPose(Pose& pose, const Skeleton& skeleton);

private:
    uint32_t ValidParent(uint32_t bone) const;

    uint64_t m_ID;
    glm::quat m_UpAxisRotation = {1.0f, 0.0f, 0.0f, 0.0f}; // carries the dominant bind axis onto +Y
    std::vector<std::string> m_BoneNames;
    std::vector<uint32_t> m_ParentBoneIndices; // NullIndex for the root
    std::vector<glm::vec3> m_BoneTranslations; // bind local
    std::vector<glm::quat> m_BoneRotations;    // bind local
    std::vector<float> m_BoneScales;           // bind local, uniform
    std::vector<BoneTransform> m_BindPoseTransforms;        // derived: model space
    std::vector<BoneTransform> m_InverseBindPoseTransforms; // derived
    std::vector<float> m_BoneLengths;                       // derived: for limb IK
};

} // namespace Tovin
