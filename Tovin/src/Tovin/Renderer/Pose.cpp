/*
 * Blends skeleton poses slot by slot and turns local bone transforms into skeleton-space ones. The
 * public blends choose a rule for the root slot and one for the bone slots, then hand them to a
 * helper that walks either the whole pose or one bone's subtree. Both walks, and the model-space
 * functions, rely on parents being stored before their children. A pose and its slots share one
 * allocation, so creation and deletion are paired here.
 */
#include "Tovin/Renderer/Pose.h"

#include <algorithm>
#include <new>
#include <vector>

#include "Tovin/Math/Math.h"
#include "Tovin/Renderer/Skeleton.h"

namespace Tovin {

namespace {

constexpr glm::quat Identity = {1.0f, 0.0f, 0.0f, 0.0f};

// The smallest count bounds each walk, so poses of 60, 50 and 55 slots are blended over 50 and the
// rest of the output is left as it was.
uint32_t SlotCount(const Pose& a, const Pose& b, const Pose& out)
{
    return std::min({a.NumBones, b.NumBones, out.NumBones});
}

// Direction and length apart, so a root moving at constant speed keeps its speed through a blend.
BoneTransform BlendRoot(const BoneTransform& a, const BoneTransform& b, float w)
{
    // Mixing the vectors alone would shorten the step when directions differ: (2,0,0) and (0,2,0)
    // at w 0.5 mix to (1,1,0), length 1.41, while this keeps length 2.
    const float length = (1.0f - w) * glm::length(a.Translation) + w * glm::length(b.Translation);
    const glm::vec3 direction = Math::NormalizeSafe(glm::mix(a.Translation, b.Translation, w));
    return {direction * length, glm::mix(a.Scale, b.Scale, w), glm::slerp(a.Rotation, b.Rotation, w)};
}

BoneTransform BlendBone(const BoneTransform& a, const BoneTransform& b, float w)
{
    return {glm::mix(a.Translation, b.Translation, w), glm::mix(a.Scale, b.Scale, w),
            glm::slerp(a.Rotation, b.Rotation, w)};
}

// The root of B already is a displacement, so no bind pose is subtracted. Scale is neutral at 1: a
// B scale of 1.2 at w 0.5 adds 0.1.
BoneTransform AddRoot(const BoneTransform& a, const BoneTransform& b, float w)
{
    return {a.Translation + w * b.Translation, a.Scale + w * (b.Scale - 1.0f),
            a.Rotation * glm::slerp(Identity, b.Rotation, w)};
}

BoneTransform AddBone(const BoneTransform& a, const BoneTransform& b, float w, const BoneTransform& bind)
{
    // At w 0 the slerp yields the bind rotation, which its conjugate cancels, leaving A's
    // rotation. The conjugate is the inverse only for unit quaternions, so the bind rotation must
    // be normalized.
    return {a.Translation + w * (b.Translation - bind.Translation), a.Scale + w * (b.Scale - bind.Scale),
            a.Rotation * glm::conjugate(bind.Rotation) * glm::slerp(bind.Rotation, b.Rotation, w)};
}

// The parent slot of a slot: the parent bone + 1, with "no parent" (and a slot past the skeleton) giving 0.
uint32_t ParentSlot(const Skeleton& skeleton, uint32_t slot)
{
    // For slot 0 the unsigned subtraction wraps to the largest value, fails the bound test and
    // gives 0.
    return slot - 1 < skeleton.GetBoneCount() ? skeleton.GetParentBoneIndex(slot - 1) + 1 : 0;
}

// Slot 0 by the root rule, every other slot by the bone rule.
template <typename RootSlot, typename BoneSlot>
void BlendWhole(const Pose& a, const Pose& b, Pose& out, RootSlot root, BoneSlot bone)
{
    const uint32_t n = SlotCount(a, b, out);
    const BoneTransform* sa = a.GetBoneTransforms();
    const BoneTransform* sb = b.GetBoneTransforms();
    BoneTransform* so = out.GetBoneTransforms();
    if (n >= 1)
        so[0] = root(sa[0], sb[0]);
    // Slot k is computed from slot k of the inputs alone, so the output may be the same pose as A
    // or B.
    for (uint32_t k = 1; k < n; k++)
        so[k] = bone(sa[k], sb[k], k);
}

// Slots before the start and after its subtree are copied from A; the subtree is handed to `blend`. Bones
// are in pre-order, so the subtree ends at the first later slot whose parent slot is not below the start's.
template <typename BlendSlot>
void BlendSubtree(const Pose& a, const Pose& b, const Skeleton& skeleton, uint32_t start, Pose& out, BlendSlot blend)
{
    const uint32_t n = SlotCount(a, b, out);
    const BoneTransform* sa = a.GetBoneTransforms();
    const BoneTransform* sb = b.GetBoneTransforms();
    BoneTransform* so = out.GetBoneTransforms();
    uint32_t k = 0;
    for (; k < std::min(start, n); k++)
        so[k] = sa[k];
    // With bone parents none, 0, 1, 0, slots 1 to 4 have parent slots 0, 1, 2, 1. Starting at slot
    // 2 the limit is 1: slot 3 (parent 2) is blended, slot 4 (parent 1) ends the subtree.
    const uint32_t startParent = start < n ? ParentSlot(skeleton, start) : 0;
    for (; k < n; k++) {
        // The start slot is exempt because its own parent slot equals the limit and would end the
        // walk at once.
        if (k != start && ParentSlot(skeleton, k) <= startParent)
            break;
        so[k] = blend(sa[k], sb[k], k);
    }
    for (; k < n; k++)
        so[k] = sa[k];
}

} // namespace

// Mirrors Create, which places the header in raw memory. No destructor runs for the slots, so
// BoneTransform must not come to own resources.
void Pose::Deleter::operator()(Pose* pose) const
{
    pose->~Pose();
    ::operator delete(pose);
}

Pose::Owned Pose::Create(uint32_t numBones)
{
    void* memory = ::operator new(SizeFor(numBones));
    Pose* pose = new (memory) Pose();
    pose->NumBones = numBones;
    BoneTransform* slots = reinterpret_cast<BoneTransform*>(pose + 1);
    for (uint32_t i = 0; i < numBones; i++)
        new (slots + i) BoneTransform();
    return Owned(pose);
}

// Multiplies ancestors on from the left: for the chain 0, 1, 4 the result is slots[1] * slots[2] *
// slots[5]. The bone must have a slot, so bone + 1 must be below NumBones.
BoneTransform Pose::GetBoneModelTransform(uint32_t bone, const Pose& pose, const Skeleton& skeleton)
{
    const BoneTransform* slots = pose.GetBoneTransforms();
    BoneTransform result = slots[bone + 1];
    // Parents come before their children; a parent that does not ends the chain.
    for (uint32_t child = bone, parent = skeleton.GetParentBoneIndex(bone); parent < child;
         child = parent, parent = skeleton.GetParentBoneIndex(parent))
        result = slots[parent + 1] * result;
    return result;
}

std::vector<BoneTransform> Pose::GetModelSpaceTransforms(const Pose& pose, const Skeleton& skeleton)
{
    // Also keeps NumBones - 1 from wrapping for a pose without slots.
    if (pose.NumBones < 2)
        return {};
    const BoneTransform* slots = pose.GetBoneTransforms();
    std::vector<BoneTransform> result(pose.NumBones - 1);
    result[0] = slots[1];
    for (uint32_t i = 1; i + 1 < pose.NumBones; i++) {
        const uint32_t parent = i < skeleton.GetBoneCount() ? skeleton.GetParentBoneIndex(i) : Skeleton::NullIndex;
        // The parent's entry is already in skeleton space, so one multiplication per bone is
        // enough. A bone without an earlier parent is taken as a root.
        result[i] = parent < i ? result[parent] * slots[i + 1] : slots[i + 1];
    }
    return result;
}

void Pose::Blend(const Pose& a, const Pose& b, float w, Pose& out)
{
    BlendWhole(a, b, out, [w](const BoneTransform& x, const BoneTransform& y) { return BlendRoot(x, y, w); },
               [w](const BoneTransform& x, const BoneTransform& y, uint32_t) { return BlendBone(x, y, w); });
}

void Pose::BlendFromBone(const Pose& a, const Pose& b, float w, const Skeleton& skeleton, uint32_t startSlot, Pose& out)
{
    // Start slots 0 and 1 differ: 0 also blends the root-motion track, while 1 begins at bone 0
    // and copies slot 0 from A.
    if (startSlot == 0) {
        Blend(a, b, w, out);
        return;
    }
    BlendSubtree(a, b, skeleton, startSlot, out,
                 [w](const BoneTransform& x, const BoneTransform& y, uint32_t) { return BlendBone(x, y, w); });
}

void Pose::BlendRootMotion(const Pose& a, const Pose& b, float w, Pose& out)
{
    out.RootMotion = BlendRoot(a.RootMotion, b.RootMotion, w);
}

void Pose::AdditiveBlendFromBone(const Pose& a, const Pose& b, float w, const Skeleton& skeleton, uint32_t startSlot,
                                 Pose& out)
{
    // Both walks call this with slots from 1 up only, so slot - 1 never wraps.
    auto addBone = [&](const BoneTransform& x, const BoneTransform& y, uint32_t slot) {
        return AddBone(x, y, w, skeleton.GetBoneTransform(slot - 1));
    };
    if (startSlot != 0)
        BlendSubtree(a, b, skeleton, startSlot, out, addBone);
    else
        BlendWhole(a, b, out, [w](const BoneTransform& x, const BoneTransform& y) { return AddRoot(x, y, w); }, addBone);
}

void Pose::AdditiveBlendRootMotion(const Pose& a, const Pose& b, float w, Pose& out)
{
    out.RootMotion = AddRoot(a.RootMotion, b.RootMotion, w);
}

} // namespace Tovin
