/*
 * Reads an animation clip into a node's pose. SetClip resolves a handle, prepares the
 * decompression context and decides whether tracks go straight into DirectTarget or first into a
 * source pose for retargeting. Sample then seeks and decompresses along the chosen route. A
 * playing node copies root slot 0 before it samples and hands that copy to WriteRootMotion
 * afterwards, because sampling overwrites the slot.
 */
#include "Tovin/AnimationGraph/Nodes/ClipSampler.h"

#include <algorithm>
#include <span>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/Renderer/Animation.h"
#include "Tovin/Renderer/AnimationAsset.h"
#include "Tovin/Renderer/Skeleton.h"

namespace Tovin::AnimationGraph {

namespace {

std::span<BoneTransform> Slots(Pose& pose) { return {pose.GetBoneTransforms(), pose.NumBones}; }

} // namespace

Pose::Owned CreateNodePose(uint32_t boneCount) { return Pose::Create(boneCount + 1); }

GraphValue::ValueView PoseView(Pose& pose) { return GraphValue::ValueView(PoseValueType(), &pose, nullptr); }

void CopyPose(const Pose& from, Pose& to)
{
    to.RootMotion = from.RootMotion;
    to.AnimationDuration = from.AnimationDuration;
    to.AnimationTime = from.AnimationTime;
    // Poses of different sizes may be copied; slots of the target past the shorter count keep
    // their old transforms.
    const uint32_t slots = std::min(from.NumBones, to.NumBones);
    std::copy_n(from.GetBoneTransforms(), slots, to.GetBoneTransforms());
}

void PoseTrackWriter::Write(uint32_t track, const glm::quat& rotation, const glm::vec3& translation, const glm::vec3& scale)
{
    // The clip cache refuses clips whose track count differs from their skeleton; this keeps any other
    // buffer inside the pose.
    if (track >= Target->NumBones)
        return;
    BoneTransform& slot = Target->GetBoneTransforms()[track];
    slot.Translation = translation;
    // A slot holds one scale for all axes, so only the x component of the track is kept.
    slot.Scale = scale.x;
    slot.Rotation = rotation;
}

void ClipSampler::SetClip(AssetHandle handle, float normalisedTime, Change change)
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    if (asset && asset->GetAssetType() == AssetType::Animation) {
        const Ref<AnimationAsset> animation = asset.As<AnimationAsset>();
        Clip = animation->GetAnimation();
        SpeedFactor = animation->GetPlaybackSpeed();
    } else {
        SpeedFactor = 1.0f;
    }
    if (Clip) {
        if (Skeleton)
            Tovin::Skeleton::FillBindPose(*DirectTarget, *Skeleton);
        Context.Initialize(Clip->GetCompressedTracks());
        EndRootTranslation = Clip->GetRootTranslationEnd();
        EndRootRotation = Clip->GetRootRotationEnd();
        if (change.WriteDuration)
            DirectTarget->AnimationDuration = Clip->GetDuration();
        // Seek takes seconds: a normalised time of 0.25 in a 2 second clip seeks to 0.5.
        if (change.Decompress)
            Context.Seek(normalisedTime * Clip->GetDuration());
        // Retargeting needs two known and different skeletons, compared by address. Otherwise the
        // source pose and bone map of an earlier clip are dropped, so Decompress writes directly
        // again.
        const Tovin::Skeleton* source = Clip->GetSkeleton();
        if (!source || !Skeleton || source == Skeleton) {
            SourceTarget = nullptr;
            SourcePose.reset();
            BoneMap.reset();
        } else {
            BoneMap = Retargeting::GetBoneMap(source, Skeleton);
            SourcePose = CreateNodePose(source->GetBoneCount());
            Tovin::Skeleton::FillBindPose(*SourcePose, *source);
            SourceTarget = SourcePose.get();
        }
        // This has to follow the choice of target above, since Decompress routes the tracks by
        // SourceTarget.
        if (change.Decompress)
            Decompress();
    }
    // Recorded even when no animation was found, so callers that compare handles do not look up
    // the same failing one every frame.
    LastAnimation = handle;
}

void ClipSampler::Decompress()
{
    if (!Context.IsInitialized())
        return;
    m_Writer.Target = SourceTarget ? SourceTarget : DirectTarget;
    Context.DecompressTracks(m_Writer);
    if (SourceTarget && BoneMap)
        Retargeting::RetargetPose(Slots(*SourceTarget), Slots(*DirectTarget), *Clip->GetSkeleton(), *Skeleton, *BoneMap);
}

void ClipSampler::Sample(float seconds)
{
    if (!Context.IsInitialized())
        return;
    Context.Seek(seconds);
    Decompress();
}

float ClipSampler::GetDuration() const { return Clip ? Clip->GetDuration() : 0.0f; }

void WriteRootMotion(Pose& pose, const BoneTransform& before, float rate, float time, float previousTime,
                     const ClipSampler& sampler)
{
    const BoneTransform& now = pose.GetBoneTransforms()[0];
    const glm::quat inverse = glm::conjugate(before.Rotation);
    BoneTransform& motion = pose.RootMotion;
    const bool forwards = rate >= 0.0f;
    // Without a wrap the time moved in the direction of play, and the delta is simply the slot's
    // change since `before`.
    if ((forwards && time >= previousTime) || (!forwards && time <= previousTime)) {
        motion.Translation = now.Translation - before.Translation;
        motion.Rotation = inverse * now.Rotation;
    } else if (forwards) {
        // Past the end and on from the start, which is the identity.
        motion.Translation = (sampler.EndRootTranslation - before.Translation) + now.Translation;
        // With the root at 9 before, 10 at the clip's end and 1 now, the translation is (10 - 9) +
        // 1 = 2. The rotations chain the same two stretches.
        motion.Rotation = inverse * sampler.EndRootRotation * now.Rotation;
    } else {
        // The mirror case: from 1 back through the start to 9 in a clip ending at 10 gives (9 -
        // 10) - 1 = -2.
        motion.Translation = (now.Translation - sampler.EndRootTranslation) - before.Translation;
        motion.Rotation = inverse * glm::conjugate(sampler.EndRootRotation) * now.Rotation;
    }
    motion.Scale = 1.0f;
}

} // namespace Tovin::AnimationGraph
