#pragma once

#include "Tovin/MotionGraph/Nodes/MotionSampler.h"
#include "Tovin/MotionGraph/Nodes/NodeBase.h"

namespace Tovin::MotionGraph {

// Plays a motion clip over time: normalised time advanced by the timestep times the speed over the clip's
// length, wrapped with one "Loop" per wrap, or stopped at an end with one "Finish". A change of the offset
// shifts the playback once by that much of the clip. MotionDuration is the clip's length at that speed.
class MotionPlayer : public NodeProcessor {
public:
    MotionPlayer(UUID id, uint32_t nq, uint32_t nv);
    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;
    void SetTime(float time) override;

    const int64_t* in_Motion = &s_NoMotion;
    const float* in_PlaybackSpeed = &s_One;
    const float* in_Offset = &s_Zero;
    const uint8_t* in_Loop = &s_True;
    OutputEvent out_OnFinish;
    OutputEvent out_OnLoop;
    JointStates out_JointStates;
    MotionSampler Sampler;
    float Time = 0.0f;
    const mjModel_* Model = nullptr;
    float PreviousTime = 0.0f;
    float AppliedOffset = 0.0f;
    bool Stopped = false;

private:
    static constexpr int64_t s_NoMotion = 0;
    static constexpr float s_One = 1.0f;
    static constexpr float s_Zero = 0.0f;
    static constexpr uint8_t s_True = 1;
};

// Samples a motion clip at a ratio of its length, clamped to [0, 1]; the timestep is not used.
class SampleMotion : public NodeProcessor {
public:
    SampleMotion(UUID id, uint32_t nq, uint32_t nv);
    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;

    const int64_t* in_Motion = &s_NoMotion;
    const float* in_Ratio = &s_Zero;
    JointStates out_JointStates;
    MotionSampler Sampler;
    const mjModel_* Model = nullptr;

private:
    static constexpr int64_t s_NoMotion = 0;
    static constexpr float s_Zero = 0.0f;
};

} // namespace Tovin::MotionGraph
