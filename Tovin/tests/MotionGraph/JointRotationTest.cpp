/*
 * Runs the "Set Joint Rotation" node on a small MuJoCo model and compares the joint states it puts
 * out with expected arrays. A fixture owns the model, an input pose and the node harness: its
 * constructor binds the stream and the pins, a test then calls Init and one Process per frame, and
 * Out reads the result. Positions and velocities share one flat array, so expected entries are the
 * qpos values followed by the qvel values.
 */
#include <vector>

#include <gtest/gtest.h>

#include "MotionGraph/MotionGraphTestSupport.h"
#include "MotionGraph/TextModel.h"
#include "Tovin/MotionGraph/Nodes/NodeBase.h"
#include "Tovin/MotionGraph/Nodes/SetJointRotation.h"

using namespace Tovin;
using Testing::NodeHarness;
using Testing::TextModel;

namespace {

// qpos: h1 0, h2 1, ball 2..5, loose 6; qvel: h1 0, h2 1, ball 2..4, loose 5.
const char* BodiesXml = R"(<mujoco><compiler angle="radian"/><worldbody>
  <body name="twohinges"><joint name="h1" axis="0 1 0"/><joint name="h2" axis="1 0 0"/><geom size="0.05"/><site name="mark"/></body>
  <body name="ball" pos="1 0 0"><joint name="b" type="ball"/><geom size="0.05"/></body>
  <body name="loose" pos="2 0 0"><joint name="loose_hinge" axis="0 1 0"/><geom size="0.05"/></body>
</worldbody><actuator>
  <position joint="h1" kp="10"/><position joint="h2" kp="10"/><motor joint="b" gear="1 0 0 0 0 0"/>
</actuator></mujoco>)";

MotionGraph::JointStates Incoming()
{
    // Seven positions and six velocities make 13 entries. Their values all differ, so an entry
    // that is overwritten or shifted shows up in a comparison.
    MotionGraph::JointStates states = MotionGraph::JointStates::CreateValue(7, 6);
    states.Values = {1, 2, 3, 4, 5, 6, 7, 10, 20, 30, 40, 50, 60};
    return states;
}

struct Fixture {
    TextModel Bodies{BodiesXml};
    MotionGraph::JointStates In = Incoming();
    NodeHarness Node{"Set Joint Rotation", 7, 6};

    Fixture(int body, float angle, bool additive, bool connected = true)
    {
        // With connected false the stream slot is left unbound, which is how a test gets the
        // node's behaviour without an input.
        if (connected)
            Node.Node->Streams.InStreams.at(Identifier("JointStates")) = MotionGraph::JointStatesView(In);
        Node.Set("Body", int32_t(body)).Set("TargetAngle", angle).Set("Additive", additive);
    }
    std::vector<double> Out() const { return Node.OutJointStates().Values; }
};

} // namespace

TEST(JointRotation, SetsEveryCoordinateOfTheBodysJointsAndZeroesTheirVelocities)
{
    TextModel probe(BodiesXml);
    ASSERT_TRUE(probe.Model);
    struct Case {
        const char* Name;
        int Body;
        std::vector<double> Expected;
    };
    // Body 1..2 of the qpos part is overwritten for the two hinges and their velocities 10 and 20
    // become 0. The ball joint takes the plain 0.3 in all four quaternion entries, with no
    // normalising. A site stands for the body it sits on.
    const Case cases[] = {
        {"two hinges", probe.Body("twohinges"), {0.3, 0.3, 3, 4, 5, 6, 7, 0, 0, 30, 40, 50, 60}},
        {"site on it", probe.Site("mark"), {0.3, 0.3, 3, 4, 5, 6, 7, 0, 0, 30, 40, 50, 60}},
        {"ball joint", probe.Body("ball"), {1, 2, 0.3, 0.3, 0.3, 0.3, 7, 10, 20, 0, 0, 0, 60}},
        {"unactuated joint", probe.Body("loose"), {1, 2, 3, 4, 5, 6, 7, 10, 20, 30, 40, 50, 60}},
        {"none", -1, {1, 2, 3, 4, 5, 6, 7, 10, 20, 30, 40, 50, 60}},
    };
    for (const Case& c : cases) {
        Fixture f(c.Body, 0.3f, false);
        ASSERT_TRUE(f.Bodies.Model);
        f.Node.Init(f.Bodies.Model, f.Bodies.Data).Process();
        const std::vector<double> out = f.Out();
        // This has to abort the test, because the loop indexes Expected by the output's length.
        ASSERT_EQ(out.size(), c.Expected.size()) << c.Name;
        for (size_t i = 0; i < out.size(); i++)
            EXPECT_NEAR(out[i], c.Expected[i], 1e-7) << c.Name << " entry " << i;
    }
}

TEST(JointRotation, AdditiveOffsetsTheInputOrAccumulatesWithoutOne)
{
    Fixture connected(1, 0.5f, true);
    ASSERT_TRUE(connected.Bodies.Model);
    connected.Node.Init(connected.Bodies.Model, connected.Bodies.Data).Process().Process();
    // Two frames still give 1 + 0.5 = 1.5, not 2.0, since each frame starts from the input again.
    EXPECT_EQ(connected.Out()[0], 1.5);
    EXPECT_EQ(connected.Out()[1], 2.5);

    // Nothing connected: the output starts at the rest pose (0) and is never refreshed, so it grows.
    Fixture unconnected(1, 0.5f, true, false);
    unconnected.Node.Init(unconnected.Bodies.Model, unconnected.Bodies.Data).Process().Process().Process();
    EXPECT_EQ(unconnected.Out()[0], 1.5);
    // Entry 6 belongs to the loose hinge, which is not on body 1, so it keeps its rest value.
    EXPECT_EQ(unconnected.Out()[6], 0.0);
}

TEST(JointRotation, RebuildsItsChainOnlyWhenTheBodyChanges)
{
    Fixture f(1, 0.1f, false);
    ASSERT_TRUE(f.Bodies.Model);
    f.Node.Init(f.Bodies.Model, f.Bodies.Data).Process();
    f.Node.Input("TargetAngle").Set(0.2f);
    f.Node.Process();
    auto& node = static_cast<MotionGraph::SetJointRotation&>(*f.Node.Node);
    // Two frames with different angles share one build; the new angle must still reach the output.
    EXPECT_EQ(node.ChainBuilds, 1u);
    EXPECT_NEAR(f.Out()[0], 0.2, 1e-7);
    f.Node.Input("Body").Set(int32_t(2));
    f.Node.Process();
    EXPECT_EQ(node.ChainBuilds, 2u);
    // Body 2 carries the ball joint, whose qpos entries start at 2.
    EXPECT_NEAR(f.Out()[2], 0.2, 1e-7);

    // Without data only the input passes through.
    Fixture noData(1, 0.1f, false);
    noData.Node.Init(noData.Bodies.Model, nullptr).Process();
    EXPECT_EQ(noData.Out(), Incoming().Values);
}
