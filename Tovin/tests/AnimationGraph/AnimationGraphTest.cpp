/*
 * Follows whole animation graphs through creation, initialisation and use: the pose they expose,
 * the input values they take over from an earlier graph, and the routes their events travel. Most
 * graphs come from Instantiate on a three-bone mesh; one is made by the factory directly so that
 * nodes can be added before Initialize. Stub nodes write into a list owned by the test, and Drain
 * empties the event queue, so a check sees just what was fired since the last one.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AnimationGraph/AnimationGraphTestSupport.h"
#include "Tovin/AnimationGraph/Nodes/SelectionNodes.h"
#include "Scene/SceneTestSupport.h"
#include "Support/AnimationGraphFixtures.h"
#include "Support/GraphValueFixtures.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/Renderer/Skeleton.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class AnimationGraphTest : public testing::Test {
protected:
    ScopedRuntimeAssets m_Assets;
    RiggedMesh m_Mesh = ThreeBoneMesh();
};

// Compares exactly, without a tolerance: these transforms should be copied from the skeleton or
// left at the identity, not computed.
void ExpectSame(const BoneTransform& actual, const BoneTransform& expected, const std::string& what)
{
    EXPECT_EQ(actual.Translation, expected.Translation) << what;
    EXPECT_EQ(actual.Scale, expected.Scale) << what;
    EXPECT_EQ(actual.Rotation, expected.Rotation) << what;
}

// A node with an input event "Go" (logged as "<tag> <id>") and an output event "Done".
struct EventNode : AnimationGraph::NodeProcessor {
    EventNode(UUID id, std::string tag, std::vector<std::string>& log) : NodeProcessor(id), Tag(std::move(tag)), Log(log)
    {
        // The handler captures this, so the node must keep its address. The graph holds nodes
        // through pointers, and growing its node list does not move them.
        RegisterInputEvent(Identifier("Go"), [this](Identifier id) { Log.push_back(Tag + " " + std::to_string(id.GetHash())); });
        // Registered under "out_Done", while connections name the event "Done".
        RegisterOutputEvent(out_Done, "out_Done");
    }
    std::string Tag;
    // A reference to the test's list, which must outlive the node; the test declares it before the
    // graph for that reason.
    std::vector<std::string>& Log;
    OutputEvent out_Done;
};

// A Get Random's inputs, all bound.
std::vector<PrototypeEndpoint> RandomDefaults()
{
    // The elements are int64, in line with the GetRandom<int64_t> the event test casts these nodes
    // to.
    return {Endpoint("Array", GraphValue::CreateArray(2, [](uint32_t i) { return GraphValue::Value(int64_t(i)); })),
            Endpoint("Seed", int32_t(4321))};
}

std::vector<uint32_t> Drain(AnimationGraph::AnimationGraph& graph)
{
    std::vector<uint32_t> ids;
    graph.HandleOutgoingEvents([&](const GraphEvent& event) { ids.push_back(event.GetID().GetHash()); });
    return ids;
}

} // namespace

TEST_F(AnimationGraphTest, AnUndrivenPoseOutputShowsTheBindPose)
{
    Ref<AnimationGraph::AnimationGraph> graph = Instantiate(AnimationPrototype(m_Mesh.MeshHandle), m_Mesh.MeshHandle);
    ASSERT_TRUE(graph);
    EXPECT_TRUE(graph->Validate());
    EXPECT_EQ(graph->GetSkeleton(), m_Mesh.GetSkeleton());
    const Pose* pose = graph->GetPose();
    ASSERT_TRUE(pose);
    // Three bones and one more slot: slot 0 is the root track at the identity, and bone b sits in
    // slot b + 1.
    ASSERT_EQ(pose->NumBones, 4u);
    ExpectSame(pose->RootMotion, BoneTransform{}, "root motion");
    ExpectSame(pose->GetBoneTransforms()[0], BoneTransform{}, "slot 0");
    for (uint32_t bone = 0; bone < 3; bone++)
        ExpectSame(pose->GetBoneTransforms()[bone + 1], m_Mesh.GetSkeleton()->GetBoneTransform(bone), "bone " + std::to_string(bone));
    graph->Process(0.5f);
    EXPECT_EQ(graph->GetPose(), pose) << "a graph without processors keeps what Initialize gave it";
    EXPECT_EQ(graph->GetAnimationDuration(), 0.0f);
    EXPECT_EQ(graph->GetAnimationTime(), 0.0f);
}

TEST_F(AnimationGraphTest, WithoutASkeletonThePoseOutputStaysAsItWas)
{
    std::vector<std::string> calls;
    const std::unique_ptr<GraphPrototype> prototype = AnimationPrototype(4040);
    // CreateInstance leaves Initialize to the caller, so the two recording nodes can be added
    // first and have their Init calls seen.
    Ref<AnimationGraph::AnimationGraph> graph = AnimationGraph::Factory::CreateInstance(*prototype, 4040);
    ASSERT_TRUE(graph);
    graph->AddNode(std::make_unique<RecordingNode>(UUID(1), calls));
    graph->AddNode(std::make_unique<RecordingNode>(UUID(2), calls));
    graph->Initialize(nullptr);
    EXPECT_EQ(graph->GetSkeleton(), nullptr);
    // Without a skeleton the pin still holds an int64 and no pose, so GetPose has to return null
    // and not read that value as a Pose.
    EXPECT_TRUE(graph->OutputEndpoint.Streams.InStreams.at(Identifier("Pose")).IsInt64());
    EXPECT_EQ(graph->GetPose(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"Init null", "Init null"}));

    calls.clear();
    graph->SetAnimationTime(0.25f);
    // Both nodes get the new time before either is processed. The step is 0, so the outputs are
    // brought up to date without time moving on.
    EXPECT_EQ(calls, (std::vector<std::string>{"Time 0.250000", "Time 0.250000", "Process 0.000000", "Process 0.000000"}));
}

TEST_F(AnimationGraphTest, InitializeSeedsTheInputsOfTheSameIdAndKind)
{
    // Both graphs start from the same six inputs, and then the source's defaults alone are
    // changed. A changed value found in the new graph can therefore have come only through
    // Initialize.
    auto prototype = [&](GraphValue::Value count) {
        auto p = AnimationPrototype(m_Mesh.MeshHandle);
        p->Inputs = {Endpoint("Armed", false), Endpoint("Count", std::move(count)), Endpoint("Speed", 0.0f),
                     Endpoint("Label", "idle"), Endpoint("Aim", Utils::MakeVec3Value(glm::vec3(0.0f))),
                     Endpoint("Rate", int32_t(5))};
        return p;
    };
    auto source = prototype(int32_t(0));
    source->Inputs[0].DefaultValue = true;
    source->Inputs[1].DefaultValue = int32_t(7);
    source->Inputs[2].DefaultValue = 1.5f;
    source->Inputs[3].DefaultValue = "walk";
    source->Inputs[4].DefaultValue = Utils::MakeVec3Value({1.0f, 2.0f, 3.0f});
    source->Inputs[5].DefaultValue = 2.5f;                  // float onto the int32 input: skipped
    source->Inputs.push_back(Endpoint("Extra", 9.0f)); // the new graph has no such input
    Ref<AnimationGraph::AnimationGraph> from = Instantiate(std::move(source), m_Mesh.MeshHandle);
    ASSERT_TRUE(from);

    Ref<AnimationGraph::AnimationGraph> graph = Instantiate(prototype(int32_t(0)), m_Mesh.MeshHandle);
    ASSERT_TRUE(graph);
    GraphValue::ValueView* count = graph->FindInput(Identifier("Count"));
    // Kept to show that Initialize writes into the existing storage. A node pin bound to the input
    // views this address and would miss the new value if the storage were replaced.
    const uint8_t* data = count->GetRawData();
    graph->Initialize(from);
    EXPECT_TRUE(graph->FindInput(Identifier("Armed"))->GetBool());
    EXPECT_EQ(graph->FindInput(Identifier("Count"))->GetInt32(), 7);
    EXPECT_EQ(graph->FindInput(Identifier("Count"))->GetRawData(), data) << "copied in place";
    EXPECT_EQ(graph->FindInput(Identifier("Speed"))->GetFloat32(), 1.5f);
    EXPECT_EQ(graph->FindInput(Identifier("Label"))->GetString(), "walk");
    EXPECT_EQ((*graph->FindInput(Identifier("Aim")))[2u].GetFloat32(), 3.0f);
    // Still its own default: the source's 2.5 is a float and is not converted to fit the int32
    // input.
    EXPECT_EQ(graph->FindInput(Identifier("Rate"))->GetInt32(), 5);
    EXPECT_EQ(graph->FindInput(Identifier("Extra")), nullptr);
}

// Graph input events come from the root; the kinds that end at a graph output event reach the queue with
// the output event's id (7), the id the input event was called with (8), or 0 (13).
TEST_F(AnimationGraphTest, EventRoutesOfEveryKind)
{
    std::vector<std::string> log;
    auto prototype = AnimationPrototype(m_Mesh.MeshHandle);
    for (UUID id : {UUID(1), UUID(2)})
        prototype->Nodes.push_back(AnimationNode("Get Random (Animation)", id, RandomDefaults()));
    prototype->Connections = {Connection(5, 0, "Jump", 2, "Next"), Connection(5, 0, "Jump", 1, "Next"),
                              Connection(8, 0, "Land", 0, "Landed"), Connection(12, 0, "Hop", 0, "Event")};
    Ref<AnimationGraph::AnimationGraph> graph = Instantiate(std::move(prototype), m_Mesh.MeshHandle);
    ASSERT_TRUE(graph);
    // Two connections start from "Jump", but the root holds a single event with two handlers, so
    // one firing reaches both nodes.
    ASSERT_EQ(graph->InEvents.at(Identifier("Jump")).Handlers.size(), 2u) << "one root input event for both routes";
    EXPECT_TRUE(graph->FireInputEvent(Identifier("Jump")));
    using Random = AnimationGraph::GetRandom<int64_t>;
    EXPECT_TRUE(static_cast<Random&>(*graph->Nodes[0]).m_NextRequested && static_cast<Random&>(*graph->Nodes[1]).m_NextRequested);
    // An event name the graph does not have gives false.
    EXPECT_FALSE(graph->FireInputEvent(Identifier("Fly")));

    // Called directly with 77 to tell the caller's id apart from the ids of "Land" and "Landed".
    graph->InEvents.at(Identifier("Land"))(Identifier(77u));
    graph->FireInputEvent(Identifier("Hop"));
    // Kinds 8 and 12 both pass on the id the input event was called with: 77 for "Land", and for
    // "Hop" its own id, which FireInputEvent supplies.
    EXPECT_EQ(Drain(*graph), (std::vector<uint32_t>{77u, Identifier("Hop").GetHash()}));

    // These become Nodes[2] and Nodes[3], behind the two random nodes. The reference is to the
    // node and not to its pointer in the list, so adding the second node leaves it valid.
    auto& a = static_cast<EventNode&>(*graph->Nodes.emplace_back(std::make_unique<EventNode>(UUID(10), "A", log)));
    graph->Nodes.emplace_back(std::make_unique<EventNode>(UUID(11), "B", log));
    // The nodes were added after instantiation, so the routes are made by calling the connect
    // functions directly.
    ASSERT_TRUE(graph->ConnectNodeEventToGraphEvent(*graph, Connection(7, 10, "Done", 0, "Waved")));
    ASSERT_TRUE(graph->ConnectNodeEventToOutputEvent(Connection(13, 10, "Done", 0, "Event")));
    ASSERT_TRUE(graph->ConnectNodeEventToNodeEvent(Connection(1, 10, "Done", 11, "Go")));
    // The kind-1 destination is a snapshot: a handler added afterwards is not reached.
    graph->Nodes[3]->InEvents.at(Identifier("Go")).Handlers.emplace_back([&](Identifier) { log.push_back("later"); });
    // One firing with id 5 takes all three routes: the queue receives the id of "Waved" and then
    // 0, in the order the routes were connected, and node B receives the 5 itself.
    a.out_Done(Identifier(5u));
    EXPECT_EQ(Drain(*graph), (std::vector<uint32_t>{Identifier("Waved").GetHash(), 0u}));
    EXPECT_EQ(log, std::vector<std::string>{"B 5"});
}
