#pragma once

#include "Tovin/AnimationGraph/Nodes/ClipSampler.h"
#include "Tovin/AnimationGraph/Nodes/NodeBase.h"
#include "Tovin/AnimationGraph/Nodes/Playback.h"
#include "Tovin/Core/Ref.h"

namespace Tovin::AnimationGraph {

class AnimationGraph;

// The inputs a layer over a base pose is shaped by: how much, whether added to or blended towards, and from
// which bone down (0 the whole pose, n the subtree of bone n - 1).
struct LayerInputs {
    const float* in_Weight = &s_One;
    const uint8_t* in_Additive = &s_False;
    const int32_t* in_BlendRootBone = &s_NoBone;
    const float* in_BlendInDuration = &s_Fade;
    const float* in_BlendOutDuration = &s_Fade;

    static constexpr float s_One = 1.0f;
    static constexpr uint8_t s_False = 0;
    static constexpr int32_t s_NoBone = -1;
    static constexpr float s_Fade = 0.1f;
};

// A nested graph's pose faded in over a base pose while a condition holds and out when it stops holding;
// the nested graph runs only while the condition holds, so it resumes where it stopped.
class ConditionalBlend : public NodeProcessor, public LayerInputs {
public:
    ConditionalBlend(UUID id, uint32_t boneCount);
    ~ConditionalBlend() override;
    void Init(const Tovin::Skeleton* skeleton) override;
    float Process(float timestep) override;

    const Pose* in_BasePose = nullptr;
    const uint8_t* in_Condition = &s_False;
    Pose::Owned out_Pose;
    Ref<AnimationGraph> Graph;
    const Tovin::Skeleton* Skeleton = nullptr;
    float BlendWeight = 0.0f;
};

// A nested graph played once from its start per "Trigger" (a trigger while it plays is dropped), faded in
// at its start and out before its end, over a base pose; "Finished" fires when its duration has passed. A
// nested graph of no duration plays on.
class OneShot : public NodeProcessor, public LayerInputs {
public:
    OneShot(UUID id, uint32_t boneCount);
    ~OneShot() override;
    void Init(const Tovin::Skeleton* skeleton) override;
    float Process(float timestep) override;

    const Pose* in_BasePose = nullptr;
    OutputEvent out_OnFinished;
    Pose::Owned out_Pose;
    Ref<AnimationGraph> Graph;
    const Tovin::Skeleton* Skeleton = nullptr;
    float Elapsed = 0.0f;
    bool TriggerRequested = false;
    bool Playing = false;
};

// Two poses blended by a weight, plainly or additively, from a bone down; one present pose passes alone.
class PoseBlend : public NodeProcessor {
public:
    PoseBlend(UUID id, uint32_t boneCount);
    ~PoseBlend() override;
    void Init(const Tovin::Skeleton* skeleton) override;
    float Process(float timestep) override;

    const Pose* in_PoseA = nullptr;
    const Pose* in_PoseB = nullptr;
    const float* in_Alpha = &s_Zero;
    const uint8_t* in_Additive = &s_False;
    const int32_t* in_Bone = &s_NoBone;
    Pose::Owned out_Pose;
    const Tovin::Skeleton* Skeleton = nullptr;

private:
    static constexpr float s_Zero = 0.0f;
    static constexpr uint8_t s_False = 0;
    static constexpr int32_t s_NoBone = -1;
};

// Two clips played like animation players and blended by where in_Value lies from RangeA (clip A) to RangeB
// (clip B). Synchronised, B follows A's normalised time and A runs at the blended rate over the blended
// length, so clips of different lengths stay in step.
class RangedBlend : public NodeProcessor {
public:
    RangedBlend(UUID id, uint32_t boneCount);
    ~RangedBlend() override;
    void Init(const Tovin::Skeleton* skeleton) override;
    float Process(float timestep) override;
    void SetAnimationTime(float time) override;

    // The mix b; a range of no width is a step at RangeA.
    float Mix() const;

    const int64_t* in_AnimationA = &s_NoAnimation;
    const int64_t* in_AnimationB = &s_NoAnimation;
    const float* in_PlaybackSpeedA = &s_One;
    const float* in_OffsetA = &s_Zero;
    const uint8_t* in_LoopA = &s_True;
    const float* in_PlaybackSpeedB = &s_One;
    const float* in_OffsetB = &s_Zero;
    const uint8_t* in_LoopB = &s_True;
    const uint8_t* in_Synchronize = &s_True;
    const float* in_RangeA = &s_Zero;
    const float* in_RangeB = &s_One;
    const float* in_Value = &s_Zero;
    OutputEvent out_OnFinishA;
    OutputEvent out_OnLoopA;
    OutputEvent out_OnFinishB;
    OutputEvent out_OnLoopB;
    Pose::Owned out_Pose;
    Pose::Owned PoseA;
    Pose::Owned PoseB;
    ClipSampler SamplerA; // its SpeedFactor is clip A's
    ClipSampler SamplerB;
    const Tovin::Skeleton* Skeleton = nullptr;
    PlaybackClock ClockA; // TimeA, PreviousTimeA, PreviousOffsetA, FinishedA
    PlaybackClock ClockB;

private:
    static constexpr int64_t s_NoAnimation = 0;
    static constexpr float s_One = 1.0f;
    static constexpr float s_Zero = 0.0f;
    static constexpr uint8_t s_True = 1;
};

} // namespace Tovin::AnimationGraph
