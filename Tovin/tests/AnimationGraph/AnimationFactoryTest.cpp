/*
 * Turns small prototypes into animation graphs and checks how the factory binds, defaults and
 * rejects what they hold. The tests start from TwoAdds or a bare AnimationPrototype, add
 * connections, nodes or endpoints, and move the result into Instantiate, so a prototype serves for
 * one graph. Bindings are checked by address, because a connected pin views the storage of its
 * source. A failure shows as a null graph together with a logged message, which a LogCapture
 * opened beforehand collects.
 */
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "AnimationGraph/AnimationGraphTestSupport.h"
#include "Scene/SceneTestSupport.h"
#include "Support/AnimationGraphFixtures.h"
#include "Support/LogCapture.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

const std::string BoneFailureText = "please check any nodes with bone inputs to see if those bones exist in new mesh!";

GraphValue::Value FactoryBone(int32_t index)
{
    GraphValue::Value bone = GraphValue::CreateObject("Bone");
    bone.AddMember("Index", index);
    return bone;
}

// Supplies a three-bone and a four-bone mesh, so that a graph can be authored on one and
// instantiated on the other.
class AnimationFactoryTest : public testing::Test {
protected:
    // Two Add (Float) nodes (1, 2), the input "Speed", the local variable "Offset" and the output "Sum".
    std::unique_ptr<GraphPrototype> TwoAdds(AssetHandle mesh)
    {
        auto prototype = AnimationPrototype(mesh);
        prototype->Inputs.push_back(Endpoint("Speed", 1.5f));
        prototype->LocalVariables.push_back(Endpoint("Offset", 0.25f));
        prototype->Outputs.push_back(Endpoint("Sum", 0.0f));
        prototype->Nodes.push_back(AnimationNode("Add (Float)", 1, {Endpoint("Value1", 1.0f), Endpoint("Value2", 2.0f)}));
        // Ids run one ahead of positions: node 2 sits at Nodes[1], which is the index the tests
        // hand to In.
        prototype->Nodes.push_back(AnimationNode("Add (Float)", 2, {Endpoint("Value1", 0.0f), Endpoint("Value2", 0.0f)}));
        return prototype;
    }

    // Declared first so that it exists before the meshes are made and outlives them.
    ScopedRuntimeAssets m_Assets;
    RiggedMesh m_Three = ThreeBoneMesh();
    RiggedMesh m_Four = FourBoneMesh();
};

// Returns the address an input pin views at the moment, to be compared with the address of a
// source. The lookup uses at(), so a pin name the node lacks throws instead of giving null.
const void* In(AnimationGraph::Graph& graph, size_t node, const char* pin)
{
    return graph.Nodes[node]->Streams.InStreams.at(Identifier(pin)).GetRawData();
}

} // namespace

TEST_F(AnimationFactoryTest, EachValueKindBindsTheDestinationToTheSource)
{
    struct Case {
        uint8_t Kind;
        UUID Source;
        const char* From;
        UUID Destination;
        const char* To;
    };
    // Id 0 stands for the graph itself at either end. The table pairs the three sources (node
    // output, graph input, local variable) with the two destinations (node input, graph output):
    // kinds 0, 2 and 9 end at node 2, kinds 4, 6 and 11 at the graph's "Sum".
    const std::vector<Case> cases = {{0, 1, "Out", 2, "Value1"}, {2, 0, "Speed", 2, "Value1"}, {4, 0, "Speed", 0, "Sum"},
                                     {6, 1, "Out", 0, "Sum"},    {9, 0, "Offset", 2, "Value1"}, {11, 0, "Offset", 0, "Sum"}};
    for (const Case& c : cases) {
        auto prototype = TwoAdds(m_Three.MeshHandle);
        prototype->Connections.push_back(Connection(c.Kind, c.Source, c.From, c.Destination, c.To));
        Ref<AnimationGraph::AnimationGraph> graph = Instantiate(std::move(prototype), m_Three.MeshHandle);
        ASSERT_TRUE(graph) << "kind " << int(c.Kind);
        const void* source = nullptr;
        // Finds the storage the connection should lead to. Kinds 9 and 11, which start at the
        // local variable, take the default branch.
        switch (c.Kind) {
        case 0: case 6: source = graph->Nodes[0]->Streams.OutStreams.at(Identifier("Out")).GetRawData(); break;
        case 2: case 4: source = graph->FindInputWriter(Identifier("Speed"))->Value.GetRawData(); break;
        default: source = graph->FindLocalVariableWriter(Identifier("Offset"))->Value.GetRawData(); break;
        }
        // The graph's outputs are in-streams of its output endpoint, since the graph receives
        // those values from inside.
        const void* destination = c.Destination == UUID(0)
                                      ? graph->OutputEndpoint.Streams.InStreams.at(Identifier(c.To)).GetRawData()
                                      : In(*graph, 1, c.To);
        // Equal addresses, not equal values: the destination reads whatever the source holds at
        // that moment, with no copying step between nodes.
        EXPECT_EQ(destination, source) << "kind " << int(c.Kind);
    }
}

TEST_F(AnimationFactoryTest, UnhandledKindsFailAndTheLaterConnectionWins)
{
    // The two ends are those of the working kind 0 case above, so the kind alone makes the
    // instantiation fail.
    for (uint8_t kind : {uint8_t(3), uint8_t(10), uint8_t(14)}) {
        LogCapture log;
        auto prototype = TwoAdds(m_Three.MeshHandle);
        prototype->Connections.push_back(Connection(kind, 1, "Out", 2, "Value1"));
        EXPECT_FALSE(Instantiate(std::move(prototype), m_Three.MeshHandle)) << int(kind);
        EXPECT_EQ(log.Count(BoneFailureText), 1u) << log.Text();
    }
    auto prototype = TwoAdds(m_Three.MeshHandle);
    // Both connections end at node 2's "Value1". They are applied in list order and the second
    // binds the pin anew, so it views "Speed" and no longer node 1's "Out".
    prototype->Connections = {Connection(0, 1, "Out", 2, "Value1"), Connection(2, 0, "Speed", 2, "Value1")};
    Ref<AnimationGraph::AnimationGraph> graph = Instantiate(std::move(prototype), m_Three.MeshHandle);
    ASSERT_TRUE(graph);
    EXPECT_EQ(In(*graph, 1, "Value1"), graph->FindInputWriter(Identifier("Speed"))->Value.GetRawData());
}

TEST_F(AnimationFactoryTest, AnUnknownNodeTypeIsLoggedAndLeftOut)
{
    LogCapture log;
    auto prototype = TwoAdds(m_Three.MeshHandle);
    PrototypeNode unknown;
    unknown.NodeTypeID = Identifier(12345u);
    unknown.ID = 3;
    prototype->Nodes.push_back(std::move(unknown));
    Ref<AnimationGraph::AnimationGraph> graph = Instantiate(std::move(prototype), m_Three.MeshHandle);
    ASSERT_TRUE(graph) << "no connection names the node";
    EXPECT_EQ(graph->Nodes.size(), 2u);
    EXPECT_TRUE(log.Contains("AnimationGraph::Factory::Create - Node with type ID 12345 is not in the registry")) << log.Text();

    // The first prototype was moved away by Instantiate, so a fresh one is built.
    prototype = TwoAdds(m_Three.MeshHandle);
    prototype->Nodes.push_back(AnimationNode("Aim IK", 3));
    // Node 3 is left out like the unknown node before, but now a connection starts from it. A
    // missing end fails the whole graph, where a missing node by itself does not.
    prototype->Connections.push_back(Connection(0, 3, "Out", 2, "Value1"));
    EXPECT_FALSE(Instantiate(std::move(prototype), m_Three.MeshHandle));
}

// A "Bone" of a graph authored on the 4-bone mesh names its bones there; on the 3-bone mesh it is carried by
// the bone map ("hips" is bone 2 there, bone 0 here). On the authored mesh itself it is only checked.
TEST_F(AnimationFactoryTest, BoneReferencesAreCarriedToTheMeshAndChecked)
{
    struct Case {
        AssetHandle Authored;
        int32_t Index;
        int32_t Expected; // -1: the instantiation fails
    };
    // Authored on the four-bone mesh, index 3 arrives as 2 and index 0 stays 0, while 2 and 9 have
    // no counterpart and fail. Authored on the three-bone mesh, 0 and 3 pass unchanged, and 4 and
    // -1 are out of range.
    const std::vector<Case> cases = {{m_Four.MeshHandle, 3, 2}, {m_Four.MeshHandle, 2, -1}, {m_Four.MeshHandle, 9, -1},
                                     {m_Four.MeshHandle, 0, 0}, {m_Three.MeshHandle, 0, 0},  {m_Three.MeshHandle, 3, 3},
                                     {m_Three.MeshHandle, 4, -1}, {m_Three.MeshHandle, -1, -1}};
    for (const Case& c : cases) {
        // A bone can enter as a node's default or as a graph input, and both ways must give the
        // same result. The Add node merely carries the object: this graph is not processed, so the
        // sum is not computed from it.
        for (bool asDefault : {false, true}) {
            const std::string what = fmt::format("authored {} index {} {}", uint64_t(c.Authored), c.Index,
                                                 asDefault ? "default" : "input");
            LogCapture log;
            auto prototype = AnimationPrototype(c.Authored);
            if (asDefault)
                prototype->Nodes.push_back(
                    AnimationNode("Add (Float)", 1, {Endpoint("Value1", FactoryBone(c.Index)), Endpoint("Value2", 0.0f)}));
            else
                prototype->Inputs.push_back(Endpoint("Target", FactoryBone(c.Index)));
            Ref<AnimationGraph::AnimationGraph> graph = Instantiate(std::move(prototype), m_Three.MeshHandle);
            if (c.Expected < 0) {
                EXPECT_FALSE(graph) << what;
                EXPECT_EQ(log.Count(BoneFailureText), 1u) << what;
                continue;
            }
            ASSERT_TRUE(graph) << what;
            const GraphValue::ValueView bone = asDefault ? graph->Nodes[0]->Streams.InStreams.at(Identifier("Value1"))
                                                         : *graph->FindInput(Identifier("Target"));
            EXPECT_EQ(bone["Index"].GetInt32(), c.Expected) << what;
        }
    }
}

// Mistyped reserved values and bone indices, a default of the wrong kind and a missing "Pose" output.
TEST_F(AnimationFactoryTest, MistypedPrototypesFailWithTheOneMessageOrReadZero)
{
    // Takes the prototype by value because Instantiate uses it up. No exception may escape: the
    // caller must see a null graph and one log message naming the mesh that was asked for.
    auto expectFailure = [&](std::unique_ptr<GraphPrototype> prototype, const char* what) {
        LogCapture log;
        EXPECT_NO_THROW(EXPECT_FALSE(Instantiate(std::move(prototype), m_Three.MeshHandle)) << what);
        EXPECT_TRUE(log.Contains(fmt::format("on mesh {}.  If this mesh is different to the one the graph was "
                                             "originally authored for, {}",
                                             uint64_t(m_Three.MeshHandle), BoneFailureText)))
            << what << ": " << log.Text();
        EXPECT_EQ(log.Count("Failed to instantiate AnimationGraph "), 1u) << what;
    };
    auto lerp = TwoAdds(m_Three.MeshHandle);
    lerp->Nodes[0].DefaultValues.push_back(Endpoint("LerpSecondsPerUnitX", int32_t(2)));
    expectFailure(std::move(lerp), "int32 smoothing time");
    GraphValue::Value badBone = GraphValue::CreateObject("Bone");
    // The member has the right name but holds a float, so the index cannot be read as an int32.
    badBone.AddMember("Index", 1.0f);
    auto bone = AnimationPrototype(m_Three.MeshHandle);
    bone->Inputs.push_back(Endpoint("Target", badBone));
    expectFailure(std::move(bone), "float bone index");
    auto noPose = TwoAdds(m_Three.MeshHandle);
    // The first output is "Pose", put there by AnimationPrototype; TwoAdds appends "Sum" after it.
    noPose->Outputs.erase(noPose->Outputs.begin());
    expectFailure(std::move(noPose), "no Pose output");
    auto unregistered = TwoAdds(m_Three.MeshHandle);
    unregistered->Nodes[0].DefaultValues.push_back(Endpoint("Nowhere", 1.0f));
    expectFailure(std::move(unregistered), "a default no input takes");

    auto text = TwoAdds(m_Three.MeshHandle);
    // Unlike the cases above, a string on a float pin does not fail the graph. "Value1" reads as
    // 0, so the node gives 0 + 2 = 2 instead of the usual 1 + 2 = 3.
    text->Nodes[0].DefaultValues[0].DefaultValue = "ten";
    Ref<AnimationGraph::AnimationGraph> graph = Instantiate(std::move(text), m_Three.MeshHandle);
    ASSERT_TRUE(graph);
    graph->Process(0.0f);
    EXPECT_EQ(graph->Nodes[0]->Streams.OutStreams.at(Identifier("Out")).GetFloat32(), 2.0f) << "the string reads as 0";
}
