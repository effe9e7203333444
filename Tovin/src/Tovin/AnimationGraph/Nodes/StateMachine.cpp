/*
 * Plays one node at a time, a state or a transition, and passes frame time between them. A state
 * tests its transitions before updating; the first that starts becomes the owner's Current and the
 * time is handed back unspent. A finished transition makes its target Current and returns the time
 * left over. StateMachine::Advance keeps calling Current until the time is used up, then copies
 * that node's pose out. Current is thus shared state, written by the nodes while the machine's
 * loop runs.
 */
#include "Tovin/AnimationGraph/Nodes/StateMachine.h"

#include <algorithm>
#include <cmath>

#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "Tovin/AnimationGraph/Nodes/Playback.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/Skeleton.h"

namespace Tovin::AnimationGraph {

namespace {
const Identifier AutoOutput("Auto");
const Identifier SynchronizeOutput("Synchronize");
const Identifier DurationOutput("Duration");

// A blend time from a condition graph: one that is negative or not a number takes no time.
float SaneDuration(float duration) { return std::isfinite(duration) && duration > 0.0f ? duration : 0.0f; }

// Gives null both for a missing output and for one of another type, as tested by the member
// function passed in. The result points into the graph's own stream map.
const GraphValue::ValueView* FindOutput(const Graph& graph, Identifier id, bool (GraphValue::ValueView::*is)() const)
{
    auto found = graph.OutputEndpoint.Streams.InStreams.find(id);
    if (found == graph.OutputEndpoint.Streams.InStreams.end() || !(found->second.*is)())
        return nullptr;
    return &found->second;
}
} // namespace

TransitionGraph::TransitionGraph(UUID id) : Graph(id)
{
    // The event only raises a flag, which stays up until ShouldStart consumes it.
    TransitionEvent.Destinations.push_back(std::make_shared<InputEvent>([this](Identifier) { Triggered = true; }));
    OutEvents.try_emplace(Identifier("Transition"), &TransitionEvent);
}

bool TransitionGraph::BindOutputs()
{
    m_Auto = FindOutput(*this, AutoOutput, &GraphValue::ValueView::IsBool);
    m_Synchronize = FindOutput(*this, SynchronizeOutput, &GraphValue::ValueView::IsBool);
    m_Duration = FindOutput(*this, DurationOutput, &GraphValue::ValueView::IsFloat32);
    return m_Auto && m_Synchronize && m_Duration;
}

TransitionNode::~TransitionNode() = default;

void TransitionNode::Init(const Tovin::Skeleton* skeleton)
{
    if (ConditionGraph)
        ConditionGraph->Init(skeleton);
}

bool TransitionNode::ShouldStart()
{
    if (!ConditionGraph || !Source || !Target)
        return false;
    // A step of zero time brings the condition outputs up to date and lets the graph raise
    // Triggered before both are tested.
    ConditionGraph->Process(0.0f);
    if (ConditionGraph->ReadAuto()) {
        const float duration = SaneDuration(ConditionGraph->ReadDuration());
        // Starts early enough for the blend to end with the source: a 0.5 second blend out of a 2
        // second clip starts at normalised time 0.75.
        if (Source->GetAnimationTime() >= 1.0f - duration / Source->GetAnimationDuration())
            return true;
    }
    if (ConditionGraph->Triggered) {
        // Cleared on use, so that one trigger does not start this transition again when its source
        // next runs.
        ConditionGraph->Triggered = false;
        return true;
    }
    return false;
}

void TransitionNode::StartTransition()
{
    Elapsed = 0.0f;
    // Relies on ShouldStart having returned true, which proves that the condition graph, source
    // and target exist.
    BlendDuration = SaneDuration(ConditionGraph->ReadDuration());
    Synchronized = ConditionGraph->ReadSynchronize();
    if (Synchronized) {
        // The zero step comes first because it can load a newly set clip, as in QuickState, and
        // that resets the time to 0. The source's time would be lost if it were set before.
        Target->Update(0.0f);
        Target->SetAnimationTime(Source->GetAnimationTime());
    } else {
        Target->SetAnimationTime(0.0f);
    }
}

float TransitionNode::Process(float timestep)
{
    Elapsed += timestep;
    // A blend duration of 0 ends here at once, so the division below never sees zero. With a 0.2
    // second blend and 0.22 elapsed, the target receives the remaining 0.02 in the same frame.
    if (Elapsed >= BlendDuration) {
        if (Owner)
            Owner->Current = Target;
        return std::max(Elapsed - BlendDuration, 0.0f);
    }
    const float a = Elapsed / BlendDuration;
    const float b = 1.0f - a;
    if (Synchronized) {
        const float dS = Source->GetAnimationDuration(), dT = Target->GetAnimationDuration();
        const float length = dS * b + dT * a;
        // Both clips advance by the same fraction. With durations 1 and 2 at a = 0.5 the blended
        // length is 1.5, so a step of 0.03 becomes 0.02 and 0.04, each 0.02 of its clip. Calling
        // Update instead of Process keeps the states' own transitions from starting during the
        // blend.
        Source->Update(length > 0.0f ? dS * timestep / length : timestep);
        Target->Update(length > 0.0f ? dT * timestep / length : timestep);
    } else {
        Source->Update(timestep);
        Target->Update(timestep);
    }
    const Pose& from = *Source->out_Pose;
    const Pose& to = *Target->out_Pose;
    Pose::Blend(from, to, a, *out_Pose);
    Pose::BlendRootMotion(from, to, a, *out_Pose);
    out_Pose->AnimationDuration = b * from.AnimationDuration + a * to.AnimationDuration;
    out_Pose->AnimationTime = b * from.AnimationTime + a * to.AnimationTime;
    return 0.0f;
}

float StateBase::Process(float timestep)
{
    // List order is priority: once one transition starts, the later ones are not evaluated in this
    // call.
    for (const std::unique_ptr<TransitionNode>& transition : Transitions) {
        if (!transition->ShouldStart())
            continue;
        transition->StartTransition();
        if (Owner)
            Owner->Current = transition.get();
        // Handing back the whole step lets the machine's loop spend it on the transition in the
        // same frame.
        return timestep;
    }
    return Update(timestep);
}

void StateBase::InitTransitions(const Tovin::Skeleton* skeleton)
{
    for (const std::unique_ptr<TransitionNode>& transition : Transitions)
        transition->Init(skeleton);
}

State::State(UUID id, uint32_t boneCount) : StateBase(id, boneCount)
{
    RegisterOutputStream(PoseView(*out_Pose), "out_Pose");
}

State::~State() = default;

void State::Init(const Tovin::Skeleton* skeleton)
{
    InitTransitions(skeleton);
    if (SubGraph)
        SubGraph->Initialize(nullptr);
}

float State::GetAnimationDuration() { return SubGraph ? SubGraph->GetAnimationDuration() : 0.0f; }
float State::GetAnimationTime() { return SubGraph ? SubGraph->GetAnimationTime() : 0.0f; }

void State::SetAnimationTime(float time)
{
    if (SubGraph)
        SubGraph->SetAnimationTime(time);
}

float State::Update(float timestep)
{
    if (SubGraph) {
        SubGraph->Process(timestep);
        // Without a pose from the graph, the state keeps showing its last one.
        if (const Pose* pose = SubGraph->GetPose())
            CopyPose(*pose, *out_Pose);
    }
    return 0.0f;
}

QuickState::QuickState(UUID id, uint32_t boneCount) : StateBase(id, boneCount)
{
    Sampler.DirectTarget = out_Pose.get();
    RegisterInputStream(&in_Animation, "in_Animation");
    RegisterOutputStream(PoseView(*out_Pose), "out_Pose");
}

QuickState::~QuickState() = default;

void QuickState::Init(const Tovin::Skeleton* skeleton)
{
    BindScalarInputOr(*this, in_Animation, "in_Animation", &s_NoAnimation);
    // Forgetting the old handle and clip makes RefreshAnimation below resolve the input again even
    // if it is unchanged. A handle of 0 equals this reset value and so loads nothing.
    Sampler.LastAnimation = 0;
    Sampler.Clip = nullptr;
    Sampler.Skeleton = skeleton;
    Time = PreviousTime = 0.0f;
    if (skeleton)
        Skeleton::FillBindPose(*out_Pose, *skeleton);
    InitTransitions(skeleton);
    RefreshAnimation();
}

void QuickState::SetAnimationTime(float time)
{
    // Both times move together, so the next Update does not mistake a jump backwards for a wrap
    // past the clip's end.
    Time = PreviousTime = time;
    if (Sampler.Clip)
        Sampler.Sample(time * Sampler.GetDuration());
}

void QuickState::RefreshAnimation()
{
    const AssetHandle animation = AssetHandle(uint64_t(*in_Animation));
    if (animation == Sampler.LastAnimation)
        return;
    Sampler.SetClip(animation, Time, {.WriteDuration = true, .Decompress = true});
    Time = PreviousTime = 0.0f;
}

float QuickState::Update(float timestep)
{
    RefreshAnimation();
    if (Sampler.Clip) {
        // Copied now because Sample overwrites the root slot that WriteRootMotion compares
        // against.
        const BoneTransform before = out_Pose->GetBoneTransforms()[0];
        const float t = AdvanceNormalised(Time, timestep, Sampler.GetDuration());
        // Keeps the fraction, so 1.25 becomes 0.25 and the state loops; a time that is not finite
        // leaves the old one in place.
        if (std::isfinite(t))
            Time = t - std::floor(t);
        Sampler.Sample(Time * out_Pose->AnimationDuration);
        WriteRootMotion(*out_Pose, before, 1.0f, Time, PreviousTime, Sampler);
        PreviousTime = Time;
    }
    out_Pose->AnimationTime = Time;
    return 0.0f;
}

StateMachine::StateMachine(UUID id, uint32_t boneCount) : StateBase(id, boneCount)
{
    RegisterOutputStream(PoseView(*out_Pose), "out_Pose");
}

StateMachine::~StateMachine() = default;

void StateMachine::Init(const Tovin::Skeleton* skeleton)
{
    Current = States.empty() ? nullptr : States.front().get();
    InitTransitions(skeleton);
    for (const std::unique_ptr<StateBase>& state : States)
        state->Init(skeleton);
    // Advance does nothing but copy the pose when given zero time, so the first state is evaluated
    // here. It needs all states initialised, since it may already start a transition.
    if (Current)
        Current->Process(0.0f);
    Advance(0.0f);
}

float StateMachine::Advance(float timestep)
{
    if (!Current)
        return 0.0f;
    int changes = 0;
    while (timestep > 0.0f) {
        StateMachineNodeProcessor* running = Current;
        timestep = Current->Process(timestep);
        // Zero-length transitions whose conditions keep holding could pass the same time round
        // forever. Only changes of Current are counted, and the limit matters only while time is
        // left.
        if (Current != running && ++changes >= MaxChangesPerAdvance && timestep > 0.0f) {
            if (!m_WarnedOfCycle) {
                m_WarnedOfCycle = true;
                TV_CORE_WARN("Animation state machine {} cycles through transitions without time passing; frame time dropped",
                             uint64_t(ID));
            }
            timestep = 0.0f;
        }
    }
    // Current may have changed in the loop, so the pose comes from whichever node runs last.
    CopyPose(*Current->out_Pose, *out_Pose);
    return timestep;
}

BoolTrigger::BoolTrigger(UUID id, uint32_t) : NodeProcessor(id)
{
    RegisterInputStream(&in_Value, "in_Value");
    RegisterInputStream(&in_TriggerIfTrue, "in_TriggerIfTrue");
    RegisterInputStream(&in_TriggerIfFalse, "in_TriggerIfFalse");
    RegisterOutputEvent(out_OnTrigger, "out_OnTrigger");
}

void BoolTrigger::Init(const Tovin::Skeleton*)
{
    BindScalarInputOr(*this, in_Value, "in_Value", &s_False);
    BindScalarInputOr(*this, in_TriggerIfTrue, "in_TriggerIfTrue", &s_True);
    BindScalarInputOr(*this, in_TriggerIfFalse, "in_TriggerIfFalse", &s_False);
}

float BoolTrigger::Process(float timestep)
{
    // The value selects which flag decides. This tests a level, not a change, so the event fires
    // on every call while the selected flag is true.
    const bool fire = ReadPin<bool>(in_Value) ? ReadPin<bool>(in_TriggerIfTrue) : ReadPin<bool>(in_TriggerIfFalse);
    if (fire)
        out_OnTrigger(Identifier("Trigger"));
    return timestep;
}

} // namespace Tovin::AnimationGraph
