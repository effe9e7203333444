#pragma once

#include "Tovin/AnimationGraph/Nodes/ClipSampler.h"
#include "Tovin/AnimationGraph/Nodes/NodeBase.h"
#include "Tovin/AnimationGraph/Nodes/Playback.h"

namespace Tovin::AnimationGraph {

// Plays an animation clip over time: normalised time advanced by the timestep times the node's and the
// asset's speed over the clip's length, wrapped with one "Loop" per wrap or stopped at an end with one
// "Finish"; an offset change shifts the playback once by that much of the clip. The pose carries the root
// motion of the frame and, as AnimationDuration, the clip's length at that speed.
class AnimationPlayer : public NodeProcessor, public PlaybackClock {
public:
    AnimationPlayer(UUID id, uint32_t boneCount);
    ~AnimationPlayer() override;
    void Init(const Skeleton* skeleton) override;
    float Process(float timestep) override;
    void SetAnimationTime(float time) override;

    const int64_t* in_Animation = &s_NoAnimation;
    const float* in_PlaybackSpeed = &s_One;
    const float* in_Offset = &s_Zero;
    const uint8_t* in_Loop = &s_True;
    OutputEvent out_OnFinish;
    OutputEvent out_OnLoop;
    Pose::Owned out_Pose;
    ClipSampler Sampler; // then the clock: Time, PreviousTime, PreviousOffset, Finished

private:
    static constexpr int64_t s_NoAnimation = 0;
    static constexpr float s_One = 1.0f;
    static constexpr float s_Zero = 0.0f;
    static constexpr uint8_t s_True = 1;
};

// Shows an animation clip at a ratio of its length, clamped to [0, 1]; the timestep is not used and no root
// motion is reported.
class SampleAnimation : public NodeProcessor {
public:
    SampleAnimation(UUID id, uint32_t boneCount);
    ~SampleAnimation() override;
    void Init(const Skeleton* skeleton) override;
    float Process(float timestep) override;

    const int64_t* in_Animation = &s_NoAnimation;
    const float* in_Ratio = &s_Zero;
    Pose::Owned out_Pose;
    ClipSampler Sampler;

private:
    static constexpr int64_t s_NoAnimation = 0;
    static constexpr float s_Zero = 0.0f;
};

} // namespace Tovin::AnimationGraph
