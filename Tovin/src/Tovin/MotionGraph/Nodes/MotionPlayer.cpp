/*
 * Turns motion clips into joint states, one node by running a clock and the other by a given
 * ratio. In both, Init clears the sampler, writes the rest pose and runs Process once with a zero
 * step, so the output is filled before the first update. Process resolves the clip only when the
 * motion handle differs from the cached one, then has the sampler write the pose straight into
 * out_JointStates.
 */
#include "Tovin/MotionGraph/Nodes/MotionPlayer.h"

#include <algorithm>
#include <cmath>

#include "Tovin/MotionGraph/Nodes/Playback.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"

namespace Tovin::MotionGraph {

namespace {
const Identifier LoopID("Loop");
const Identifier FinishID("Finish");
} // namespace

// The sampler and the output stream both refer to out_JointStates itself, so it is built before
// them and has to stay at its address.
MotionPlayer::MotionPlayer(UUID id, uint32_t nq, uint32_t nv)
    : NodeProcessor(id), out_JointStates(JointStates::CreateValue(int32_t(nq), int32_t(nv))), Sampler(out_JointStates)
{
    RegisterInputStream(&in_Motion, "in_Motion");
    RegisterInputStream(&in_PlaybackSpeed, "in_PlaybackSpeed");
    RegisterInputStream(&in_Offset, "in_Offset");
    RegisterInputStream(&in_Loop, "in_Loop");
    RegisterOutputEvent(out_OnFinish, "out_OnFinish");
    RegisterOutputEvent(out_OnLoop, "out_OnLoop");
    RegisterOutputStream(JointStatesView(out_JointStates), "out_JointStates");
}

void MotionPlayer::Init(const mjModel_* model, const mjData_*)
{
    BindScalarInputOr(*this, in_Motion, "in_Motion", &s_NoMotion);
    BindScalarInputOr(*this, in_PlaybackSpeed, "in_PlaybackSpeed", &s_One);
    BindScalarInputOr(*this, in_Offset, "in_Offset", &s_Zero);
    BindScalarInputOr(*this, in_Loop, "in_Loop", &s_True);
    Sampler.CachedMotion = 0;
    // AppliedOffset starts equal to the offset, so the starting offset is not added a second time
    // as a shift.
    Time = PreviousTime = AppliedOffset = *in_Offset;
    Sampler.Clip = nullptr;
    Model = model;
    if (model)
        MujocoJointStates::SetRestPose(out_JointStates, model);
    Process(0.0f);
}

float MotionPlayer::Process(float timestep)
{
    const AssetHandle motion = AssetHandle(uint64_t(*in_Motion));
    if (motion != Sampler.CachedMotion) {
        Sampler.Resolve(motion, Model);
        if (Sampler.Clip)
            Sampler.SampleAt(Sampler.GetDuration() * Time);
        Time = PreviousTime = *in_Offset;
        Stopped = false;
        Sampler.CachedMotion = motion;
    }
    const float speed = *in_PlaybackSpeed;
    const float duration = Sampler.GetDuration();
    if (Sampler.Clip) {
        if (!Stopped) {
            // Only the offset's change since it was last applied is added, and the sum is folded
            // into [0, 1) before the wrap step: Time 0.9 with the offset going from 0.1 to 0.3
            // gives 1.1, folded to 0.1.
            float t = Time + (*in_Offset - AppliedOffset);
            AppliedOffset = *in_Offset;
            t = AdvanceNormalised(t - std::floor(t), timestep * speed, duration);
            Time = WrapPlayback(t, ReadPin<bool>(in_Loop), speed, Stopped, out_OnLoop, LoopID, out_OnFinish, FinishID);
        }
        Sampler.SampleAt(duration * Time);
        PreviousTime = Time;
    }
    out_JointStates.MotionTimePos = Time;
    // A 3 s clip at speed -2 lasts 1.5 s; near speed 0 the unscaled length is used, which avoids
    // dividing by 0.
    out_JointStates.MotionDuration = std::abs(speed) > 0.0001f ? duration / std::abs(speed) : duration;
    return 0.0f;
}

// The time is a fraction of the clip, not seconds. Clearing Stopped lets a finished clip play on
// from there.
void MotionPlayer::SetTime(float time)
{
    Stopped = false;
    Time = PreviousTime = time;
    if (Sampler.Clip)
        Sampler.SampleAt(time * Sampler.GetDuration());
}

SampleMotion::SampleMotion(UUID id, uint32_t nq, uint32_t nv)
    : NodeProcessor(id), out_JointStates(JointStates::CreateValue(int32_t(nq), int32_t(nv))), Sampler(out_JointStates)
{
    RegisterInputStream(&in_Motion, "in_Motion");
    RegisterInputStream(&in_Ratio, "in_Ratio");
    RegisterOutputStream(JointStatesView(out_JointStates), "out_JointStates");
}

void SampleMotion::Init(const mjModel_* model, const mjData_*)
{
    BindScalarInputOr(*this, in_Motion, "in_Motion", &s_NoMotion);
    BindScalarInputOr(*this, in_Ratio, "in_Ratio", &s_Zero);
    Sampler.CachedMotion = 0;
    Sampler.Clip = nullptr;
    Model = model;
    if (model)
        MujocoJointStates::SetRestPose(out_JointStates, model);
    Process(0.0f);
}

float SampleMotion::Process(float)
{
    const AssetHandle motion = AssetHandle(uint64_t(*in_Motion));
    if (motion != Sampler.CachedMotion) {
        Sampler.Resolve(motion, Model);
        if (Sampler.Clip)
            out_JointStates.MotionDuration = Sampler.GetDuration();
        Sampler.CachedMotion = motion;
    }
    const float ratio = std::clamp(*in_Ratio, 0.0f, 1.0f);
    if (Sampler.Clip)
        Sampler.SampleAt(ratio * out_JointStates.MotionDuration);
    // The position is reported as the clamped ratio, not in seconds: an input of 1.5 on a 4 s clip
    // samples at 4 s and reports 1.
    out_JointStates.MotionTimePos = ratio;
    return 0.0f;
}

} // namespace Tovin::MotionGraph
