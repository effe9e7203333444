#pragma once

#include <memory>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/MotionGraph/Graph.h"
#include "Tovin/MotionGraph/Nodes/MotionSampler.h"
#include "Tovin/MotionGraph/Nodes/NodeBase.h"

namespace Tovin::MotionGraph {

class MotionGraph;
class StateMachine;

// A state or transition of a machine: its current joint states ("jointStatesA" for states and machines)
// and the machine that runs it (null for a machine that is a plain graph node). Process and Advance
// return the part of the timestep they did not consume.
class StateMachineNodeProcessor : public NodeProcessor {
public:
    StateMachineNodeProcessor(UUID id, uint32_t nq, uint32_t nv)
        : NodeProcessor(id), out_jointStatesA(JointStates::CreateValue(int32_t(nq), int32_t(nv)))
    {
    }

    JointStates out_jointStatesA;
    StateMachine* Owner = nullptr;
};

class StateBase;

// Decides a transition: its outputs "Auto" (bool), "Synchronize" (bool) and "Duration" (float32), and the
// output event "Transition", which sets Triggered until the transition is next checked.
class TransitionGraph : public Graph {
public:
    explicit TransitionGraph(UUID id);

    OutputEvent TransitionEvent;
    bool Triggered = false;

    bool ReadBool(Identifier output) const;
    float ReadFloat(Identifier output) const;
};

// A cross-fade from Source to Target over BlendDuration; synchronised, both states advance at one
// normalised rate over their blended length. When the blend ends the target becomes current and gets the
// time left.
class TransitionNode : public StateMachineNodeProcessor {
public:
    TransitionNode(UUID id, uint32_t nq, uint32_t nv) : StateMachineNodeProcessor(id, nq, nv) {}
    ~TransitionNode() override;
    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;
    float GetMotionDuration() override { return BlendDuration; }
    float GetMotionTime() override { return BlendDuration < 0.0001f ? 0.0f : Elapsed / BlendDuration; }
    void SetTime(float time) override { Elapsed = time * BlendDuration; }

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
// machine's current node, else the state advances.
class StateBase : public StateMachineNodeProcessor {
public:
    using StateMachineNodeProcessor::StateMachineNodeProcessor;
    float Process(float timestep) override;
    virtual float Advance(float timestep) = 0;

    std::vector<std::unique_ptr<TransitionNode>> Transitions;

protected:
    void InitTransitions(const mjModel_* model, const mjData_* data);
};

// A state that runs a sub motion graph and shows its "JointStates".
class State : public StateBase {
public:
    State(UUID id, uint32_t nq, uint32_t nv);
    ~State() override;
    void Init(const mjModel_* model, const mjData_* data) override;
    float GetMotionDuration() override;
    float GetMotionTime() override;
    void SetTime(float time) override;
    float Advance(float timestep) override;

    Ref<MotionGraph> SubGraph;
};

// A state that loops one clip; it fires no events.
class QuickState : public StateBase {
public:
    QuickState(UUID id, uint32_t nq, uint32_t nv);
    void Init(const mjModel_* model, const mjData_* data) override;
    // The clip is looked up before the transitions are checked, so that an automatic transition out of a
    // state that has not run yet (the entry state in Init) measures the clip rather than no clip.
    float Process(float timestep) override;
    float GetMotionDuration() override { return Sampler.Clip ? Sampler.GetDuration() : 0.0f; }
    float GetMotionTime() override { return Time; }
    void SetTime(float time) override;
    float Advance(float timestep) override;
    // Resolves the motion when its handle changed: the clip from its start.
    void RefreshMotion();

    const int64_t* in_Motion = &s_NoMotion;
    MotionSampler Sampler;
    const mjModel_* Model = nullptr;
    float Time = 0.0f;
    float PreviousTime = 0.0f;

private:
    static constexpr int64_t s_NoMotion = 0;
};

// Runs one state at a time, the first of States on entry, switching through transitions; also a state of
// an enclosing machine. One Advance follows at most MaxChangesPerAdvance changes of Current: a cycle of
// transitions that take no time drops the rest of the frame (said once per machine).
class StateMachine : public StateBase {
public:
    static constexpr int MaxChangesPerAdvance = 64;

    StateMachine(UUID id, uint32_t nq, uint32_t nv);
    ~StateMachine() override;
    void Init(const mjModel_* model, const mjData_* data) override;
    float GetMotionDuration() override { return Current ? Current->GetMotionDuration() : 0.0f; }
    float GetMotionTime() override { return Current ? Current->GetMotionTime() : 0.0f; }
    void SetTime(float time) override
    {
        if (Current)
            Current->SetTime(time);
    }
    float Advance(float timestep) override;

    std::vector<std::unique_ptr<StateBase>> States;
    StateMachineNodeProcessor* Current = nullptr;

private:
    bool m_WarnedOfCycle = false;
};

// Fires "Trigger" in every frame in which in_Value selects a set flag (TriggerIfTrue or TriggerIfFalse).
class BoolTrigger : public NodeProcessor {
public:
    explicit BoolTrigger(UUID id, uint32_t = 0, uint32_t = 0);
    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;

    const uint8_t* in_Value = &s_False;
    const uint8_t* in_TriggerIfTrue = &s_True;
    const uint8_t* in_TriggerIfFalse = &s_False;
    OutputEvent out_OnTrigger;

private:
    static constexpr uint8_t s_False = 0;
    static constexpr uint8_t s_True = 1;
};

} // namespace Tovin::MotionGraph
