/*
 * Runs the Rest Pose, Current Pose and Stored Pose nodes through a NodeHarness and compares their
 * output records with known numbers. A record keeps its positions and velocities in one flat
 * Values vector, so sizes 2 and 2 give four numbers to compare. Nodes are initialised with a
 * loaded MuJoCo model and its data, except where a missing model is the case under test.
 */
#include <vector>

#include <gtest/gtest.h>

#include "MotionGraph/MotionGraphTestSupport.h"
#include "Tovin/MotionGraph/Nodes/NodeBase.h"

using namespace Tovin;
using Tovin::Testing::LoadedModel;
using Tovin::Testing::NodeHarness;

namespace {

std::vector<double> Values(const MotionGraph::JointStates& states) { return states.Values; }

} // namespace

TEST(PoseSources, RestPoseIsTheFirstKeyframeElseQpos0)
{
    // The two arms differ in having a keyframe, so the second node has to fall back to the model's
    // qpos0, which gives zeros here.
    LoadedModel keyed(LoadedModel::Kind::Arm), plain(LoadedModel::Kind::ArmWithoutKeyframe);
    ASSERT_TRUE(keyed.Model && plain.Model);
    NodeHarness fromKey("Rest Pose", 2, 2);
    fromKey.Init(keyed.Model, keyed.Data);
    EXPECT_EQ(Values(fromKey.OutJointStates()), (std::vector<double>{0.3, -0.6, 0.1, 0.2}));
    NodeHarness fromQpos0("Rest Pose", 2, 2);
    fromQpos0.Init(plain.Model, plain.Data);
    EXPECT_EQ(Values(fromQpos0.OutJointStates()), (std::vector<double>{0.0, 0.0, 0.0, 0.0}));

    // Without a model the output keeps what it holds.
    NodeHarness none("Rest Pose", 2, 2);
    // 7.0 is a marker that neither pose above contains; it survives only if both Init and Process
    // leave the output alone.
    const_cast<MotionGraph::JointStates&>(none.OutJointStates()).Values[0] = 7.0;
    none.Init().Process();
    EXPECT_EQ(none.OutJointStates().Values[0], 7.0);
}

TEST(PoseSources, CurrentPoseReadsTheLiveSimulation)
{
    LoadedModel box(LoadedModel::Kind::FreeBox);
    ASSERT_TRUE(box.Model);
    NodeHarness node("Current Pose", uint32_t(box.Model->nq), uint32_t(box.Model->nv));
    node.Init(box.Model, box.Data);
    // Stepping after Init moves the state on, so a node that copied the pose once at Init would
    // fail the comparisons below.
    for (int i = 0; i < 10; i++)
        mj_step(box.Model, box.Data);
    node.Process();
    const MotionGraph::JointStates& states = node.OutJointStates();
    // A free joint has seven position numbers (three for translation, four for the quaternion) but
    // six velocities, so mixing up the two sizes shows here.
    ASSERT_EQ(states.NQ, 7u);
    ASSERT_EQ(states.NV, 6);
    EXPECT_EQ(std::vector<double>(states.Positions(), states.Positions() + 7), std::vector<double>(box.Data->qpos, box.Data->qpos + 7));
    EXPECT_EQ(std::vector<double>(states.Velocities(), states.Velocities() + 6), std::vector<double>(box.Data->qvel, box.Data->qvel + 6));
    // Guards against comparing two states at rest: index 2 is the vertical velocity, which gravity
    // makes negative.
    EXPECT_LT(states.Velocities()[2], 0.0) << "it falls";
}

TEST(PoseSources, StoredPoseSnapshotsOnItsEvents)
{
    LoadedModel arm;
    MotionGraph::JointStates initial = MotionGraph::JointStates::CreateValue(2, 2);
    MotionGraph::JointStates store = MotionGraph::JointStates::CreateValue(2, 2);
    initial.Values = {1, 2, 3, 4};
    store.Values = {5, 6, 7, 8};
    NodeHarness node("Stored Pose", 2, 2);
    // The streams hold views, so later writes to the two local records reach the node without
    // binding again. Both are bound before Init because Init already publishes the initial pose,
    // as the check before any Process shows.
    node.Node->Streams.InStreams.at(Identifier("InitialJointStates")) = MotionGraph::JointStatesView(initial);
    node.Node->Streams.InStreams.at(Identifier("StoreJointStates")) = MotionGraph::JointStatesView(store);
    node.Init(arm.Model, arm.Data);
    EXPECT_EQ(Values(node.OutJointStates()), (std::vector<double>{1, 2, 3, 4}));

    // Reset alone would leave {1, 2, 3, 4}; the stored values win because Store is applied after
    // it.
    node.Fire("Reset");
    node.Fire("Store");
    node.Process();
    EXPECT_EQ(Values(node.OutJointStates()), (std::vector<double>{5, 6, 7, 8})) << "Reset, then Store";

    // Two Stores before a frame: one snapshot, of the input as it is in that frame.
    node.Fire("Store");
    store.Values = {9, 9, 9, 9};
    node.Fire("Store");
    node.Process();
    // No Store is pending in this frame, so the zeros must not replace the snapshot.
    store.Values = {0, 0, 0, 0};
    node.Process();
    EXPECT_EQ(Values(node.OutJointStates()), (std::vector<double>{9, 9, 9, 9}));

    // A default value that is no joint-states record is not read as one.
    NodeHarness unbound("Stored Pose", 2, 2);
    // Plain integers stand where joint-states views are expected, so both Init and the Store have
    // to leave the output at its zeros.
    unbound.Set("InitialJointStates", int64_t(0)).Set("StoreJointStates", int64_t(0)).Init(arm.Model, arm.Data);
    unbound.Fire("Store");
    unbound.Process();
    EXPECT_EQ(Values(unbound.OutJointStates()), (std::vector<double>{0, 0, 0, 0}));
}
