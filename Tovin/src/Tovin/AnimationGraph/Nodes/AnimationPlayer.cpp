/*
 * Two nodes that turn one clip into out_Pose: one runs a clock over it, the other shows it at a
 * given ratio. Constructors register the pins, Init binds them and forgets the loaded clip, and
 * Process loads a clip when the handle changes, then samples straight into out_Pose through the
 * sampler's DirectTarget. Times here are normalised, so they are multiplied by the clip's duration
 * before sampling.
 */
#include "Tovin/AnimationGraph/Nodes/AnimationPlayer.h"

#include <algorithm>
#include <cmath>

#include "Tovin/Renderer/Skeleton.h"

namespace Tovin::AnimationGraph {

namespace {
const Identifier LoopID("Loop");
const Identifier FinishID("Finish");
} // namespace

AnimationPlayer::AnimationPlayer(UUID id, uint32_t boneCount) : NodeProcessor(id), out_Pose(CreateNodePose(boneCount))
{
    Sampler.DirectTarget = out_Pose.get();
    RegisterInputStream(&in_Animation, "in_Animation");
    RegisterInputStream(&in_PlaybackSpeed, "in_PlaybackSpeed");
    RegisterInputStream(&in_Offset, "in_Offset");
    RegisterInputStream(&in_Loop, "in_Loop");
    RegisterOutputEvent(out_OnFinish, "out_OnFinish");
    RegisterOutputEvent(out_OnLoop, "out_OnLoop");
    RegisterOutputStream(PoseView(*out_Pose), "out_Pose");
}

AnimationPlayer::~AnimationPlayer() = default;

void AnimationPlayer::Init(const Skeleton* skeleton)
{
    BindScalarInputOr(*this, in_Animation, "in_Animation", &s_NoAnimation);
    BindScalarInputOr(*this, in_PlaybackSpeed, "in_PlaybackSpeed", &s_One);
    BindScalarInputOr(*this, in_Offset, "in_Offset", &s_Zero);
    BindScalarInputOr(*this, in_Loop, "in_Loop", &s_True);
    Sampler.LastAnimation = 0;
    // PreviousOffset starts at the offset too, so the first frame does not count it as a change
    // and shift playback a second time.
    Time = PreviousTime = PreviousOffset = FiniteOr(*in_Offset, 0.0f);
    Sampler.Clip = nullptr;
    Sampler.Skeleton = skeleton;
    Sampler.SpeedFactor = 1.0f;
    if (skeleton)
        Skeleton::FillBindPose(*out_Pose, *skeleton);
    // A zero step loads and samples the clip now, so out_Pose shows its starting frame before the
    // first real step.
    Process(0.0f);
}

float AnimationPlayer::Process(float timestep)
{
    const AssetHandle animation = AssetHandle(uint64_t(*in_Animation));
    if (animation != Sampler.LastAnimation) {
        Sampler.SetClip(animation, Time, {.WriteDuration = false, .Decompress = true});
        Time = PreviousTime = FiniteOr(*in_Offset, 0.0f);
        Finished = false;
    }
    float duration = 0.0f;
    const float rate = *in_PlaybackSpeed * Sampler.SpeedFactor;
    if (Sampler.Clip) {
        // The root must be kept before Sample overwrites out_Pose, as WriteRootMotion needs both
        // the old and the new one.
        const BoneTransform before = out_Pose->GetBoneTransforms()[0];
        duration = Sampler.GetDuration();
        StepPlayback(*this, *in_Offset, AdvanceNormalised(0.0f, rate * timestep, duration), ReadPin<bool>(in_Loop),
                     rate, PlaybackEvents<OutputEvent>{out_OnLoop, LoopID, out_OnFinish, FinishID});
        Sampler.Sample(Time * duration);
        WriteRootMotion(*out_Pose, before, rate, Time, PreviousTime, Sampler);
        // Moved on only after WriteRootMotion has used the old value.
        PreviousTime = Time;
    }
    out_Pose->AnimationTime = Time;
    // A clip of 3 s at rate -2 reports 1.5 s; near rate 0 the plain duration is reported, which
    // avoids dividing by almost nothing.
    out_Pose->AnimationDuration = std::abs(rate) > 0.0001f ? duration / std::abs(rate) : duration;
    return 0.0f;
}

void AnimationPlayer::SetAnimationTime(float time)
{
    Finished = false;
    Time = PreviousTime = time;
    // Sampled at once because the next Process takes its old root from out_Pose, which would
    // otherwise still be from before the jump.
    if (Sampler.Clip)
        Sampler.Sample(time * Sampler.GetDuration());
}

SampleAnimation::SampleAnimation(UUID id, uint32_t boneCount) : NodeProcessor(id), out_Pose(CreateNodePose(boneCount))
{
    Sampler.DirectTarget = out_Pose.get();
    RegisterInputStream(&in_Animation, "in_Animation");
    RegisterInputStream(&in_Ratio, "in_Ratio");
    RegisterOutputStream(PoseView(*out_Pose), "out_Pose");
}

SampleAnimation::~SampleAnimation() = default;

void SampleAnimation::Init(const Skeleton* skeleton)
{
    BindScalarInputOr(*this, in_Animation, "in_Animation", &s_NoAnimation);
    BindScalarInputOr(*this, in_Ratio, "in_Ratio", &s_Zero);
    Sampler.LastAnimation = 0;
    Sampler.Clip = nullptr;
    Sampler.Skeleton = skeleton;
    if (skeleton)
        Skeleton::FillBindPose(*out_Pose, *skeleton);
    Process(0.0f);
}

float SampleAnimation::Process(float)
{
    const AssetHandle animation = AssetHandle(uint64_t(*in_Animation));
    if (animation != Sampler.LastAnimation)
        Sampler.SetClip(animation, 0.0f, {.WriteDuration = true, .Decompress = false});
    const float ratio = std::clamp(*in_Ratio, 0.0f, 1.0f);
    // Relies on SetClip having written AnimationDuration, hence WriteDuration above. A ratio of
    // 1.7 is clamped to 1 and shows the clip's end.
    if (Sampler.Clip)
        Sampler.Sample(ratio * out_Pose->AnimationDuration);
    out_Pose->AnimationTime = ratio;
    return 0.0f;
}

} // namespace Tovin::AnimationGraph
