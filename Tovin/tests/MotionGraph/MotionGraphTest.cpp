/*
 * Covers the life of a whole motion graph: creating it from a prototype, initialising it with or
 * without an earlier instance, processing it, and passing events through it. The tests call
 * Initialize themselves, since several look at the state before it or at what it changes. A graph
 * keeps using its prototype and the loaded model, so these are declared first and outlive it.
 */
#include <vector>

#include <gtest/gtest.h>

#include "MotionGraph/MotionGraphTestSupport.h"
#include "Scene/GraphTestSupport.h"
#include "Support/PrototypeFixtures.h"
#include "Tovin/MotionGraph/MotionGraph.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Creates a graph without initialising it. The prototype is taken by reference and must outlive
// the result.
Ref<MotionGraph::MotionGraph> Build(const GraphPrototype& prototype, const LoadedModel& model)
{
    return MotionGraph::Factory::CreateInstance(prototype, prototype.TargetAssetHandle, model.Model, model.Data);
}

// Copies the states out, so the result stays valid when the graph goes on. A graph that has none
// gives an empty vector, which fails a comparison instead of dereferencing null.
std::vector<double> JointStatesOf(MotionGraph::MotionGraph& graph)
{
    const MotionGraph::JointStates* states = graph.GetJointStates();
    return states ? states->Values : std::vector<double>{};
}

} // namespace

TEST(MotionGraph, AnUndrivenJointStatesOutputShowsTheRestPose)
{
    // The arm's keyframe supplies the rest pose; without one it is all zeros. Both rows list two
    // positions followed by two velocities.
    struct Case {
        LoadedModel::Kind Model;
        std::vector<double> Expected;
    } cases[] = {
        {LoadedModel::Kind::Arm, {0.3, -0.6, 0.1, 0.2}},
        {LoadedModel::Kind::ArmWithoutKeyframe, {0.0, 0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        LoadedModel model(c.Model);
        const std::unique_ptr<GraphPrototype> prototype = MotionPrototype(7); // outlives the graph
        Ref<MotionGraph::MotionGraph> graph = Build(*prototype, model);
        ASSERT_TRUE(graph);
        EXPECT_EQ(graph->GetJointStates(), nullptr) << "the placeholder until Initialize";
        // Processing ahead of Initialize must be harmless, and the rest pose must still appear
        // afterwards.
        graph->Process(0.02f);
        graph->Initialize(nullptr);
        EXPECT_EQ(JointStatesOf(*graph), c.Expected);
        EXPECT_EQ(graph->GetMotionDuration(), 0.0f);
        EXPECT_EQ(graph->GetMotionTime(), 0.0f);
    }

    // A graph without the output cannot say what its joint states are.
    LoadedModel model;
    auto prototype = std::make_unique<GraphPrototype>(AssetHandle(7));
    // Creation succeeds even so; the lack of the output shows first in Initialize, as an
    // exception.
    Ref<MotionGraph::MotionGraph> bare = Build(*prototype, model);
    ASSERT_TRUE(bare);
    EXPECT_THROW(bare->Initialize(nullptr), std::out_of_range);
}

TEST(MotionGraph, ADrivenJointStatesOutputStaysOnItsNode)
{
    LoadedModel model;
    auto prototype = MotionPrototype(7);
    prototype->Nodes.push_back(MotionNode("Current Pose", 10));
    prototype->Connections.push_back(Connection(6, 10, "JointStates", 0, "JointStates"));
    Ref<MotionGraph::MotionGraph> graph = Build(*prototype, model);
    ASSERT_TRUE(graph);
    graph->Initialize(nullptr);
    // The pose is changed after Initialize, so the 0.75 can only appear if the output still
    // follows the node and is not a copy made earlier. The first position is 0 and not the rest
    // pose's 0.3 for the same reason.
    model.Data->qpos[1] = 0.75;
    graph->Process(0.02f);
    EXPECT_EQ(JointStatesOf(*graph), (std::vector<double>{0.0, 0.75, 0.0, 0.0}));
    // The graph's own rest-pose storage stays empty, because a driven output has no use for it.
    EXPECT_TRUE(graph->DefaultJointStates.Values.empty());
}

// The inputs of the instance a graph replaces: same id and main type, by value (strings by text, vec3 by
// its floats); a kind that differs is left as the new graph has it.
TEST(MotionGraph, InitializeTakesOverThePreviousInputs)
{
    LoadedModel model;
    auto old = MotionPrototype(7);
    // Gain is an int here and a float in the new graph, and Gone has no counterpart there; these
    // are the two cases that must not be carried over.
    old->Inputs = {Endpoint("Armed", true),        Endpoint("Count", int32_t(4)), Endpoint("Speed", 2.5f),
                   Endpoint("Label", "walk"),      Endpoint("Aim", Vec3(1, 2, 3)), Endpoint("Gain", int32_t(9)),
                   Endpoint("Gone", int32_t(1))};
    auto fresh = MotionPrototype(7);
    fresh->Inputs = {Endpoint("Armed", false),   Endpoint("Count", int32_t(0)), Endpoint("Speed", 0.0f),
                     Endpoint("Label", "idle"),  Endpoint("Aim", Vec3(0, 0, 0)), Endpoint("Gain", 0.5f)};
    Ref<MotionGraph::MotionGraph> previous = Build(*old, model);
    Ref<MotionGraph::MotionGraph> graph = Build(*fresh, model);
    ASSERT_TRUE(previous && graph);
    previous->Initialize(nullptr);
    graph->Initialize(previous);
    // Dereferences the result of FindInput, so it may only be used for inputs that exist. That is
    // why Gone is checked through the pointer.
    auto input = [&](const char* name) { return *graph->FindInput(Identifier(name)); };
    EXPECT_TRUE(input("Armed").GetBool());
    EXPECT_EQ(input("Count").GetInt32(), 4);
    EXPECT_EQ(input("Speed").GetFloat32(), 2.5f);
    EXPECT_EQ(input("Label").GetString(), "walk");
    EXPECT_EQ(input("Aim")["z"].GetFloat32(), 3.0f);
    EXPECT_EQ(input("Gain").GetFloat32(), 0.5f) << "an int32 input is not copied into a float";
    EXPECT_EQ(graph->FindInput(Identifier("Gone")), nullptr);
    // One reference is the test's own; a higher count would mean the new graph keeps the old one
    // alive.
    EXPECT_EQ(previous->GetRefCount(), 1u) << "Initialize released its source";
}

TEST(MotionGraph, GraphInputEventsAreFiredByIdAndRoutedToTheQueue)
{
    LoadedModel model;
    auto prototype = MotionPrototype(7);
    // Joins the graph's input event Jump straight to its output event Landed, with no node between
    // them.
    prototype->Connections.push_back(Connection(8, 0, "Jump", 0, "Landed"));
    Ref<MotionGraph::MotionGraph> graph = Build(*prototype, model);
    ASSERT_TRUE(graph);
    EXPECT_TRUE(graph->FireInputEvent(Identifier("Jump")));
    // An id the graph doesn't have is reported by false, and the single entry expected below shows
    // that it queues nothing.
    EXPECT_FALSE(graph->FireInputEvent(Identifier("Crouch")));
    std::vector<uint32_t> ids;
    // Events wait in the queue until this call hands them to the callback. Hashes are collected
    // because the event carries Jump, the id that was fired, and not the name of the output it
    // left by.
    graph->HandleOutgoingEvents([&](const GraphEvent& event) { ids.push_back(event.GetID().GetHash()); });
    EXPECT_EQ(ids, std::vector<uint32_t>{Identifier("Jump").GetHash()}) << "kind 8 passes the id it receives";
}
