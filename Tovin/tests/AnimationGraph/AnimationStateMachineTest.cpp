#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "AnimationGraph/AnimationClipTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/AnimationGraph/Nodes/StateMachine.h"

using namespace Tovin;
using namespace Tovin::Testing;
using AnimationGraph::QuickState;
using AnimationGraph::StateMachine;
using AnimationGraph::TransitionNode;

namespace {

const std::string FailureText = "please check any nodes with bone inputs to see if those bones exist in new mesh!";

// How a transition decides: its graph's outputs, and whether a Bool Trigger fires its "Transition" event in
// every evaluation.
struct Decision {
    bool Auto = false;
    GraphValue::Value Duration = 0.0f;
    bool Synchronize = false;
    bool AlwaysTriggered = false;
};

std::unique_ptr<GraphPrototype> TransitionPrototype(AssetHandle mesh, const Decision& decision)
{
    auto prototype = std::make_unique<GraphPrototype>(mesh);
    prototype->Outputs = {Endpoint("Auto", decision.Auto), Endpoint("Synchronize", decision.Synchronize),
                          Endpoint("Duration", decision.Duration)};
    if (decision.AlwaysTriggered) {
        prototype->Nodes.push_back(AnimationNode("Bool Trigger", 90, {Endpoint("Value", false), Endpoint("TriggerIfTrue", true),
                                                                      Endpoint("TriggerIfFalse", true)}));
        prototype->Connections.push_back(Connection(13, 90, "OnTrigger", 0, "Transition"));
    }
    return prototype;
}

// The nested prototype of a machine, filled state by state and transition by transition.
struct MachineBuilder {
    AssetHandle Mesh;
    std::unique_ptr<GraphPrototype> Prototype = std::make_unique<GraphPrototype>(Mesh);

    MachineBuilder&& Quick(uint64_t id, AssetHandle clip)
    {
        Prototype->Nodes.push_back(AnimationNode("Quick State", id, {Endpoint("Animation", int64_t(uint64_t(clip)))}));
        return std::move(*this);
    }
    // A state whose nested graph is a looping player of the clip.
    MachineBuilder&& Full(uint64_t id, AssetHandle clip)
    {
        PrototypeNode state = AnimationNode("State", id);
        state.Subgraph = AnimationPrototype(Mesh);
        state.Subgraph->Nodes.push_back(PlayerNode(id * 100, clip));
        state.Subgraph->Connections.push_back(Connection(6, id * 100, "Pose", 0, "Pose"));
        Prototype->Nodes.push_back(std::move(state));
        return std::move(*this);
    }
    MachineBuilder&& Nested(uint64_t id, MachineBuilder inner)
    {
        PrototypeNode machine = AnimationNode("State Machine", id);
        machine.Subgraph = std::move(inner.Prototype);
        Prototype->Nodes.push_back(std::move(machine));
        return std::move(*this);
    }
    // A transition from `from` to each of `to` in order (the last is its target).
    MachineBuilder&& Link(uint64_t id, uint64_t from, std::vector<uint64_t> to, const Decision& decision)
    {
        PrototypeNode transition = AnimationNode("Transition", id);
        transition.Subgraph = TransitionPrototype(Mesh, decision);
        Prototype->Nodes.push_back(std::move(transition));
        Prototype->Connections.push_back(Connection(0, from, "", id, ""));
        for (uint64_t target : to)
            Prototype->Connections.push_back(Connection(0, id, "", target, ""));
        return std::move(*this);
    }
};

class AnimationStateMachine : public ClipRigTest {
protected:
    MachineBuilder Machine() const { return MachineBuilder{m_Three.MeshHandle}; }

    // A root graph whose "Pose" is a machine's (node 1).
    Ref<AnimationGraph::AnimationGraph> Build(MachineBuilder machine)
    {
        auto prototype = AnimationPrototype(m_Three.MeshHandle);
        PrototypeNode node = AnimationNode("State Machine", 1);
        node.Subgraph = std::move(machine.Prototype);
        prototype->Nodes.push_back(std::move(node));
        prototype->Connections.push_back(Connection(6, 1, "Pose", 0, "Pose"));
        return Instantiate(std::move(prototype), m_Three.MeshHandle);
    }
    static StateMachine& MachineOf(AnimationGraph::AnimationGraph& graph) { return static_cast<StateMachine&>(*graph.Nodes[0]); }
    static TransitionNode& Transition(StateMachine& machine, size_t state, size_t index = 0)
    {
        return *machine.States[state]->Transitions[index];
    }
    static float ArmDegrees(const Pose& pose) { return glm::degrees(glm::angle(pose.GetBoneTransforms()[3].Rotation)); }
    static float SpineY(const Pose& pose) { return pose.GetBoneTransforms()[2].Translation.y; }
};

} // namespace

TEST_F(AnimationStateMachine, TheCatalogueHoldsTheStateMachineNodes)
{
    const std::vector<std::pair<const char*, std::type_index>> keys = {
        {"Quick State", typeid(QuickState)},
        {"State", typeid(AnimationGraph::State)},
        {"State Machine", typeid(StateMachine)},
        {"Transition", typeid(TransitionNode)},
        {"Bool Trigger", typeid(AnimationGraph::BoolTrigger)}};
    for (const auto& [key, type] : keys) {
        ASSERT_TRUE(AnimationGraph::Factory::Contains(Identifier(key))) << key;
        std::unique_ptr<AnimationGraph::NodeProcessor> node(AnimationGraph::Factory::Registry.at(Identifier(key))(UUID(1), 3));
        EXPECT_EQ(std::type_index(typeid(*node)), type) << key;
    }
}

// "Lift" (2 s) hands over to "Turn" when 0.5 s of it are left: the check at time 0.75 passes, the one before
// does not, and the cross-fade then runs with the frame's whole step.
TEST_F(AnimationStateMachine, AnAutomaticTransitionBeginsWhenTheRestOfTheSourceFitsTheBlend)
{
    auto graph = Build(Machine().Quick(10, m_Clips.Lift).Quick(11, m_Clips.Turn).Link(20, 10, {11}, {.Auto = true, .Duration = 0.5f}));
    ASSERT_TRUE(graph);
    StateMachine& machine = MachineOf(*graph);
    for (int frame = 0; frame < 6; frame++) {
        graph->Process(0.25f);
        EXPECT_EQ(machine.Current, machine.States[0].get()) << frame;
    }
    EXPECT_NEAR(machine.States[0]->GetAnimationTime(), 0.75f, 1e-6f);
    graph->Process(0.25f);
    ASSERT_EQ(machine.Current, &Transition(machine, 0));
    EXPECT_NEAR(Transition(machine, 0).Elapsed, 0.25f, 1e-6f);
}

// A 0.25 s blend from the bind-posed "Lift" start into "Turn": dt 0.1 shows a = 0.4 of the target; dt 0.3
// ends it in the same frame, the target running the 0.05 s left.
TEST_F(AnimationStateMachine, ATransitionBlendsBothStatesAndHandsOnTheTimeLeft)
{
    const struct {
        float Dt;
        bool Ends;
    } cases[] = {{0.1f, false}, {0.3f, true}};
    for (const auto& c : cases) {
        auto graph = Build(Machine().Quick(10, m_Clips.Lift).Quick(11, m_Clips.Turn).Link(20, 10, {11}, {.Duration = 0.25f}));
        ASSERT_TRUE(graph);
        StateMachine& machine = MachineOf(*graph);
        Transition(machine, 0).ConditionGraph->Triggered = true;
        graph->Process(c.Dt);
        auto& target = static_cast<QuickState&>(*machine.States[1]);
        const Pose& pose = *graph->GetPose();
        if (!c.Ends) {
            ASSERT_EQ(machine.Current, &Transition(machine, 0));
            graph->Process(0.0f); // nothing moves in a frame of no time
            EXPECT_NEAR(target.Time, 0.1f, 1e-5f);
            const float a = 0.4f;
            EXPECT_NEAR(ArmDegrees(pose), a * TurnArmDegrees(0.1f), 0.05f);
            EXPECT_NEAR(SpineY(pose), (1.0f - a) * LiftSpineTranslation(0.1f).y + a * 1.0f, 1e-3f);
        } else {
            ASSERT_EQ(machine.Current, machine.States[1].get());
            EXPECT_NEAR(target.Time, 0.05f, 1e-5f);
            EXPECT_NEAR(ArmDegrees(pose), TurnArmDegrees(0.05f), 0.05f);
        }
    }
}

// Synchronised, "Turn" (1 s) starts at "Lift"'s normalised time and both keep one normalised time.
TEST_F(AnimationStateMachine, ASynchronisedTransitionKeepsBothStatesInStep)
{
    auto graph =
        Build(Machine().Quick(10, m_Clips.Lift).Quick(11, m_Clips.Turn).Link(20, 10, {11}, {.Duration = 1.0f, .Synchronize = true}));
    ASSERT_TRUE(graph);
    StateMachine& machine = MachineOf(*graph);
    graph->Process(0.5f); // Lift at 0.25
    Transition(machine, 0).ConditionGraph->Triggered = true;
    graph->Process(0.2f);
    auto& source = static_cast<QuickState&>(*machine.States[0]);
    auto& target = static_cast<QuickState&>(*machine.States[1]);
    for (int frame = 0; frame < 3; frame++) {
        EXPECT_NEAR(target.Time, source.Time, 1e-5f) << frame;
        graph->Process(0.1f);
    }
    EXPECT_GT(source.Time, 0.25f);
}

// Both transitions of the entry state are ready: the first in prototype order starts, and the second,
// never evaluated, keeps its request for a later check.
TEST_F(AnimationStateMachine, TheFirstReadyTransitionWinsAndTheOthersKeepTheirRequests)
{
    auto graph = Build(Machine()
                           .Quick(10, m_Clips.Turn)
                           .Quick(11, m_Clips.Lift)
                           .Quick(12, m_Clips.Lift)
                           .Link(20, 10, {11}, {.Duration = 0.5f})
                           .Link(21, 10, {12}, {.Duration = 0.5f}));
    ASSERT_TRUE(graph);
    StateMachine& machine = MachineOf(*graph);
    Transition(machine, 0, 0).ConditionGraph->Triggered = true;
    Transition(machine, 0, 1).ConditionGraph->Triggered = true;
    graph->Process(0.1f);
    EXPECT_EQ(machine.Current, &Transition(machine, 0, 0));
    EXPECT_FALSE(Transition(machine, 0, 0).ConditionGraph->Triggered);
    EXPECT_TRUE(Transition(machine, 0, 1).ConditionGraph->Triggered);
}

// An entry state that is itself a machine plays its own entry state, and the outer pose is the inner one.
TEST_F(AnimationStateMachine, ANestedEntryMachinePlaysItsFirstState)
{
    auto graph = Build(Machine().Nested(10, Machine().Full(30, m_Clips.Turn).Quick(31, m_Clips.Lift)).Quick(11, m_Clips.Lift));
    ASSERT_TRUE(graph);
    StateMachine& outer = MachineOf(*graph);
    auto& inner = static_cast<StateMachine&>(*outer.States[0]);
    graph->Process(0.5f);
    EXPECT_EQ(outer.Current, &inner);
    EXPECT_EQ(inner.Current, inner.States[0].get());
    const Pose& pose = *graph->GetPose();
    EXPECT_NEAR(ArmDegrees(pose), TurnArmDegrees(0.5f), 0.05f);
    for (uint32_t slot = 0; slot < pose.NumBones; slot++)
        ExpectSlotNear(pose.GetBoneTransforms()[slot], inner.out_Pose->GetBoneTransforms()[slot], std::to_string(slot));
}

// A quick state plays at the clip's own rate whatever the asset's speed, and loops; an automatic
// transition out of the entry quick state measures the clip from the first frame on.
TEST_F(AnimationStateMachine, AQuickStateLoopsAtTheClipsRate)
{
    const AssetHandle slow = AddClipAsset(m_Three, "Turn", 0.5f);
    auto graph = Build(Machine().Quick(10, slow).Quick(11, m_Clips.Lift).Link(20, 10, {11}, {.Auto = true, .Duration = 0.2f}));
    ASSERT_TRUE(graph);
    StateMachine& machine = MachineOf(*graph);
    auto& state = static_cast<QuickState&>(*machine.States[0]);
    EXPECT_NEAR(state.GetAnimationDuration(), 1.0f, 1e-5f);
    graph->Process(0.25f);
    EXPECT_EQ(machine.Current, &state) << "no transition in the first frame";
    EXPECT_NEAR(state.Time, 0.25f, 1e-5f);
    EXPECT_NEAR(ArmDegrees(*graph->GetPose()), TurnArmDegrees(0.25f), 0.05f);

    auto looping = Build(Machine().Quick(10, slow));
    ASSERT_TRUE(looping);
    auto& alone = static_cast<QuickState&>(*MachineOf(*looping).States[0]);
    looping->Process(0.6f);
    looping->Process(0.6f);
    EXPECT_NEAR(alone.Time, 0.2f, 1e-4f);
}

TEST_F(AnimationStateMachine, ABoolTriggerFiresInEveryFrameItsFlagSelects)
{
    const struct {
        bool Value, IfTrue, IfFalse;
        int Fires;
    } cases[] = {{false, true, true, 3}, {false, true, false, 0}, {true, true, false, 3}, {true, false, true, 0}};
    for (const auto& c : cases) {
        AnimationNodeHarness trigger("Bool Trigger");
        trigger.Set("Value", c.Value).Set("TriggerIfTrue", c.IfTrue).Set("TriggerIfFalse", c.IfFalse).Init();
        int& fired = trigger.Count("OnTrigger");
        for (int frame = 0; frame < 3; frame++)
            trigger.Process(0.1f);
        EXPECT_EQ(fired, c.Fires) << c.Value << c.IfTrue << c.IfFalse;
        if (c.Fires)
            EXPECT_EQ(trigger.Fired.front(), Identifier("Trigger"));
    }
}

// Two transitions of no duration, each always ready: the machine stops after 64 changes, says so once and
// the frame ends.
TEST_F(AnimationStateMachine, ACycleOfInstantTransitionsDropsTheFrame)
{
    const Decision instant{.Duration = 0.0f, .AlwaysTriggered = true};
    auto graph = Build(Machine().Quick(10, m_Clips.Turn).Quick(11, m_Clips.Lift).Link(20, 10, {11}, instant).Link(21, 11, {10}, instant));
    ASSERT_TRUE(graph);
    LogCapture log;
    graph->Process(0.1f);
    graph->Process(0.1f);
    const std::string warning = fmt::format(
        "Animation state machine {} cycles through transitions without time passing; frame time dropped", uint64_t(1));
    EXPECT_EQ(log.Count(warning), 1u) << log.Text();
}

// Condition graphs whose outputs are missing or mistyped fail the instantiation with the transition's line
// and then the one message.
TEST_F(AnimationStateMachine, ATransitionWithoutItsOutputsFailsTheInstantiation)
{
    const struct {
        const char* What;
        const char* Line;
        std::function<void(GraphPrototype&)> Spoil;
    } cases[] = {
        {"no Synchronize", "Animation graph transition 20 lacks the output 'Synchronize' of type bool",
         [](GraphPrototype& p) { p.Outputs.erase(p.Outputs.begin() + 1); }},
        {"int32 Duration", "Animation graph transition 20 lacks the output 'Duration' of type float32",
         [](GraphPrototype& p) { p.Outputs[2] = Endpoint("Duration", int32_t(1)); }},
    };
    for (const auto& c : cases) {
        MachineBuilder machine = Machine().Quick(10, m_Clips.Turn).Quick(11, m_Clips.Lift).Link(20, 10, {11}, {});
        c.Spoil(*machine.Prototype->Nodes.back().Subgraph);
        LogCapture log;
        EXPECT_NO_THROW(EXPECT_FALSE(Build(std::move(machine))) << c.What);
        EXPECT_TRUE(log.Contains(c.Line)) << c.What << ": " << log.Text();
        EXPECT_EQ(log.Count(FailureText), 1u) << c.What << ": " << log.Text();
        EXPECT_LT(log.Text().find(c.Line), log.Text().find(FailureText)) << c.What;
    }
}

TEST_F(AnimationStateMachine, DanglingTransitionsFailTheMachine)
{
    const struct {
        const char* What;
        std::function<MachineBuilder(MachineBuilder)> Make;
    } cases[] = {
        {"no target", [this](MachineBuilder m) { return std::move(m.Quick(10, m_Clips.Turn).Link(20, 10, {}, {})); }},
        {"target not a state", [this](MachineBuilder m) { return std::move(m.Quick(10, m_Clips.Turn).Link(20, 10, {99}, {})); }},
        {"back into its source", [this](MachineBuilder m) { return std::move(m.Quick(10, m_Clips.Turn).Link(20, 10, {10}, {})); }},
        {"no condition graph",
         [this](MachineBuilder m) {
             m.Quick(10, m_Clips.Turn).Quick(11, m_Clips.Lift).Link(20, 10, {11}, {});
             m.Prototype->Nodes.back().Subgraph.reset();
             return std::move(m);
         }},
        {"transitions only",
         [](MachineBuilder m) {
             m.Link(20, 10, {11}, {});
             return std::move(m);
         }},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_NO_THROW(EXPECT_FALSE(Build(c.Make(Machine()))) << c.What);
        EXPECT_EQ(log.Count(FailureText), 1u) << c.What << ": " << log.Text();
    }
}

// A duration below 0 or not a number takes no time: the blend ends in its first frame, handing on no more
// than the frame had; two states of no length cross-fade synchronised without NaN.
TEST_F(AnimationStateMachine, BrokenDurationsEndTheBlendAtOnce)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float duration : {-1.0f, nan}) {
        auto graph = Build(Machine().Quick(10, m_Clips.Lift).Quick(11, m_Clips.Turn).Link(20, 10, {11}, {.Duration = duration}));
        ASSERT_TRUE(graph);
        StateMachine& machine = MachineOf(*graph);
        Transition(machine, 0).ConditionGraph->Triggered = true;
        graph->Process(0.1f);
        ASSERT_EQ(machine.Current, machine.States[1].get()) << duration;
        EXPECT_NEAR(static_cast<QuickState&>(*machine.States[1]).Time, 0.1f, 1e-5f) << duration;
    }
    auto graph = Build(Machine().Quick(10, 0).Quick(11, 0).Link(20, 10, {11}, {.Duration = 0.5f, .Synchronize = true}));
    ASSERT_TRUE(graph);
    StateMachine& machine = MachineOf(*graph);
    Transition(machine, 0).ConditionGraph->Triggered = true;
    graph->Process(0.1f);
    ASSERT_EQ(machine.Current, &Transition(machine, 0));
    const Pose& pose = *graph->GetPose();
    EXPECT_FALSE(std::isnan(pose.AnimationTime));
    EXPECT_FALSE(std::isnan(pose.GetBoneTransforms()[3].Rotation.w));
}
