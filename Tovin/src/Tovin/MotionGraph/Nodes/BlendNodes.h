#pragma once

#include "Tovin/Core/Ref.h"
#include "Tovin/MotionGraph/Nodes/MotionSampler.h"
#include "Tovin/MotionGraph/Nodes/NodeBase.h"

namespace Tovin::MotionGraph {

class MotionGraph;

// A base pose blended towards its sub-graph's joint states while a condition holds: the weight ramps in
// and out over the two durations, and the sub-graph runs only while the condition holds.
class ConditionalBlend : public NodeProcessor {
public:
    ConditionalBlend(UUID id, uint32_t nq, uint32_t nv);
    ~ConditionalBlend() override;
    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;

    const JointStates* in_BaseJointStates = nullptr;
    const uint8_t* in_Condition = &s_False;
    const float* in_Weight = &s_One;
    const float* in_BlendInDuration = &s_Ramp;
    const float* in_BlendOutDuration = &s_Ramp;
    JointStates out_JointStates;
    Ref<MotionGraph> SubGraph;
    const mjModel_* Model = nullptr;
    float Ramp = 0.0f;

private:
    static constexpr uint8_t s_False = 0;
    static constexpr float s_One = 1.0f;
    static constexpr float s_Ramp = 0.1f;
};

// A linear blend of two joint-state inputs by an unclamped alpha; one usable input passes through alone.
class JointStatesBlend : public NodeProcessor {
public:
    JointStatesBlend(UUID id, uint32_t nq, uint32_t nv);
    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;

    const JointStates* in_JointStatesA = nullptr;
    const JointStates* in_JointStatesB = nullptr;
    const float* in_Alpha = &s_Zero;
    JointStates out_JointStates;
    const mjModel_* Model = nullptr;

private:
    static constexpr float s_Zero = 0.0f;
};

// A base pose blended towards a sub-graph that plays once from its start per "Trigger" (a trigger during a
// shot is dropped) and fires "Finished" when its duration has passed; a sub-graph of no duration plays on.
class OneShot : public NodeProcessor {
public:
    OneShot(UUID id, uint32_t nq, uint32_t nv);
    ~OneShot() override;
    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;

    const JointStates* in_BaseJointStates = nullptr;
    const float* in_Weight = &s_One;
    const float* in_BlendInDuration = &s_Ramp;
    const float* in_BlendOutDuration = &s_Ramp;
    OutputEvent out_OnFinished;
    JointStates out_JointStates;
    Ref<MotionGraph> SubGraph;
    const mjModel_* Model = nullptr;
    float Elapsed = 0.0f;
    bool TriggerPending = false;
    bool Playing = false;

private:
    static constexpr float s_One = 1.0f;
    static constexpr float s_Ramp = 0.1f;
};

// Two clips played like motion players and blended by in_Value mapped from [RangeA, RangeB] to [0, 1].
// Synchronised, B follows A's normalised time and both run at the blended speed over the blended length.
class RangedBlend : public NodeProcessor {
public:
    RangedBlend(UUID id, uint32_t nq, uint32_t nv);
    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;
    void SetTime(float time) override;

    // The blend factor; a range of no width is a step at RangeA.
    float Alpha() const;

    const int64_t* in_MotionA = &s_NoMotion;
    const int64_t* in_MotionB = &s_NoMotion;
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
    JointStates out_JointStates;
    JointStates BufferA;
    JointStates BufferB;
    MotionSampler SamplerA;
    MotionSampler SamplerB;
    const mjModel_* Model = nullptr;
    float TimeA = 0.0f;
    float AppliedOffsetA = 0.0f;
    float TimeB = 0.0f;
    float AppliedOffsetB = 0.0f;
    bool StoppedA = false;
    bool StoppedB = false;

private:
    static constexpr int64_t s_NoMotion = 0;
    static constexpr float s_One = 1.0f;
    static constexpr float s_Zero = 0.0f;
    static constexpr uint8_t s_True = 1;
};

} // namespace Tovin::MotionGraph
