#pragma once

#include <memory>
#include <vector>

#include "Tovin/AnimationGraph/Graph.h"
#include "Tovin/AnimationGraph/Nodes/ClipSampler.h"
#include "Tovin/AnimationGraph/Nodes/NodeBase.h"
#include "Tovin/Core/Ref.h"

namespace Tovin::AnimationGraph {

class AnimationGraph;
class StateMachine;

// A state or transition of a machine: its current pose ("Pose" for states and machines) and the machine
// that runs it (null for a machine that is a plain graph node). Process and Update return the part of the
// timestep they did not consume.
class StateMachineNodeProcessor : public NodeProcessor {
public:
    StateMachineNodeProcessor(UUID id, uint32_t boneCount) : NodeProcessor(id), out_Pose(CreateNodePose(boneCount)) {}

    Pose::Owned out_Pose;
    StateMachine* Owner = nullptr;
};

class StateBase;

// Decides a transition through its outputs "Auto" (bool), "Synchronize" (bool) and "Duration" (float32),
// and its output event "Transition", which sets Triggered until the transition is next checked. The factory
// binds the three outputs once it has checked them.
class TransitionGraph : public Graph {
public:
    explicit TransitionGraph(UUID id);

    // Points the output views at the graph's outputs; false when one is missing or of another type.
    bool BindOutputs();
    bool ReadAuto() const { return m_Auto->GetBool(); }
    bool ReadSynchronize() const { return m_Synchronize->GetBool(); }
    float ReadDuration() const { return m_Duration->GetFloat32(); }

    OutputEvent TransitionEvent;
    bool Triggered = false;

private:
    const GraphValue::ValueView* m_Auto = nullptr;
    const GraphValue::ValueView* m_Synchronize = nullptr;
    const GraphValue::ValueView* m_Duration = nullptr;
};

// A cross-fade from Source to Target over BlendDuration; synchronised, both states advance at one
// normalised rate over their blended length. When the blend ends the target becomes current and gets the
// time left.
class TransitionNode : public StateMachineNodeProcessor {
public:
    using StateMachineNodeProcessor::StateMachineNodeProcessor;
    ~TransitionNode() override;
    void Init(const Tovin::Skeleton* skeleton) override;
    float Process(float timestep) override;
    float GetAnimationDuration() override { return BlendDuration; }
    float GetAnimationTime() override { return BlendDuration < 0.0001f ? 0.0f : Elapsed / BlendDuration; }
    void SetAnimationTime(float time) override { Elapsed = time * BlendDuration; }

    bool ShouldStart();
    void StartTransition();

    StateBase* Source = nullptr;
    StateBase* Target = nullptr;
    Ref<TransitionGraph> ConditionGraph;
    float BlendDuration = 0.0f;
    float Elapsed = 0.0f;
    bool Synchronized = false;
};

// A state: its outgoing transitions in priority order are checked first; the first ready one becomes its
// machine's current node, else the state updates.
class StateBase : public StateMachineNodeProcessor {
public:
    using StateMachineNodeProcessor::StateMachineNodeProcessor;
    float Process(float timestep) override;
    virtual float Update(float timestep) = 0;

    std::vector<std::unique_ptr<TransitionNode>> Transitions;

protected:
    void InitTransitions(const Tovin::Skeleton* skeleton);
};

// A state that runs a nested animation graph and shows its "Pose".
class State : public StateBase {
public:
    State(UUID id, uint32_t boneCount);
    ~State() override;
    void Init(const Tovin::Skeleton* skeleton) override;
    float GetAnimationDuration() override;
    float GetAnimationTime() override;
    void SetAnimationTime(float time) override;
    float Update(float timestep) override;

    Ref<AnimationGraph> SubGraph;
};

// A state that loops one clip at its natural rate (the asset's playback speed is not applied).
class QuickState : public StateBase {
public:
    QuickState(UUID id, uint32_t boneCount);
    ~QuickState() override;
    // Resolves the clip too, so that an automatic transition out of the entry state measures the clip
    // rather than no clip.
    void Init(const Tovin::Skeleton* skeleton) override;
    float GetAnimationDuration() override { return Sampler.Clip ? Sampler.GetDuration() : 0.0f; }
    float GetAnimationTime() override { return Time; }
    void SetAnimationTime(float time) override;
    float Update(float timestep) override;
    // Resolves the clip when its handle changed, from its start.
    void RefreshAnimation();

    const int64_t* in_Animation = &s_NoAnimation;
    ClipSampler Sampler;
    float Time = 0.0f;
    float PreviousTime = 0.0f;

private:
    static constexpr int64_t s_NoAnimation = 0;
};

// Runs one state at a time, the first of States on entry, switching through transitions; also a state of
// an enclosing machine. One Advance follows at most MaxChangesPerAdvance changes of Current: a cycle of
// transitions that take no time drops the rest of the frame (said once per machine).
class StateMachine : public StateBase {
public:
    static constexpr int MaxChangesPerAdvance = 64;

    StateMachine(UUID id, uint32_t boneCount);
    ~StateMachine() override;
    void Init(const Tovin::Skeleton* skeleton) override;
    float GetAnimationDuration() override { return Current ? Current->GetAnimationDuration() : 0.0f; }
    float GetAnimationTime() override { return Current ? Current->GetAnimationTime() : 0.0f; }
    void SetAnimationTime(float time) override
    {
        if (Current)
            Current->SetAnimationTime(time);
    }
    float Update(float timestep) override { return Advance(timestep); }
    float Advance(float timestep);

    std::vector<std::unique_ptr<StateBase>> States;
    StateMachineNodeProcessor* Current = nullptr;

private:
    bool m_WarnedOfCycle = false;
};

// Fires "OnTrigger" in every frame in which in_Value selects a set flag (TriggerIfTrue or TriggerIfFalse).
class BoolTrigger : public NodeProcessor {
public:
    explicit BoolTrigger(UUID id, uint32_t = 0);
    void Init(const Tovin::Skeleton* skeleton) override;
    float Process(float timestep) override;

    const uint8_t* in_Value = &s_False;
    const uint8_t* in_TriggerIfTrue = &s_True;
    const uint8_t* in_TriggerIfFalse = &s_False;
    OutputEvent out_OnTrigger;

private:
    static constexpr uint8_t s_False = 0;
    static constexpr uint8_t s_True = 1;
};

} // namespace Tovin::AnimationGraph
