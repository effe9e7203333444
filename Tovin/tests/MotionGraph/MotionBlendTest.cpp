/*
 * Builds small motion graphs around the blending nodes and checks the joint positions, times and
 * events that come out. The clips start at different positions, so the first joint's position
 * tells which clips were mixed and by how much. Two builder functions make the prototypes, the
 * fixture registers the clips and turns prototypes into initialised graphs, and the tests then
 * change input pins in place between frames. Tests reach a node by its index in the graph, which
 * ties them to the order in which the builders add nodes.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "MotionGraph/MotionClipAssets.h"
#include "MotionGraph/MotionGraphTestSupport.h"
#include "Support/PrototypeFixtures.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/MotionGraph/Nodes/BlendNodes.h"
#include "Tovin/MotionGraph/Nodes/BlendSpace.h"

using namespace Tovin;
using namespace Tovin::Testing;
using MotionGraph::BlendSpace;

namespace {

constexpr AssetHandle Model = 7;

// Synchronize comes last with a default, so rows that don't care can leave it out.
struct Vertex {
    float X, Y;
    AssetHandle Motion;
    bool Synchronize = true;
};

// A graph whose output is a blend space over those vertices at the point (x, y).
std::unique_ptr<GraphPrototype> BlendSpaceGraph(const std::vector<Vertex>& vertices, float x, float y,
                                                float lerpX = 0.0f)
{
    auto prototype = MotionPrototype(Model);
    // LerpSecondsPerUnitX is 0 unless a test passes a rate; the sample point then jumps to a
    // changed X within the same frame, which the tests of entering vertices need.
    PrototypeNode space = MotionNode("Blend Space", 1,
                                     {Endpoint("X", x), Endpoint("Y", y), Endpoint("LerpSecondsPerUnitX", lerpX)});
    space.Subgraph = MotionPrototype(Model);
    // Vertex ids count up from 10, so each vertex has its own.
    uint64_t id = 10;
    for (const Vertex& vertex : vertices)
        space.Subgraph->Nodes.push_back(MotionNode("Blend Space Vertex", id++,
                                                   {Endpoint("X", vertex.X), Endpoint("Y", vertex.Y),
                                                    Endpoint("Motion", int64_t(uint64_t(vertex.Motion))),
                                                    Endpoint("Synchronize", vertex.Synchronize)}));
    // The blend space is the only node of the outer graph, and tests cast Nodes[0] to BlendSpace
    // on the strength of that.
    prototype->Nodes.push_back(std::move(space));
    prototype->Connections.push_back(Connection(6, 1, "JointStates", 0, "JointStates"));
    return prototype;
}

// A graph whose output is a node of that kind (id 1) over the arm's rest pose (id 2), its sub-graph a
// looping player of `clip`.
std::unique_ptr<GraphPrototype> SubGraphBlend(const char* kind, AssetHandle clip, std::vector<PrototypeEndpoint> defaults)
{
    auto prototype = MotionPrototype(Model);
    // The rest pose goes in first, which puts the blend at Nodes[1], where the tests look for it.
    prototype->Nodes.push_back(MotionNode("Rest Pose", 2));
    PrototypeNode blend = MotionNode(kind, 1, std::move(defaults));
    blend.Subgraph = MotionPrototype(Model);
    // The handle travels as an int64 pin value, so it is cast through uint64_t first. The player
    // loops, so it has no end of its own on which a surrounding node could rely.
    blend.Subgraph->Nodes.push_back(MotionNode("Motion Player", 3, {Endpoint("Motion", int64_t(uint64_t(clip))),
                                                                    Endpoint("PlaybackSpeed", 1.0f), Endpoint("Offset", 0.0f),
                                                                    Endpoint("Loop", true)}));
    // This joins the player to the output of the sub-graph; the connections added to the outer
    // prototype below feed the base pose in and take the blend out.
    blend.Subgraph->Connections.push_back(Connection(6, 3, "JointStates", 0, "JointStates"));
    prototype->Nodes.push_back(std::move(blend));
    prototype->Connections.push_back(Connection(0, 2, "JointStates", 1, "BaseJointStates"));
    prototype->Connections.push_back(Connection(6, 1, "JointStates", 0, "JointStates"));
    return prototype;
}

// Owns what the graphs of a test lean on: the active project with its memory-only clips, the arm
// model and the prototypes. The project is a member, so it is already active when the constructor
// body registers clips. Graphs are locals of the tests and so are released before these members.
class MotionBlend : public ::testing::Test {
protected:
    // Clips 1 s long on both arm joints whose first track starts at 0, 1 and 2 and rises 0.1 per second.
    MotionBlend()
    {
        // Offsets 0, 1 and 2 make positions readable as weights: at time 0, a quarter of the
        // second clip over the first gives 0.25.
        for (int i = 0; i < 3; i++)
            m_Clips.push_back(AddMotion(AssetHandle(400 + i), LinearClip(2, 1.0f, 0.1f, float(i))));
        m_Long = AddMotion(410, LinearClip(2, 3.0f));
        // Zero seconds gives a clip with a single sample, the case of a motion without duration.
        m_Still = AddMotion(411, LinearClip(2, 0.0f, 0.1f, 5.0f));
    }

    // Creates and initialises a graph, or returns null when the factory refuses the prototype, so
    // callers can test for that. Initialize gets null because there is no earlier instance whose
    // inputs it could take over.
    Ref<MotionGraph::MotionGraph> Build(std::unique_ptr<GraphPrototype> prototype)
    {
        // The prototype is stored before the graph is made from it, because it has to outlive the
        // graph.
        m_Prototypes.push_back(std::move(prototype));
        Ref<MotionGraph::MotionGraph> graph =
            MotionGraph::Factory::CreateInstance(*m_Prototypes.back(), Model, m_Arm.Model, m_Arm.Data);
        if (graph)
            graph->Initialize(nullptr);
        return graph;
    }
    // Gives direct access to a pin's storage, so a test can change the input of a running graph
    // between frames. The pin must hold a float, since the bytes are reinterpreted without a
    // check; an unknown name throws from at().
    static float& FloatInput(MotionGraph::NodeProcessor& node, const char* pin)
    {
        return *reinterpret_cast<float*>(node.Streams.InStreams.at(Identifier(pin)).GetRawData());
    }
    // Reads the first joint only. The graph must have been initialised, because its joint states
    // are null before that.
    static double Position(MotionGraph::MotionGraph& graph) { return graph.GetJointStates()->Positions()[0]; }

    MotionClipProject m_Project;
    LoadedModel m_Arm;
    std::vector<AssetHandle> m_Clips;
    AssetHandle m_Long = 0;  // 3 s, from 0
    AssetHandle m_Still = 0; // one sample, at 5
    // Holds every prototype until the end of the test, since one test may build several graphs.
    std::vector<std::unique_ptr<GraphPrototype>> m_Prototypes;
};

} // namespace

// Which vertices a sample point blends, read at time 0 from the clips' starts 0, 1 and 2.
TEST_F(MotionBlend, TheSamplePointChoosesAndWeighsVertices)
{
    // The expected position is the weight of b plus twice the weight of c. At (0.25, 0.25) in the
    // triangle the weights are 0.5, 0.25 and 0.25, so 0.25 + 2 * 0.25 = 0.75. Outside the shape
    // the nearest point on it counts: (2, -1) lands on b alone and gives 1. For two vertices at
    // one point the first is taken by itself, as there is no direction between them to measure
    // along.
    const AssetHandle a = m_Clips[0], b = m_Clips[1], c = m_Clips[2];
    struct Case {
        const char* Name;
        std::vector<Vertex> Vertices;
        float X, Y;
        double Position;
        int Used; // vertices the blend used
    } cases[] = {
        {"one vertex", {{0, 0, b}}, 5.0f, 5.0f, 1.0, 1},
        {"two, the point before vertex 0", {{0, 0, a}, {1, 0, b}}, -1.0f, 0.0f, 0.0, 1},
        {"two, the point between", {{0, 0, a}, {1, 0, b}}, 0.25f, 0.0f, 0.25, 2},
        {"two at one point", {{0.5f, 0.5f, b}, {0.5f, 0.5f, c}}, 0.0f, 0.0f, 1.0, 1},
        {"on a triangle's edge", {{0, 0, a}, {1, 0, b}, {0, 1, c}}, 0.5f, 0.0f, 0.5, 2},
        {"inside a triangle", {{0, 0, a}, {1, 0, b}, {0, 1, c}}, 0.25f, 0.25f, 0.75, 3},
        {"outside every triangle", {{0, 0, a}, {1, 0, b}, {0, 1, c}}, 2.0f, -1.0f, 1.0, 1},
        {"collinear, beyond the last", {{0, 0, a}, {1, 0, b}, {2, 0, c}}, 3.0f, 0.0f, 2.0, 1},
        {"collinear, between two", {{2, 0, c}, {0, 0, a}, {1, 0, b}}, 0.5f, 0.0f, 0.5, 2},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        Ref<MotionGraph::MotionGraph> graph = Build(BlendSpaceGraph(test.Vertices, test.X, test.Y));
        ASSERT_TRUE(graph);
        // No time passes, so the slopes of the clips add nothing to their start positions.
        graph->Process(0.0f);
        EXPECT_NEAR(Position(*graph), test.Position, 1e-5);
        EXPECT_FALSE(std::isnan(graph->GetJointStates()->Velocities()[1]));
        const auto& space = static_cast<BlendSpace&>(*graph->Nodes[0]);
        // ActiveVertices has three slots and -1 marks an empty one. The count tells a vertex left
        // out from one kept at zero weight, which the position alone could not show.
        EXPECT_EQ(3 - std::count(space.ActiveVertices.begin(), space.ActiveVertices.end(), -1), test.Used);
    }
}

TEST(MotionBlendClosestPoint, RegionsOfATriangle)
{
    // A right triangle with legs of length 1. Weights are listed in the order a, b, c and sum to
    // 1; a corner has one non-zero weight and an edge two. For (1, 1) the nearest point is (0.5,
    // 0.5), the middle of the edge from b to c, at a squared distance of 0.25 + 0.25 = 0.5.
    const glm::vec2 a(0, 0), b(1, 0), c(0, 1);
    struct Case {
        glm::vec2 P;
        std::array<float, 3> Weights;
        float DistanceSquared;
    } cases[] = {
        {{-1, -1}, {1, 0, 0}, 2.0f}, {{2, -1}, {0, 1, 0}, 2.0f}, {{-1, 2}, {0, 0, 1}, 2.0f},
        {{0.5f, 0}, {0.5f, 0.5f, 0}, 0.0f}, {{-1, 0.5f}, {0.5f, 0, 0.5f}, 1.0f}, {{1, 1}, {0, 0.5f, 0.5f}, 0.5f},
        {{0.25f, 0.25f}, {0.5f, 0.25f, 0.25f}, 0.0f},
    };
    for (const Case& test : cases) {
        const MotionGraph::ClosestPoint closest = MotionGraph::ClosestPointOnTriangle(test.P, a, b, c);
        for (size_t i = 0; i < 3; i++)
            EXPECT_NEAR(closest.Weights[i], test.Weights[i], 1e-6) << test.P.x << "," << test.P.y;
        EXPECT_NEAR(closest.DistanceSquared, test.DistanceSquared, 1e-6);
    }
}

TEST_F(MotionBlend, TheSamplePointFollowsAtItsRate)
{
    // At 0.5 s per unit, a frame of 0.1 s moves the sample point by 0.2.
    Ref<MotionGraph::MotionGraph> graph = Build(BlendSpaceGraph({{0, 0, m_Clips[0]}, {1, 0, m_Clips[1]}}, 0.0f, 0.0f, 0.5f));
    auto& space = static_cast<BlendSpace&>(*graph->Nodes[0]);
    // The first frame settles the point at its starting X, so the steps counted below begin from
    // 0.
    graph->Process(0.1f);
    EXPECT_EQ(space.SampleX, 0.0f);
    FloatInput(space, "X") = 1.0f;
    for (int frame = 1; frame <= 4; frame++) {
        graph->Process(0.1f);
        EXPECT_NEAR(space.SampleX, 0.2f * float(frame), 1e-5);
    }
    // The fifth step covers the last 0.2 and must land on the target.
    graph->Process(0.1f);
    EXPECT_NEAR(space.SampleX, 1.0f, 1e-6);
}

// Synchronised vertices share one normalised rate over their weighted length; a vertex entering the blend
// starts at the blend's time.
TEST_F(MotionBlend, SynchronisedVerticesShareTheBlendsTime)
{
    Ref<MotionGraph::MotionGraph> graph = Build(BlendSpaceGraph({{0, 0, m_Clips[0]}, {1, 0, m_Long}}, 0.5f, 0.0f));
    auto& space = static_cast<BlendSpace&>(*graph->Nodes[0]);
    // Equal weights on clips of 1 s and 3 s give a shared length of 2 s, so 0.5 s moves both
    // vertices to the normalised time 0.25. On their own lengths they would stand at 0.5 and about
    // 0.167.
    graph->Process(0.5f);
    EXPECT_NEAR(space.Vertices[0]->Time, 0.25f, 1e-6);
    EXPECT_NEAR(space.Vertices[1]->Time, 0.25f, 1e-6);
    EXPECT_FLOAT_EQ(graph->GetMotionDuration(), 2.0f);

    Ref<MotionGraph::MotionGraph> entering = Build(BlendSpaceGraph({{0, 0, m_Clips[0]}, {1, 0, m_Long}}, 0.0f, 0.0f));
    auto& second = static_cast<BlendSpace&>(*entering->Nodes[0]);
    // Only the 1 s clip is active at X = 0, so 0.3 s is also the normalised time 0.3.
    entering->Process(0.3f);
    EXPECT_NEAR(entering->GetMotionTime(), 0.3f, 1e-6);
    FloatInput(second, "X") = 0.5f;
    // A step of zero brings the second vertex in without moving it, so its Time is exactly the one
    // it was given on entry.
    entering->Process(0.0f);
    EXPECT_NEAR(second.Vertices[1]->Time, 0.3f, 1e-6);

    // Not synchronised, the entering vertex starts from its beginning.
    Ref<MotionGraph::MotionGraph> unsynchronised =
        Build(BlendSpaceGraph({{0, 0, m_Clips[0]}, {1, 0, m_Long, false}}, 0.0f, 0.0f));
    auto& third = static_cast<BlendSpace&>(*unsynchronised->Nodes[0]);
    unsynchronised->Process(0.3f);
    FloatInput(third, "X") = 0.5f;
    unsynchronised->Process(0.0f);
    EXPECT_EQ(third.Vertices[1]->Time, 0.0f);
}

TEST_F(MotionBlend, ConditionalBlendRampsAndHoldsItsSubGraph)
{
    Ref<MotionGraph::MotionGraph> graph =
        Build(SubGraphBlend("Conditional Blend", m_Clips[1],
                            {Endpoint("Condition", false), Endpoint("Weight", 1.0f), Endpoint("BlendInDuration", 0.0f),
                             Endpoint("BlendOutDuration", 0.2f)}));
    ASSERT_TRUE(graph);
    auto& blend = static_cast<MotionGraph::ConditionalBlend&>(*graph->Nodes[1]);
    // The sub-graph must stand still during this half second; the position after the switch shows
    // whether it did.
    graph->Process(0.5f);
    EXPECT_NEAR(Position(*graph), 0.3, 1e-6) << "the base while the condition is false";
    *blend.Streams.InStreams.at(Identifier("Condition")).GetRawData() = 1;
    graph->Process(0.1f);
    // A blend-in of 0 s has to reach full weight in one frame instead of dividing by the duration.
    EXPECT_EQ(blend.Ramp, 1.0f);
    // The clip starts at 1 and rises 0.1 per second, so one frame of 0.1 s gives 1.01. Had it run
    // while held, 0.6 s would give 1.06.
    EXPECT_NEAR(Position(*graph), 1.01, 1e-6) << "the sub-graph did not advance while held";
    *blend.Streams.InStreams.at(Identifier("Condition")).GetRawData() = 0;
    graph->Process(0.1f);
    // 0.1 s of a 0.2 s blend-out leaves half the weight. The sub-graph's part is still 1.01 in the
    // mix below, so it is held again while it fades.
    EXPECT_NEAR(blend.Ramp, 0.5f, 1e-6);
    EXPECT_NEAR(Position(*graph), 0.5 * 0.3 + 0.5 * 1.01, 1e-6);
}

TEST_F(MotionBlend, OneShotPlaysOncePerTrigger)
{
    Ref<MotionGraph::MotionGraph> graph = Build(SubGraphBlend("One Shot", m_Clips[1], {Endpoint("Weight", 1.0f),
                                                                                       Endpoint("BlendInDuration", 0.1f),
                                                                                       Endpoint("BlendOutDuration", 0.1f)}));
    ASSERT_TRUE(graph);
    auto& shot = static_cast<MotionGraph::OneShot&>(*graph->Nodes[1]);
    auto finished = Listen(shot, "OnFinished");
    // Calls the node's input event directly, as a connection would, and can be used again later.
    auto trigger = [&shot] { shot.InEvents.at(Identifier("Trigger"))(Identifier("Trigger")); };
    trigger();
    graph->Process(0.05f);
    EXPECT_TRUE(shot.Playing);
    // 0.05 s is half of the 0.1 s blend-in, and the clip has risen by 0.005 in that time.
    EXPECT_NEAR(Position(*graph), 0.5 * 0.3 + 0.5 * 1.005, 1e-5) << "halfway through the blend-in";
    // A trigger during playback must not lead to a second finish. The 30 frames that follow add
    // 1.5 s, well past the 1 s clip.
    trigger();
    for (int frame = 0; frame < 30; frame++)
        graph->Process(0.05f);
    // The size is asserted first because front() on an empty vector is undefined.
    ASSERT_EQ(finished->size(), 1u);
    EXPECT_EQ(finished->front(), Identifier("Finished"));
    EXPECT_FALSE(shot.Playing);
    EXPECT_NEAR(Position(*graph), 0.3, 1e-6);

    // A sub-graph of no duration never finishes, and its blend-out does not push past the base.
    Ref<MotionGraph::MotionGraph> endless = Build(SubGraphBlend("One Shot", m_Still, {Endpoint("Weight", 1.0f),
                                                                                Endpoint("BlendInDuration", 0.1f),
                                                                                Endpoint("BlendOutDuration", 0.1f)}));
    auto& second = static_cast<MotionGraph::OneShot&>(*endless->Nodes[1]);
    auto none = Listen(second, "OnFinished");
    second.InEvents.at(Identifier("Trigger"))(Identifier("Trigger"));
    for (int frame = 0; frame < 50; frame++)
        endless->Process(0.1f);
    EXPECT_TRUE(second.Playing);
    EXPECT_TRUE(none->empty());
    // A weight that went on falling below 0 would push the pose away from the clip: at -1 it would
    // be 2 * 0.3 - 5 = -4.4.
    EXPECT_NEAR(Position(*endless), 0.3, 1e-6);
}

TEST_F(MotionBlend, RangedBlendMapsItsValue)
{
    // Clip A starts at 0 and clip B at 1, so the position equals the blend weight. Values outside
    // the range are clamped, as 3 in 0..1 gives 1. When both ends are equal the range becomes a
    // step: below it the weight is 0, at it 1.
    struct Case {
        float RangeA, RangeB, Value;
        double Position;
    } cases[] = {
        {0.0f, 1.0f, 0.0f, 0.0},  {0.0f, 1.0f, 0.25f, 0.25}, {0.0f, 1.0f, 3.0f, 1.0},
        {0.5f, 0.5f, 0.2f, 0.0},  {0.5f, 0.5f, 0.5f, 1.0},
    };
    for (const Case& test : cases) {
        NodeHarness ranged("Ranged Blend", 2, 2);
        ranged.Set("MotionA", int64_t(uint64_t(m_Clips[0])))
            .Set("MotionB", int64_t(uint64_t(m_Clips[1])))
            .Set("RangeA", test.RangeA)
            .Set("RangeB", test.RangeB)
            .Set("Value", test.Value)
            .Init(m_Arm.Model, m_Arm.Data)
            .Process(0.0f);
        EXPECT_NEAR(ranged.OutJointStates().Positions()[0], test.Position, 1e-6) << test.RangeA << " " << test.Value;
        EXPECT_FALSE(std::isnan(ranged.OutJointStates().Velocities()[0]));
    }

    NodeHarness looping("Ranged Blend", 2, 2);
    looping.Set("MotionA", int64_t(uint64_t(m_Clips[0]))).Set("MotionB", int64_t(uint64_t(m_Long))).Init(m_Arm.Model, m_Arm.Data);
    // The listener has to be attached before the one long step, since the loop events fire within
    // it.
    auto loops = Listen(*looping.Node, "OnLoopA");
    looping.Process(2.5f);
    // One step of 2.5 s passes the end of the 1 s clip twice, and each pass must fire its own
    // event. The remaining half is the normalised time of both clips, although B is 3 s long.
    EXPECT_EQ(loops->size(), 2u);
    auto& node = static_cast<MotionGraph::RangedBlend&>(*looping.Node);
    EXPECT_NEAR(node.TimeA, 0.5f, 1e-6);
    EXPECT_NEAR(node.TimeB, 0.5f, 1e-6) << "synchronised, B follows A";
}

TEST_F(MotionBlend, JointStatesBlendPassesOneInputAndExtrapolates)
{
    auto a = MotionGraph::JointStates::CreateValue(2, 2);
    auto b = MotionGraph::JointStates::CreateValue(2, 2);
    // The first two numbers are the positions, the last two the velocities.
    a.Values = {1.0, 2.0, 0.0, 0.0};
    b.Values = {2.0, 4.0, 1.0, 1.0};
    b.MotionDuration = 3.0f;

    NodeHarness onlyB("Joint States Blend", 2, 2);
    // The pin holds a view of b, so b is declared before the harness and outlives it. With A left
    // unset, the Alpha of 0.5 must have no effect: b comes through whole, its duration included.
    onlyB.Node->Streams.InStreams.at(Identifier("JointStatesB")) = MotionGraph::JointStatesView(b);
    onlyB.Set("Alpha", 0.5f).Init(m_Arm.Model, m_Arm.Data).Process(0.1f);
    EXPECT_EQ(onlyB.OutJointStates().Values, b.Values);
    EXPECT_EQ(onlyB.OutJointStates().MotionDuration, 3.0f);

    NodeHarness both("Joint States Blend", 2, 2);
    both.Node->Streams.InStreams.at(Identifier("JointStatesA")) = MotionGraph::JointStatesView(a);
    both.Node->Streams.InStreams.at(Identifier("JointStatesB")) = MotionGraph::JointStatesView(b);
    both.Set("Alpha", 2.0f).Init(m_Arm.Model, m_Arm.Data).Process(0.1f);
    // Alpha is not clamped. At 2 the result is a + 2 * (b - a), so the first position is 1 + 2 *
    // (2 - 1) = 3, and velocities follow the same rule.
    EXPECT_EQ(both.OutJointStates().Values, (std::vector<double>{3.0, 6.0, 2.0, 2.0}));
    EXPECT_EQ(both.OutJointStates().MotionDuration, 0.0f);
}

TEST_F(MotionBlend, NodesWithoutTheirNestedPartsAreNotCreated)
{
    // A blend space without vertices makes the factory return null for the whole graph, as does a
    // One Shot without its sub-graph below.
    EXPECT_FALSE(Build(BlendSpaceGraph({}, 0.0f, 0.0f)));
    auto noSubGraph = MotionPrototype(Model);
    noSubGraph->Nodes.push_back(MotionNode("One Shot", 1));
    EXPECT_FALSE(Build(std::move(noSubGraph)));
}
