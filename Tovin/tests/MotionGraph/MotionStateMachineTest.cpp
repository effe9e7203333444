#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MotionGraph/MotionClipAssets.h"
#include "MotionGraph/MotionGraphTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/PrototypeFixtures.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/MotionGraph/Nodes/StateMachine.h"

using namespace Tovin;
using namespace Tovin::Testing;
using MotionGraph::StateMachine;
using MotionGraph::TransitionNode;

namespace {

constexpr AssetHandle Model = 7;

// How a transition decides: its graph's outputs, and whether a Bool Trigger fires its "Transition" event in
// every evaluation.
struct Decision {
    bool Auto = false;
    float Duration = 0.0f;
    bool Synchronize = false;
    bool AlwaysTriggered = false;
};

std::unique_ptr<GraphPrototype> TransitionPrototype(const Decision& decision)
{
    auto prototype = std::make_unique<GraphPrototype>(Model);
    prototype->Outputs = {Endpoint("Auto", decision.Auto), Endpoint("Synchronize", decision.Synchronize),
                          Endpoint("Duration", decision.Duration)};
    if (decision.AlwaysTriggered) {
        prototype->Nodes.push_back(MotionNode("Bool Trigger", 90, {Endpoint("Value", false), Endpoint("TriggerIfTrue", true),
                                                                   Endpoint("TriggerIfFalse", true)}));
        prototype->Connections.push_back(Connection(13, 90, "OnTrigger", 0, "Transition"));
    }
    return prototype;
}

// The nested prototype of a machine, filled state by state and transition by transition.
struct MachineBuilder {
    std::unique_ptr<GraphPrototype> Prototype = std::make_unique<GraphPrototype>(Model);

    MachineBuilder& Quick(uint64_t id, AssetHandle clip)
    {
        Prototype->Nodes.push_back(MotionNode("Quick State", id, {Endpoint("Motion", int64_t(uint64_t(clip)))}));
        return *this;
    }
    // A state whose sub-graph is a looping player of the clip.
    MachineBuilder& Full(uint64_t id, AssetHandle clip)
    {
        PrototypeNode state = MotionNode("State", id);
        state.Subgraph = MotionPrototype(Model);
        state.Subgraph->Nodes.push_back(MotionNode("Motion Player", id * 100, {Endpoint("Motion", int64_t(uint64_t(clip))),
                                                                             Endpoint("PlaybackSpeed", 1.0f),
                                                                             Endpoint("Offset", 0.0f), Endpoint("Loop", true)}));
        state.Subgraph->Connections.push_back(Connection(6, id * 100, "JointStates", 0, "JointStates"));
        Prototype->Nodes.push_back(std::move(state));
        return *this;
    }
    MachineBuilder& Nested(uint64_t id, MachineBuilder inner)
    {
        PrototypeNode machine = MotionNode("State Machine", id);
        machine.Subgraph = std::move(inner.Prototype);
        Prototype->Nodes.push_back(std::move(machine));
        return *this;
    }
    // A transition from `from` to each of `to` in order (the last is its target).
    MachineBuilder& Link(uint64_t id, uint64_t from, std::vector<uint64_t> to, const Decision& decision)
    {
        PrototypeNode transition = MotionNode("Transition", id);
        transition.Subgraph = TransitionPrototype(decision);
        Prototype->Nodes.push_back(std::move(transition));
        Prototype->Connections.push_back(Connection(0, from, "", id, ""));
        for (uint64_t target : to)
            Prototype->Connections.push_back(Connection(0, id, "", target, ""));
        return *this;
    }
};

// A root graph whose output is a machine (node 1).
std::unique_ptr<GraphPrototype> MachineGraph(MachineBuilder machine)
{
    auto prototype = MotionPrototype(Model);
    PrototypeNode node = MotionNode("State Machine", 1);
    node.Subgraph = std::move(machine.Prototype);
    prototype->Nodes.push_back(std::move(node));
    prototype->Connections.push_back(Connection(6, 1, "jointStatesA", 0, "JointStates"));
    return prototype;
}

class MotionStateMachine : public ::testing::Test {
protected:
    // Clips on the arm's joints whose first track starts at 0 (A, 1 s), 1 (B, 1 s) and 2 (L, 2 s).
    MotionStateMachine()
        : A(AddMotion(500, LinearClip(2, 1.0f, 0.1f, 0.0f))), B(AddMotion(501, LinearClip(2, 1.0f, 0.1f, 1.0f))),
          L(AddMotion(502, LinearClip(2, 2.0f, 0.1f, 2.0f)))
    {
    }

    Ref<MotionGraph::MotionGraph> Build(std::unique_ptr<GraphPrototype> prototype)
    {
        m_Prototypes.push_back(std::move(prototype));
        Ref<MotionGraph::MotionGraph> graph =
            MotionGraph::Factory::CreateInstance(*m_Prototypes.back(), Model, m_Arm.Model, m_Arm.Data);
        if (graph)
            graph->Initialize(nullptr);
        return graph;
    }
    static StateMachine& Machine(MotionGraph::MotionGraph& graph) { return static_cast<StateMachine&>(*graph.Nodes[0]); }
    static TransitionNode& Transition(StateMachine& machine, size_t state, size_t index = 0)
    {
        return *machine.States[state]->Transitions[index];
    }

    MotionClipProject m_Project;
    LoadedModel m_Arm;
    AssetHandle A, B, L;
    std::vector<std::unique_ptr<GraphPrototype>> m_Prototypes;
};

} // namespace

// Both transitions of the entry state are ready: the first in prototype order starts, and the second,
// never evaluated, keeps its event for a later check.
TEST_F(MotionStateMachine, TheFirstReadyTransitionStarts)
{
    Ref<MotionGraph::MotionGraph> graph = Build(MachineGraph(
        std::move(MachineBuilder().Quick(2, A).Quick(3, B).Quick(4, L).Link(5, 2, {3}, {.Duration = 0.2f}).Link(6, 2, {4}, {.Duration = 0.2f}))));
    ASSERT_TRUE(graph);
    StateMachine& machine = Machine(*graph);
    Transition(machine, 0, 0).ConditionGraph->Triggered = true;
    Transition(machine, 0, 1).ConditionGraph->Triggered = true;
    graph->Process(0.1f);
    EXPECT_EQ(machine.Current, &Transition(machine, 0, 0));
    EXPECT_FALSE(Transition(machine, 0, 0).ConditionGraph->Triggered);
    EXPECT_TRUE(Transition(machine, 0, 1).ConditionGraph->Triggered);
    // Halfway through the cross-fade from A at 0.1 s to B at 0.1 s.
    EXPECT_NEAR(graph->GetJointStates()->Positions()[0], 0.5 * 0.01 + 0.5 * 1.01, 1e-5);
    EXPECT_NEAR(graph->GetMotionTime(), 0.1f, 1e-6);
}

TEST_F(MotionStateMachine, AnAutomaticTransitionStartsWithItsDurationLeft)
{
    Ref<MotionGraph::MotionGraph> graph =
        Build(MachineGraph(std::move(MachineBuilder().Quick(2, A).Quick(3, B).Link(5, 2, {3}, {.Auto = true, .Duration = 0.25f}))));
    StateMachine& machine = Machine(*graph);
    for (int frame = 0; frame < 3; frame++) {
        EXPECT_EQ(machine.Current, machine.States[0].get()) << frame;
        graph->Process(0.25f);
    }
    EXPECT_FLOAT_EQ(machine.States[0]->GetMotionTime(), 0.75f);
    EXPECT_EQ(machine.Current, machine.States[0].get()) << "checked at 0.5, before the frame's advance";
    graph->Process(0.1f);
    EXPECT_EQ(machine.Current, &Transition(machine, 0));
}

// A 0.8 s frame ends a 0.5 s blend and runs the target (a full state) with the remaining 0.3 s.
TEST_F(MotionStateMachine, AFrameThatEndsTheBlendRunsTheTargetWithTheRest)
{
    Ref<MotionGraph::MotionGraph> graph =
        Build(MachineGraph(std::move(MachineBuilder().Quick(2, A).Full(3, B).Link(5, 2, {3}, {.Duration = 0.5f}))));
    ASSERT_TRUE(graph);
    StateMachine& machine = Machine(*graph);
    Transition(machine, 0).ConditionGraph->Triggered = true;
    graph->Process(0.8f);
    EXPECT_EQ(machine.Current, machine.States[1].get());
    EXPECT_NEAR(machine.States[1]->GetMotionTime(), 0.3f, 1e-6);
    EXPECT_NEAR(graph->GetJointStates()->Positions()[0], 1.03, 1e-6);
}

// Synchronised, the target starts at the source's normalised time and both advance at 1 / L.
TEST_F(MotionStateMachine, ASynchronisedTransitionSharesTheNormalisedTime)
{
    Ref<MotionGraph::MotionGraph> graph = Build(MachineGraph(
        std::move(MachineBuilder().Quick(2, L).Quick(3, A).Link(5, 2, {3}, {.Duration = 0.5f, .Synchronize = true}))));
    StateMachine& machine = Machine(*graph);
    graph->Process(0.8f);
    EXPECT_FLOAT_EQ(machine.States[0]->GetMotionTime(), 0.4f);
    Transition(machine, 0).ConditionGraph->Triggered = true;
    graph->Process(0.1f);
    // a = 0.2: L = 2 s x 0.8 + 1 s x 0.2 = 1.8 s.
    const float expected = 0.4f + 0.1f / 1.8f;
    EXPECT_NEAR(machine.States[0]->GetMotionTime(), expected, 1e-6);
    EXPECT_NEAR(machine.States[1]->GetMotionTime(), expected, 1e-6);
    TransitionNode& transition = Transition(machine, 0);
    EXPECT_NEAR(transition.GetMotionTime(), 0.2f, 1e-6);
    EXPECT_FLOAT_EQ(transition.out_jointStatesA.MotionDuration, 0.2f * 1.0f + 0.8f * 2.0f);

    TransitionNode instant(UUID(9), 2, 2);
    instant.Elapsed = 0.3f;
    EXPECT_EQ(instant.GetMotionTime(), 0.0f) << "no blend duration";
}

// A machine that is a state checks its own transitions before it runs its current state.
TEST_F(MotionStateMachine, AMachineInsideAMachine)
{
    MachineBuilder inner;
    inner.Quick(20, A).Quick(21, B).Link(22, 20, {21}, {.Duration = 0.2f});
    Ref<MotionGraph::MotionGraph> graph = Build(
        MachineGraph(std::move(MachineBuilder().Nested(2, std::move(inner)).Quick(3, L).Link(5, 2, {3}, {.Duration = 0.2f}))));
    ASSERT_TRUE(graph);
    StateMachine& outer = Machine(*graph);
    auto& nested = static_cast<StateMachine&>(*outer.States[0]);
    EXPECT_EQ(nested.Owner, &outer);
    EXPECT_EQ(nested.States[0]->Owner, &nested);

    graph->Process(0.1f);
    EXPECT_NEAR(graph->GetJointStates()->Positions()[0], 0.01, 1e-6) << "the inner entry state plays";
    Transition(nested, 0).ConditionGraph->Triggered = true;
    Transition(outer, 0).ConditionGraph->Triggered = true;
    graph->Process(0.1f);
    EXPECT_EQ(outer.Current, &Transition(outer, 0)) << "the inner machine's own transition came first";
    // The outer blend advances the inner machine, which runs its current state with that state's checks.
    EXPECT_EQ(nested.Current, &Transition(nested, 0));
    EXPECT_FALSE(Transition(nested, 0).ConditionGraph->Triggered);
}

// Two transitions that switch at once, taking no time, are cut off within the frame, with one warning.
TEST_F(MotionStateMachine, ACycleOfInstantTransitionsDropsTheFrame)
{
    const Decision instant{.Duration = 0.0f, .AlwaysTriggered = true};
    Ref<MotionGraph::MotionGraph> graph =
        Build(MachineGraph(std::move(MachineBuilder().Quick(2, A).Quick(3, B).Link(5, 2, {3}, instant).Link(6, 3, {2}, instant))));
    ASSERT_TRUE(graph);
    LogCapture log;
    graph->Process(0.1f);
    graph->Process(0.1f);
    const std::string warning = "Motion state machine 1 cycles through transitions without time passing; frame time dropped";
    const std::string text = log.Text();
    EXPECT_NE(text.find(warning), std::string::npos) << text;
    EXPECT_EQ(text.find(warning), text.rfind(warning));
}

TEST(MotionStateMachineTrigger, FiresInEveryFrameItsFlagSelects)
{
    struct Case {
        bool Value, IfTrue, IfFalse;
        size_t Fired;
    } cases[] = {{false, true, true, 3}, {false, true, false, 0}, {true, true, false, 3}, {true, false, true, 0}};
    for (const Case& c : cases) {
        NodeHarness trigger("Bool Trigger");
        trigger.Set("Value", c.Value).Set("TriggerIfTrue", c.IfTrue).Set("TriggerIfFalse", c.IfFalse).Init();
        auto fired = Listen(*trigger.Node, "OnTrigger");
        for (int frame = 0; frame < 3; frame++)
            EXPECT_EQ(trigger.Node->Process(0.25f), 0.25f);
        EXPECT_EQ(fired->size(), c.Fired) << c.Value << c.IfTrue << c.IfFalse;
        for (Identifier id : *fired)
            EXPECT_EQ(id, Identifier("Trigger"));
    }
}

// Which states a transition joins, and the machines that cannot be made.
TEST_F(MotionStateMachine, TransitionsJoinTheStatesTheirLastConnectionsName)
{
    Ref<MotionGraph::MotionGraph> graph =
        Build(MachineGraph(std::move(MachineBuilder().Quick(2, A).Quick(3, B).Quick(4, L).Link(5, 2, {3, 4}, {}))));
    ASSERT_TRUE(graph);
    StateMachine& machine = Machine(*graph);
    EXPECT_EQ(Transition(machine, 0).Source, machine.States[0].get());
    EXPECT_EQ(Transition(machine, 0).Target, machine.States[2].get());
    EXPECT_EQ(Transition(machine, 0).Owner, &machine);

    struct Case {
        const char* Name;
        MachineBuilder Machine;
    };
    std::vector<Case> refused;
    refused.push_back({"a transition back into its source", std::move(MachineBuilder().Quick(2, A).Quick(3, B).Link(5, 2, {2}, {}))});
    refused.push_back({"a transition out of no state", std::move(MachineBuilder().Quick(2, A).Link(5, 9, {2}, {}))});
    refused.push_back({"no states", MachineBuilder()});
    // A condition graph from a damaged pack: an output missing, or of another type.
    MachineBuilder noDuration = std::move(MachineBuilder().Quick(2, A).Quick(3, B).Link(5, 2, {3}, {}));
    noDuration.Prototype->Nodes.back().Subgraph->Outputs.pop_back();
    refused.push_back({"a condition graph without its Duration output", std::move(noDuration)});
    MachineBuilder floatAuto = std::move(MachineBuilder().Quick(2, A).Quick(3, B).Link(5, 2, {3}, {}));
    floatAuto.Prototype->Nodes.back().Subgraph->Outputs[0] = Endpoint("Auto", 1.0f);
    refused.push_back({"a condition graph whose Auto output is a float", std::move(floatAuto)});
    for (Case& c : refused)
        EXPECT_FALSE(Build(MachineGraph(std::move(c.Machine)))) << c.Name;
}
