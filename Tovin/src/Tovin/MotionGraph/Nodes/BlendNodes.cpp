/*
 * Blends joint states from two inputs, from a base and a nested graph, or from two motion clips.
 * Constructors register pins under names that Init must repeat when it binds them, with shared
 * defaults standing in for unbound scalars. Process then reads the pins and rewrites
 * out_JointStates in place, which is the record downstream nodes view. Init has to run before
 * Process, since the scalar pins are dereferenced without a test.
 */
#include "Tovin/MotionGraph/Nodes/BlendNodes.h"

#include <algorithm>
#include <cmath>

#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/MotionGraph/Nodes/JointStatesCopy.h"
#include "Tovin/MotionGraph/Nodes/Playback.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"

namespace Tovin::MotionGraph {

namespace {

// Serves both as the weight below which a blend is skipped and as the shortest blend duration
// ConditionalBlend divides by.
constexpr float Negligible = 0.0001f;

// The base where the weight is negligible, else the base blended towards the sub-graph's joint states;
// the motion's duration and time are the base's either way.
void BlendTowardsSubGraph(const JointStates* base, MotionGraph* subGraph, float weight, JointStates& out)
{
    // Without a base the output keeps the pose of the previous frame.
    if (!base)
        return;
    const JointStates* target = subGraph ? subGraph->GetJointStates() : nullptr;
    if (weight < Negligible || !target) {
        CopyJointStatesAndTimes(base, out);
        return;
    }
    MujocoJointStates::Lerp(*base, *target, weight, out);
    // Set after the blend, so the base's times are what remains whatever Lerp writes.
    out.MotionDuration = base->MotionDuration;
    out.MotionTimePos = base->MotionTimePos;
}

// A record with no positions and no velocities counts as no input at all.
bool Usable(const JointStates* states) { return states && (states->NQ != 0 || states->NV != 0); }

const Identifier LoopA("LoopA"), FinishA("FinishA"), LoopB("LoopB"), FinishB("FinishB");

} // namespace

ConditionalBlend::ConditionalBlend(UUID id, uint32_t nq, uint32_t nv)
    : NodeProcessor(id), out_JointStates(JointStates::CreateValue(int32_t(nq), int32_t(nv)))
{
    RegisterInputStream(&in_BaseJointStates, "in_BaseJointStates");
    RegisterInputStream(&in_Condition, "in_Condition");
    RegisterInputStream(&in_Weight, "in_Weight");
    RegisterInputStream(&in_BlendInDuration, "in_BlendInDuration");
    RegisterInputStream(&in_BlendOutDuration, "in_BlendOutDuration");
    // The output is registered as a view of the member, so Process can refill it without
    // registering again.
    RegisterOutputStream(JointStatesView(out_JointStates), "out_JointStates");
}

ConditionalBlend::~ConditionalBlend() = default;

void ConditionalBlend::Init(const mjModel_* model, const mjData_*)
{
    in_BaseJointStates = BindJointStatesInput(*this, "in_BaseJointStates");
    BindScalarInputOr(*this, in_Condition, "in_Condition", &s_False);
    BindScalarInputOr(*this, in_Weight, "in_Weight", &s_One);
    BindScalarInputOr(*this, in_BlendInDuration, "in_BlendInDuration", &s_Ramp);
    BindScalarInputOr(*this, in_BlendOutDuration, "in_BlendOutDuration", &s_Ramp);
    Model = model;
    // Null because a nested graph has no earlier instance whose inputs it could take over.
    if (SubGraph)
        SubGraph->Initialize(nullptr);
}

float ConditionalBlend::Process(float timestep)
{
    if (ReadPin<bool>(in_Condition)) {
        // The ramp is linear: a duration of 0.2 and a timestep of 0.05 add 0.25, reaching 1 in
        // four frames. It starts from its current value, so a condition that flips halfway causes
        // no jump.
        Ramp = *in_BlendInDuration < Negligible ? 1.0f : std::clamp(Ramp + timestep / *in_BlendInDuration, 0.0f, 1.0f);
        if (SubGraph)
            SubGraph->Process(timestep);
    } else {
        // The nested graph isn't processed while blending out, so the base fades in over its last
        // pose.
        Ramp = *in_BlendOutDuration < Negligible ? 0.0f
                                                  : std::clamp(Ramp - timestep / *in_BlendOutDuration, 0.0f, 1.0f);
    }
    BlendTowardsSubGraph(in_BaseJointStates, SubGraph.Raw(), *in_Weight * Ramp, out_JointStates);
    return 0.0f;
}

JointStatesBlend::JointStatesBlend(UUID id, uint32_t nq, uint32_t nv)
    : NodeProcessor(id), out_JointStates(JointStates::CreateValue(int32_t(nq), int32_t(nv)))
{
    RegisterInputStream(&in_JointStatesA, "in_JointStatesA");
    RegisterInputStream(&in_JointStatesB, "in_JointStatesB");
    RegisterInputStream(&in_Alpha, "in_Alpha");
    RegisterOutputStream(JointStatesView(out_JointStates), "out_JointStates");
}

void JointStatesBlend::Init(const mjModel_* model, const mjData_*)
{
    in_JointStatesA = BindJointStatesInput(*this, "in_JointStatesA");
    in_JointStatesB = BindJointStatesInput(*this, "in_JointStatesB");
    BindScalarInputOr(*this, in_Alpha, "in_Alpha", &s_Zero);
    Model = model;
    out_JointStates.MotionDuration = out_JointStates.MotionTimePos = 0.0f;
    // This rest pose is what the node outputs until one of its inputs becomes usable.
    if (model)
        MujocoJointStates::SetRestPose(out_JointStates, model);
}

float JointStatesBlend::Process(float)
{
    // With one usable input its pose and times are copied and alpha has no effect; with none, the
    // output stays as it was.
    const bool a = Usable(in_JointStatesA), b = Usable(in_JointStatesB);
    if (a && b)
        MujocoJointStates::Lerp(*in_JointStatesA, *in_JointStatesB, *in_Alpha, out_JointStates);
    else if (a || b)
        CopyJointStatesAndTimes(a ? in_JointStatesA : in_JointStatesB, out_JointStates);
    return 0.0f;
}

OneShot::OneShot(UUID id, uint32_t nq, uint32_t nv)
    : NodeProcessor(id), out_JointStates(JointStates::CreateValue(int32_t(nq), int32_t(nv)))
{
    // The event just sets a flag, so the start waits for the next Process and several triggers
    // before it count as one.
    RegisterInputEvent(Identifier("Trigger"), [this](Identifier) { TriggerPending = true; });
    RegisterInputStream(&in_BaseJointStates, "in_BaseJointStates");
    RegisterInputStream(&in_Weight, "in_Weight");
    RegisterInputStream(&in_BlendInDuration, "in_BlendInDuration");
    RegisterInputStream(&in_BlendOutDuration, "in_BlendOutDuration");
    RegisterOutputEvent(out_OnFinished, "out_OnFinished");
    RegisterOutputStream(JointStatesView(out_JointStates), "out_JointStates");
}

OneShot::~OneShot() = default;

void OneShot::Init(const mjModel_* model, const mjData_*)
{
    in_BaseJointStates = BindJointStatesInput(*this, "in_BaseJointStates");
    BindScalarInputOr(*this, in_Weight, "in_Weight", &s_One);
    BindScalarInputOr(*this, in_BlendInDuration, "in_BlendInDuration", &s_Ramp);
    BindScalarInputOr(*this, in_BlendOutDuration, "in_BlendOutDuration", &s_Ramp);
    Model = model;
    if (SubGraph)
        SubGraph->Initialize(nullptr);
}

float OneShot::Process(float timestep)
{
    if (TriggerPending) {
        // Cleared even while a shot is playing, so a trigger in mid-shot is dropped instead of
        // queued.
        TriggerPending = false;
        if (!Playing) {
            Playing = true;
            Elapsed = 0.0f;
            if (SubGraph)
                SubGraph->SetTime(0.0f);
        }
    }
    auto duration = [this] { return SubGraph ? SubGraph->GetMotionDuration() : 0.0f; };
    if (Playing) {
        Elapsed += timestep;
        const float d = duration();
        // With a length of 1 and steps of 0.4, Elapsed runs 0.4, 0.8, 1.2 and the shot ends on the
        // third frame. That frame fires the event, leaves the nested graph unprocessed and outputs
        // the plain base.
        if (d > 0.0f && Elapsed > d) {
            out_OnFinished(Identifier("Finished"));
            Playing = false;
        } else if (SubGraph) {
            SubGraph->Process(timestep);
        }
    }
    // With weight 1 and a blend-in of 0.2, Elapsed 0.05 gives 0.25. With length 1 and a blend-out
    // of 0.25, Elapsed 0.9 gives 0.1 / 0.25 = 0.4. Where the two ramps overlap in a short shot,
    // the blend-in is tested first and wins.
    float weight = *in_Weight;
    if (!Playing)
        weight = 0.0f;
    else if (*in_BlendInDuration > Elapsed)
        weight = Elapsed * *in_Weight / *in_BlendInDuration;
    else if (const float d = duration(); Elapsed > d - *in_BlendOutDuration)
        // Past the end of a shot of no length the blend-out holds at 0 instead of going negative.
        weight = std::max(d - Elapsed, 0.0f) * *in_Weight / *in_BlendOutDuration;
    BlendTowardsSubGraph(in_BaseJointStates, SubGraph.Raw(), weight, out_JointStates);
    return 0.0f;
}

// Each sampler is constructed on its own buffer, and Process blends those two buffers into the
// output.
RangedBlend::RangedBlend(UUID id, uint32_t nq, uint32_t nv)
    : NodeProcessor(id), out_JointStates(JointStates::CreateValue(int32_t(nq), int32_t(nv))),
      BufferA(JointStates::CreateValue(int32_t(nq), int32_t(nv))),
      BufferB(JointStates::CreateValue(int32_t(nq), int32_t(nv))), SamplerA(BufferA), SamplerB(BufferB)
{
    RegisterInputStream(&in_MotionA, "in_MotionA");
    RegisterInputStream(&in_MotionB, "in_MotionB");
    RegisterInputStream(&in_PlaybackSpeedA, "in_PlaybackSpeedA");
    RegisterInputStream(&in_OffsetA, "in_OffsetA");
    RegisterInputStream(&in_LoopA, "in_LoopA");
    RegisterInputStream(&in_PlaybackSpeedB, "in_PlaybackSpeedB");
    RegisterInputStream(&in_OffsetB, "in_OffsetB");
    RegisterInputStream(&in_LoopB, "in_LoopB");
    RegisterInputStream(&in_Synchronize, "in_Synchronize");
    RegisterInputStream(&in_RangeA, "in_RangeA");
    RegisterInputStream(&in_RangeB, "in_RangeB");
    RegisterInputStream(&in_Value, "in_Value");
    RegisterOutputEvent(out_OnFinishA, "out_OnFinishA");
    RegisterOutputEvent(out_OnLoopA, "out_OnLoopA");
    RegisterOutputEvent(out_OnFinishB, "out_OnFinishB");
    RegisterOutputEvent(out_OnLoopB, "out_OnLoopB");
    RegisterOutputStream(JointStatesView(out_JointStates), "out_JointStates");
}

void RangedBlend::Init(const mjModel_* model, const mjData_*)
{
    BindScalarInputOr(*this, in_MotionA, "in_MotionA", &s_NoMotion);
    BindScalarInputOr(*this, in_MotionB, "in_MotionB", &s_NoMotion);
    BindScalarInputOr(*this, in_PlaybackSpeedA, "in_PlaybackSpeedA", &s_One);
    BindScalarInputOr(*this, in_OffsetA, "in_OffsetA", &s_Zero);
    BindScalarInputOr(*this, in_LoopA, "in_LoopA", &s_True);
    BindScalarInputOr(*this, in_PlaybackSpeedB, "in_PlaybackSpeedB", &s_One);
    BindScalarInputOr(*this, in_OffsetB, "in_OffsetB", &s_Zero);
    BindScalarInputOr(*this, in_LoopB, "in_LoopB", &s_True);
    BindScalarInputOr(*this, in_Synchronize, "in_Synchronize", &s_True);
    BindScalarInputOr(*this, in_RangeA, "in_RangeA", &s_Zero);
    BindScalarInputOr(*this, in_RangeB, "in_RangeB", &s_One);
    BindScalarInputOr(*this, in_Value, "in_Value", &s_Zero);
    // Forgetting the cached handles makes the next Process resolve any non-zero motion again,
    // against the model given here.
    SamplerA.CachedMotion = SamplerB.CachedMotion = 0;
    // Times are fractions of the clip, not seconds. Recording the offset as applied keeps the
    // first Process from adding it a second time.
    TimeA = AppliedOffsetA = *in_OffsetA;
    TimeB = AppliedOffsetB = *in_OffsetB;
    Model = model;
    if (model) {
        // Process blends the buffers even when a clip is absent, so they need a valid pose from
        // the start.
        MujocoJointStates::SetRestPose(BufferA, model);
        MujocoJointStates::SetRestPose(BufferB, model);
    }
}

float RangedBlend::Alpha() const
{
    const float width = *in_RangeB - *in_RangeA;
    // A range of no width becomes a step at RangeA and avoids dividing by zero.
    if (width == 0.0f)
        return *in_Value < *in_RangeA ? 0.0f : 1.0f;
    // A range of 1 to 3 with value 1.5 gives 0.25. A reversed range works too: 3 to 1 gives -1.5 /
    // -2 = 0.75.
    return std::clamp((*in_Value - *in_RangeA) / width, 0.0f, 1.0f);
}

float RangedBlend::Process(float timestep)
{
    const float alpha = Alpha();
    auto refresh = [this](MotionSampler& sampler, const int64_t* motion, JointStates& buffer, float& time,
                          const float* offset, bool& stopped) {
        const AssetHandle handle = AssetHandle(uint64_t(*motion));
        // Resolving is limited to frames where the motion pin has changed.
        if (handle == sampler.CachedMotion)
            return;
        sampler.Resolve(handle, Model);
        if (sampler.Clip) {
            buffer.MotionDuration = sampler.GetDuration();
            sampler.SampleAt(buffer.MotionDuration * time);
        }
        // A new motion begins at its offset, and clearing the flag lets it play even if the
        // previous one had finished.
        time = *offset;
        stopped = false;
        // Stored whether or not a clip was found, so a handle that fails to resolve isn't tried
        // again every frame.
        sampler.CachedMotion = handle;
    };
    refresh(SamplerA, in_MotionA, BufferA, TimeA, in_OffsetA, StoppedA);
    refresh(SamplerB, in_MotionB, BufferB, TimeB, in_OffsetB, StoppedB);

    float duration = 0.0f;
    // Time advances only when both clips are present; otherwise the duration stays 0 and the
    // buffers are blended as they are.
    if (SamplerA.Clip && SamplerB.Clip) {
        const float dA = SamplerA.GetDuration(), dB = SamplerB.GetDuration();
        const bool sync = ReadPin<bool>(in_Synchronize);
        // In step, both clips share one speed and one length. With alpha 0.25, lengths of 2 and 4
        // seconds give 2.5, and speeds of 1 and 2 give 1.25.
        const float speed = sync ? alpha * *in_PlaybackSpeedB + (1.0f - alpha) * *in_PlaybackSpeedA : *in_PlaybackSpeedA;
        duration = sync ? alpha * dB + (1.0f - alpha) * dA : dA;
        if (!StoppedA) {
            // Adds just the change of the offset pin: moving it from 0.1 to 0.3 shifts playback by
            // 0.2 once, not on every frame.
            float t = TimeA + (*in_OffsetA - AppliedOffsetA);
            AppliedOffsetA = *in_OffsetA;
            // Subtracting the floor brings the time into 0 to 1, also from below: -0.2 becomes
            // 0.8.
            t = AdvanceNormalised(t - std::floor(t), speed * timestep, duration);
            TimeA = WrapPlayback(t, ReadPin<bool>(in_LoopA), *in_PlaybackSpeedA, StoppedA, out_OnLoopA, LoopA,
                                 out_OnFinishA, FinishA);
        }
        // Sampled even when stopped, so a finished motion holds its pose.
        SamplerA.SampleAt(BufferA.MotionDuration * TimeA);
        if (!StoppedB) {
            float t = TimeB + (*in_OffsetB - AppliedOffsetB);
            AppliedOffsetB = *in_OffsetB;
            t = t - std::floor(t);
            // In step, B takes the fraction A has just reached, so A has to be advanced first; B's
            // own time and offset count only out of step.
            t = sync ? TimeA : AdvanceNormalised(t, timestep * *in_PlaybackSpeedB, dB);
            TimeB = WrapPlayback(t, ReadPin<bool>(in_LoopB), *in_PlaybackSpeedB, StoppedB, out_OnLoopB, LoopB,
                                 out_OnFinishB, FinishB);
        }
        SamplerB.SampleAt(BufferB.MotionDuration * TimeB);
    }
    MujocoJointStates::Lerp(BufferA, BufferB, alpha, out_JointStates);
    // Out of step, the reported length and time are those of motion A alone.
    out_JointStates.MotionDuration = duration;
    out_JointStates.MotionTimePos = TimeA;
    return 0.0f;
}

void RangedBlend::SetTime(float time)
{
    // Takes a fraction of the clip, like TimeA elsewhere. No pose is sampled here; the next
    // Process does that.
    TimeA = time;
    TimeB = ReadPin<bool>(in_Synchronize) ? time : 0.0f;
    // Lets motions that had finished play again from the new time.
    StoppedA = StoppedB = false;
}

} // namespace Tovin::MotionGraph
