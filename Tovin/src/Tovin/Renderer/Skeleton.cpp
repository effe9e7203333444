/*
 * Stores a bone hierarchy as parallel lists indexed by bone and derives model-space data from
 * them. AddBone only appends to the source lists, so CalculateBoneMatrices has to run after the
 * last bone and before derived data is read; SetBones runs it itself. Parents standing ahead of
 * their children let one forward pass compose the whole tree. Validate reports lists that break
 * this order but changes nothing.
 */
#include "Tovin/Renderer/Skeleton.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtx/quaternion.hpp>

#include "Tovin/Renderer/Pose.h"
#include "Tovin/Renderer/Retargeting.h"

namespace Tovin {

namespace {

uint64_t NextSkeletonID()
{
    // Relaxed order is enough: the ids only have to differ, and no other data is published through
    // the counter.
    static std::atomic<uint64_t> s_Next{1};
    return s_Next.fetch_add(1, std::memory_order_relaxed);
}

template <typename T>
T At(const std::vector<T>& values, uint32_t index, const T& fallback)
{
    return index < values.size() ? values[index] : fallback;
}

} // namespace

Skeleton::Skeleton(uint32_t boneCountHint) : m_ID(NextSkeletonID())
{
    m_BoneNames.reserve(boneCountHint);
    m_ParentBoneIndices.reserve(boneCountHint);
    m_BoneTranslations.reserve(boneCountHint);
    m_BoneRotations.reserve(boneCountHint);
    m_BoneScales.reserve(boneCountHint);
    m_BoneLengths.reserve(boneCountHint);
}

// The derived lists are copied along with the source lists, so the copy needs no
// CalculateBoneMatrices call of its own.
Skeleton::Skeleton(const Skeleton& other)
    : m_ID(NextSkeletonID()), m_UpAxisRotation(other.m_UpAxisRotation), m_BoneNames(other.m_BoneNames),
      m_ParentBoneIndices(other.m_ParentBoneIndices), m_BoneTranslations(other.m_BoneTranslations),
      m_BoneRotations(other.m_BoneRotations), m_BoneScales(other.m_BoneScales),
      m_BindPoseTransforms(other.m_BindPoseTransforms), m_InverseBindPoseTransforms(other.m_InverseBindPoseTransforms),
      m_BoneLengths(other.m_BoneLengths)
{
}

Skeleton::~Skeleton() { Retargeting::ForgetSkeleton(m_ID); }

uint32_t Skeleton::AddBone(std::string name, uint32_t parentIndex, const BoneTransform& bindLocal)
{
    const uint32_t index = GetBoneCount();
    m_BoneNames.push_back(std::move(name));
    m_ParentBoneIndices.push_back(parentIndex);
    m_BoneTranslations.push_back(bindLocal.Translation);
    m_BoneRotations.push_back(bindLocal.Rotation);
    m_BoneScales.push_back(bindLocal.Scale);
    return index;
}

void Skeleton::SetBones(std::vector<std::string>&& names, std::vector<uint32_t>&& parentIndices,
                        std::vector<glm::vec3>&& translations, std::vector<glm::quat>&& rotations,
                        std::vector<float>&& scales)
{
    m_BoneNames = std::move(names);
    m_ParentBoneIndices = std::move(parentIndices);
    m_BoneTranslations = std::move(translations);
    m_BoneRotations = std::move(rotations);
    m_BoneScales = std::move(scales);
    CalculateBoneMatrices();
}

BoneTransform Skeleton::GetBoneTransform(uint32_t bone) const
{
    return {m_BoneTranslations[bone], m_BoneScales[bone], m_BoneRotations[bone]};
}

// The parent when it exists and comes before the bone; NullIndex otherwise.
uint32_t Skeleton::ValidParent(uint32_t bone) const
{
    // NullIndex is the largest uint32_t, so the one comparison turns away a missing parent as well
    // as a late one: bone 3 with parent 5 or NullIndex gives NullIndex, with parent 1 gives 1.
    const uint32_t parent = At(m_ParentBoneIndices, bone, NullIndex);
    return parent < bone ? parent : NullIndex;
}

void Skeleton::CalculateBoneMatrices()
{
    const uint32_t count = GetBoneCount();
    m_BindPoseTransforms.resize(count);
    m_InverseBindPoseTransforms.resize(count);
    m_BoneLengths.resize(count, 0.0f);
    // Lists shorter than the names (a damaged skeleton, which Validate reports) read as the identity.
    auto local = [&](uint32_t bone) {
        return BoneTransform{At(m_BoneTranslations, bone, glm::vec3(0.0f)), At(m_BoneScales, bone, 1.0f),
                             At(m_BoneRotations, bone, glm::quat(1.0f, 0.0f, 0.0f, 0.0f))};
    };
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t parent = ValidParent(i);
        // ValidParent only returns lower indices, so the parent's model-space transform is already
        // final when it is read here.
        m_BindPoseTransforms[i] = parent == NullIndex ? local(i) : m_BindPoseTransforms[parent] * local(i);
        m_InverseBindPoseTransforms[i] = m_BindPoseTransforms[i].Inverse();
    }
    // This needs a second pass, because a bone's length looks ahead to its first child's bind
    // position. A leaf takes half its parent's length, already set since the parent comes earlier:
    // a root 0.4 from its leaf child gets 0.4 and the child 0.2, while a lone root gets 0.25. Each
    // turn scans the whole parent list, so the cost grows with the square of the bone count.
    for (uint32_t i = 0; i < count; i++) {
        const std::vector<uint32_t> children = GetChildBoneIndices(i);
        const uint32_t parent = ValidParent(i);
        if (!children.empty())
            m_BoneLengths[i] = glm::distance(m_BindPoseTransforms[i].Translation,
                                             m_BindPoseTransforms[children.front()].Translation);
        else
            m_BoneLengths[i] = parent == NullIndex ? 0.25f : 0.5f * m_BoneLengths[parent];
    }

    // The first bone away from the origin names the dominant axis; a NaN component counts as away.
    for (uint32_t i = 0; i < count; i++) {
        const glm::vec3 p = m_BindPoseTransforms[i].Translation;
        if (!(p.x != 0.0f || p.y != 0.0f || p.z != 0.0f))
            continue;
        const glm::vec3 a = glm::abs(p);
        glm::vec3 axis(0.0f);
        // Keeps the sign of the largest component, with ties going to x, then y: (0.1, 0.9, -0.2)
        // gives +Y and no rotation, (0, 0, -2) gives -Z. When every bone sits at the origin this
        // is never reached and the rotation keeps its earlier value.
        if (a.x >= a.y && a.x >= a.z)
            axis.x = p.x;
        else if (a.x <= a.y && a.y >= a.z)
            axis.y = p.y;
        else
            axis.z = p.z;
        m_UpAxisRotation = glm::rotation(glm::normalize(axis), glm::vec3(0.0f, 1.0f, 0.0f));
        break;
    }
}

std::string Skeleton::Validate() const
{
    const size_t count = m_BoneNames.size();
    // Comes first because the loop below indexes the parent list by bone.
    if (m_ParentBoneIndices.size() != count || m_BoneTranslations.size() != count || m_BoneRotations.size() != count ||
        m_BoneScales.size() != count)
        return fmt::format("the bone lists differ in length ({} names, {} parents, {} translations, {} rotations, "
                           "{} scales)", count, m_ParentBoneIndices.size(), m_BoneTranslations.size(),
                           m_BoneRotations.size(), m_BoneScales.size());
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t parent = m_ParentBoneIndices[i];
        if (i == 0 && parent != NullIndex)
            return fmt::format("bone 0 '{}' is the root but has parent {}", m_BoneNames[0], parent);
        // Has to precede the order test: NullIndex is also >= i, so a second root would otherwise
        // be reported as a parent that comes too late.
        if (i > 0 && parent == NullIndex)
            return fmt::format("bone {} '{}' is a second root", i, m_BoneNames[i]);
        if (i > 0 && parent >= i)
            return fmt::format("bone {} '{}' has parent {}, which does not come before it", i, m_BoneNames[i], parent);
    }
    return {};
}

uint32_t Skeleton::GetBoneIndex(std::string_view name) const
{
    for (uint32_t i = 0; i < GetBoneCount(); i++)
        if (m_BoneNames[i] == name)
            return i;
    return NullIndex;
}

// Compares the stored parents as they are, so passing NullIndex lists the roots.
std::vector<uint32_t> Skeleton::GetChildBoneIndices(uint32_t bone) const
{
    std::vector<uint32_t> children;
    for (uint32_t i = 0; i < m_ParentBoneIndices.size(); i++)
        if (m_ParentBoneIndices[i] == bone)
            children.push_back(i);
    return children;
}

void Skeleton::FillBindPose(Pose& pose, const Skeleton& skeleton)
{
    BoneTransform* slots = pose.GetBoneTransforms();
    // NumBones counts slot 0, so a pose with NumBones 5 takes at most 4 bones. The test for 0
    // keeps the unsigned subtraction from wrapping to a huge count.
    const uint32_t count = std::min(skeleton.GetBoneCount(), pose.NumBones > 0 ? pose.NumBones - 1 : 0);
    for (uint32_t i = 0; i < count; i++)
        slots[i + 1] = skeleton.GetBoneTransform(i);
}

} // namespace Tovin
