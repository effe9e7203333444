#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Tovin/Math/BoneTransform.h"

namespace Tovin {

class Skeleton;

// A pose of a skeleton: a header, then NumBones local bone transforms stored right after it. Slot 0 holds
// the clip's root-motion track and slot i + 1 bone i, so NumBones is the skeleton's bone count + 1. A start
// slot s names the whole pose (0) or bone s - 1 and its descendants.
//
// The operations are pure: A and B are read, Out written over the smallest NumBones of the three (slots past
// it are left alone); none changes Out's AnimationDuration, AnimationTime or NumBones, and only the
// root-motion ones touch RootMotion. Weights are used as given (callers keep them in [0, 1]). Any thread, as
// long as no other thread writes the same poses.
struct Pose {
    BoneTransform RootMotion; // the root displacement reported for this frame
    float AnimationDuration = 0.0f; // seconds
    float AnimationTime = 0.0f;     // play position, seconds
    uint32_t NumBones = 0;          // slots that follow

    struct Deleter {
        void operator()(Pose* pose) const;
    };
    using Owned = std::unique_ptr<Pose, Deleter>;

    // A pose of `numBones` identity slots, header and slots in one allocation.
    static Owned Create(uint32_t numBones);
    static size_t SizeFor(uint32_t numBones) { return sizeof(Pose) + size_t(numBones) * sizeof(BoneTransform); }

    BoneTransform* GetBoneTransforms() { return reinterpret_cast<BoneTransform*>(this + 1); }
    const BoneTransform* GetBoneTransforms() const { return reinterpret_cast<const BoneTransform*>(this + 1); }

    // Bone b relative to the skeleton root (slot 0 is no part of the chain).
    static BoneTransform GetBoneModelTransform(uint32_t bone, const Pose& pose, const Skeleton& skeleton);
    // The same for every bone, indexed by bone: NumBones - 1 entries.
    static std::vector<BoneTransform> GetModelSpaceTransforms(const Pose& pose, const Skeleton& skeleton);

    // Slot 0 by the root rule (direction and length blended apart), the other slots by lerp and slerp.
    static void Blend(const Pose& a, const Pose& b, float w, Pose& out);
    // Start slot 0: Blend. Otherwise the start bone's subtree is blended and every other slot copied from A.
    static void BlendFromBone(const Pose& a, const Pose& b, float w, const Skeleton& skeleton, uint32_t startSlot,
                              Pose& out);
    static void BlendRootMotion(const Pose& a, const Pose& b, float w, Pose& out);
    // B's difference from the bind pose, weighted by w, added onto A (the start slot as in BlendFromBone).
    static void AdditiveBlendFromBone(const Pose& a, const Pose& b, float w, const Skeleton& skeleton,
                                      uint32_t startSlot, Pose& out);
    static void AdditiveBlendRootMotion(const Pose& a, const Pose& b, float w, Pose& out);
};
static_assert(sizeof(Pose) % alignof(BoneTransform) == 0);

} // namespace Tovin
