/*
 * Plays one state or cross-fade at a time and hands frame time from one to the next.
 * StateMachine::Advance calls Process on Current until the timestep is used up; a state either
 * makes a ready transition Current or advances its own motion. The transition mixes the poses of
 * its two states and finally makes its target Current. States, transitions and machines publish
 * their pose in out_jointStatesA, and motion times passed between them are treated as normalised,
 * with 1 as the full length. Init must run before the first step, because it picks the entry state
 * and binds inputs.
 */
#include "Tovin/MotionGraph/Nodes/StateMachine.h"

#include <algorithm>
#include <cmath>

#include "Tovin/Core/Log.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/MotionGraph/Nodes/JointStatesCopy.h"
#include "Tovin/MotionGraph/Nodes/Playback.h"
#include "Tovin/Physics/Mujoco/MujocoJointStates.h"

namespace Tovin::MotionGraph {

namespace {
const Identifier AutoOutput("Auto");
const Identifier SynchronizeOutput("Synchronize");
const Identifier DurationOutput("Duration");
} // namespace

TransitionGraph::TransitionGraph(UUID id) : Graph(id)
{
    // The handler captures this, and OutEvents below stores the address of a member, so the graph
    // must stay at one address for its whole life.
    TransitionEvent.Destinations.push_back(std::make_shared<InputEvent>([this](Identifier) { Triggered = true; }));
    OutEvents.try_emplace(Identifier("Transition"), &TransitionEvent);
}

bool TransitionGraph::ReadBool(Identifier output) const { return OutputEndpoint.Streams.InStreams.at(output).GetBool(); }

float TransitionGraph::ReadFloat(Identifier output) const
{
    return OutputEndpoint.Streams.InStreams.at(output).GetFloat32();
}

TransitionNode::~TransitionNode() = default;

void TransitionNode::Init(const mjModel_* model, const mjData_* data)
{
    if (ConditionGraph)
        ConditionGraph->Init(model, data);
}

bool TransitionNode::ShouldStart()
{
    if (!ConditionGraph || !Source || !Target)
        return false;
    // The condition graph runs with no time passing; its outputs must be fresh here because
    // StartTransition reads them again without another Process.
    ConditionGraph->Process(0.0f);
    if (ConditionGraph->ReadBool(AutoOutput)) {
        const float duration = ConditionGraph->ReadFloat(DurationOutput);
        // An automatic transition starts when the source's remaining time is no longer than the
        // blend: with a 0.5 s blend out of a 2 s clip, from normalised time 0.75 on.
        if (Source->GetMotionTime() >= 1.0f - duration / Source->GetMotionDuration())
            return true;
    }
    if (ConditionGraph->Triggered) {
        // Clearing the flag keeps one firing of the event from starting the transition again at a
        // later check.
        ConditionGraph->Triggered = false;
        return true;
    }
    return false;
}

// Call only after ShouldStart has returned true: that proves Source, Target and ConditionGraph are
// set, and none of them is checked here.
void TransitionNode::StartTransition()
{
    Elapsed = 0.0f;
    BlendDuration = ConditionGraph->ReadFloat(DurationOutput);
    Synchronized = ConditionGraph->ReadBool(SynchronizeOutput);
    if (Synchronized) {
        // The zero step must come before SetTime. A QuickState looks up a changed motion in
        // Advance and resets its time to 0, which would otherwise discard the time taken from the
        // source.
        Target->Advance(0.0f);
        Target->SetTime(Source->GetMotionTime());
    } else {
        Target->SetTime(0.0f);
    }
}

float TransitionNode::Process(float timestep)
{
    Elapsed += timestep;
    // A blend duration of 0 always ends here, so the division below never sees it.
    if (Elapsed >= BlendDuration) {
        if (Owner)
            Owner->Current = Target;
        // Returns the time left after the blend's end: with a 0.5 s blend at 0.45 s, a step of 0.1
        // s uses 0.05 s and leaves 0.05 s for the target.
        return std::max(timestep - (BlendDuration - (Elapsed - timestep)), 0.0f);
    }
    const float a = Elapsed / BlendDuration;
    const float b = 1.0f - a;
    if (Synchronized) {
        const float dS = Source->GetMotionDuration(), dT = Target->GetMotionDuration();
        // Each state's step is scaled so that both cover the same fraction of their clips. With
        // lengths of 2 s and 1 s at a = 0.5 the blended length is 1.5 s; a 0.15 s step moves the
        // source 0.2 s and the target 0.1 s, a tenth of each clip.
        const float length = dS * b + dT * a;
        Source->Advance(length > 0.0f ? dS * timestep / length : timestep);
        Target->Advance(length > 0.0f ? dT * timestep / length : timestep);
    } else {
        Source->Advance(timestep);
        Target->Advance(timestep);
    }
    const JointStates& from = Source->out_jointStatesA;
    const JointStates& to = Target->out_jointStatesA;
    MujocoJointStates::Lerp(from, to, a, out_jointStatesA);
    out_jointStatesA.MotionDuration = a * to.MotionDuration + b * from.MotionDuration;
    out_jointStatesA.MotionTimePos = b * from.MotionTimePos + a * to.MotionTimePos;
    return 0.0f;
}

float StateBase::Process(float timestep)
{
    for (const std::unique_ptr<TransitionNode>& transition : Transitions) {
        if (!transition->ShouldStart())
            continue;
        transition->StartTransition();
        if (Owner)
            Owner->Current = transition.get();
        // The state has consumed nothing, so the whole timestep goes back to the machine's loop,
        // which spends it on the transition in the same frame.
        return timestep;
    }
    return Advance(timestep);
}

void StateBase::InitTransitions(const mjModel_* model, const mjData_* data)
{
    for (const std::unique_ptr<TransitionNode>& transition : Transitions)
        transition->Init(model, data);
}

State::State(UUID id, uint32_t nq, uint32_t nv) : StateBase(id, nq, nv)
{
    RegisterOutputStream(JointStatesView(out_jointStatesA), "out_jointStatesA");
}

State::~State() = default;

void State::Init(const mjModel_* model, const mjData_* data)
{
    InitTransitions(model, data);
    if (SubGraph)
        SubGraph->Initialize(nullptr);
}

float State::GetMotionDuration() { return SubGraph ? SubGraph->GetMotionDuration() : 0.0f; }
float State::GetMotionTime() { return SubGraph ? SubGraph->GetMotionTime() : 0.0f; }

void State::SetTime(float time)
{
    if (SubGraph)
        SubGraph->SetTime(time);
}

float State::Advance(float timestep)
{
    if (SubGraph) {
        SubGraph->Process(timestep);
        CopyJointStatesAndTimes(SubGraph->GetJointStates(), out_jointStatesA);
    }
    return 0.0f;
}

QuickState::QuickState(UUID id, uint32_t nq, uint32_t nv) : StateBase(id, nq, nv), Sampler(out_jointStatesA)
{
    RegisterInputStream(&in_Motion, "in_Motion");
    RegisterOutputStream(JointStatesView(out_jointStatesA), "out_jointStatesA");
}

void QuickState::Init(const mjModel_* model, const mjData_* data)
{
    BindScalarInputOr(*this, in_Motion, "in_Motion", &s_NoMotion);
    // The reset makes the next RefreshMotion look up any non-zero handle again. A handle of 0
    // equals the cache, so Clip stays null and the rest pose set below remains.
    Sampler.CachedMotion = 0;
    Sampler.Clip = nullptr;
    Time = PreviousTime = 0.0f;
    Model = model;
    if (model)
        MujocoJointStates::SetRestPose(out_jointStatesA, model);
    InitTransitions(model, data);
}

void QuickState::SetTime(float time)
{
    Time = PreviousTime = time;
    if (Sampler.Clip)
        Sampler.SampleAt(time * Sampler.GetDuration());
}

void QuickState::RefreshMotion()
{
    const AssetHandle motion = AssetHandle(uint64_t(*in_Motion));
    if (motion == Sampler.CachedMotion)
        return;
    Sampler.Resolve(motion, Model);
    if (Sampler.Clip) {
        out_jointStatesA.MotionDuration = Sampler.GetDuration();
        Sampler.SampleAt(out_jointStatesA.MotionDuration * Time);
    }
    Time = PreviousTime = 0.0f;
    Sampler.CachedMotion = motion;
}

float QuickState::Process(float timestep)
{
    RefreshMotion();
    return StateBase::Process(timestep);
}

float QuickState::Advance(float timestep)
{
    // Needed here as well as in Process, because a running transition calls Advance on its states
    // directly. When Process has just refreshed, the handle matches and this returns at once.
    RefreshMotion();
    if (Sampler.Clip) {
        const float t = AdvanceNormalised(Time, timestep, Sampler.GetDuration());
        // Keeps the time in one loop in either direction: 1.25 wraps to 0.25, and -0.25 to 0.75.
        Time = t - std::floor(t);
        Sampler.SampleAt(Time * out_jointStatesA.MotionDuration);
        PreviousTime = Time;
    }
    out_jointStatesA.MotionTimePos = Time;
    return 0.0f;
}

StateMachine::StateMachine(UUID id, uint32_t nq, uint32_t nv) : StateBase(id, nq, nv)
{
    RegisterOutputStream(JointStatesView(out_jointStatesA), "out_jointStatesA");
}

StateMachine::~StateMachine() = default;

void StateMachine::Init(const mjModel_* model, const mjData_* data)
{
    // Current is a plain pointer into States, or into a state's Transitions later, so those
    // objects must outlive their turn as Current.
    Current = States.empty() ? nullptr : States.front().get();
    InitTransitions(model, data);
    for (const std::unique_ptr<StateBase>& state : States)
        state->Init(model, data);
    // Runs after every state is initialised, so that the entry state has a pose before the first
    // frame. This zero step may already start a transition.
    if (Current)
        Current->Process(0.0f);
}

float StateMachine::Advance(float timestep)
{
    if (!Current)
        return 0.0f;
    int changes = 0;
    // A timestep of 0 skips the loop, and the call only copies the current node's last pose.
    while (timestep > 0.0f) {
        StateMachineNodeProcessor* running = Current;
        timestep = Current->Process(timestep);
        // Only steps that change Current are counted, and a change that uses up the frame ends the
        // loop without the warning.
        if (Current != running && ++changes >= MaxChangesPerAdvance && timestep > 0.0f) {
            if (!m_WarnedOfCycle) {
                m_WarnedOfCycle = true;
                TV_CORE_WARN("Motion state machine {} cycles through transitions without time passing; frame time dropped",
                             uint64_t(ID));
            }
            timestep = 0.0f;
        }
    }
    // Read after the loop, since Current may by now be a transition or another state than the one
    // that began the frame.
    CopyJointStatesAndTimes(&Current->out_jointStatesA, out_jointStatesA);
    return timestep;
}

BoolTrigger::BoolTrigger(UUID id, uint32_t, uint32_t) : NodeProcessor(id)
{
    RegisterInputStream(&in_Value, "in_Value");
    RegisterInputStream(&in_TriggerIfTrue, "in_TriggerIfTrue");
    RegisterInputStream(&in_TriggerIfFalse, "in_TriggerIfFalse");
    RegisterOutputEvent(out_OnTrigger, "out_OnTrigger");
}

void BoolTrigger::Init(const mjModel_*, const mjData_*)
{
    BindScalarInputOr(*this, in_Value, "in_Value", &s_False);
    BindScalarInputOr(*this, in_TriggerIfTrue, "in_TriggerIfTrue", &s_True);
    BindScalarInputOr(*this, in_TriggerIfFalse, "in_TriggerIfFalse", &s_False);
}

float BoolTrigger::Process(float timestep)
{
    // With the default flags a true value fires and a false one does not; with both flags set
    // every call fires.
    const bool fire = ReadPin<bool>(in_Value) ? ReadPin<bool>(in_TriggerIfTrue) : ReadPin<bool>(in_TriggerIfFalse);
    if (fire)
        out_OnTrigger(Identifier("Trigger"));
    return timestep;
}

} // namespace Tovin::MotionGraph
