/*
 * Builds motion graphs from prototypes and checks how their ends are wired and how bad input is
 * refused. Build calls the factory directly, while Instantiate goes through a MotionGraphAsset,
 * the path on which the one failure message is expected. The connection and malformed-prototype
 * tests start from TwoNodes and change a detail, then compare stream addresses, fired events or
 * log text. The log gathers over a whole test, so it has to be cleared before the messages of a
 * single attempt are counted.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MotionGraph/MotionGraphTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/PrototypeFixtures.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/MotionGraph/Nodes/MinJerkCurve.h"
#include "Tovin/MotionGraph/Nodes/SelectionNodes.h"
#include "Tovin/NodeGraph/MotionGraphAsset.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The numbers come from the fixture: 40 is the handle given to m_Asset and 7 the model handle that
// Instantiate passes. Change either there and this text must follow.
const char* const InstantiationFailure = "Failed to instantiate MotionGraph 40 on model 7.  If this model is different "
                                         "to the one the graph was originally authored for, please check any nodes "
                                         "with body/site inputs to see if those bodies/sites exist in new model!";

// gtest constructs a new fixture for each test, so a prototype stored in the asset or a line in
// the log never carries over to the next test.
class MotionGraphFactoryTest : public testing::Test {
protected:
    // Hands the prototype straight to the factory, so m_Asset and its handle 40 play no part. The
    // prototype stays with the caller, who can still read it afterwards.
    Ref<MotionGraph::MotionGraph> Build(const GraphPrototype& prototype)
    {
        return MotionGraph::Factory::CreateInstance(prototype, AssetHandle(7), m_Arm.Model, m_Arm.Data);
    }
    // Through the asset, as scenes make their graphs.
    Ref<MotionGraph::MotionGraph> Instantiate(std::unique_ptr<GraphPrototype> prototype,
                                              Ref<MotionGraph::MotionGraph> previous = nullptr)
    {
        // The asset takes the prototype over, which leaves the caller's pointer empty; a second
        // call replaces the one stored before.
        m_Asset->Prototype = std::move(prototype);
        return m_Asset->CreateInstance(AssetHandle(7), m_Arm.Model, m_Arm.Data, std::move(previous));
    }

    LoadedModel m_Arm;
    // The lambda runs during construction, so the handle is set before a test body starts.
    // Prototype is left unset, and the first test relies on that for its "no prototype" case.
    Ref<MotionGraphAsset> m_Asset = [] {
        Ref<MotionGraphAsset> asset = Ref<MotionGraphAsset>::Create();
        asset->Handle = 40;
        return asset;
    }();
    LogCapture m_Log;
};

// Gives an array of two int64_t values: index 0 becomes 10 and index 1 becomes 11. The element
// type agrees with the GetRandom<int64_t> cast in the connection test.
GraphValue::Value Motions()
{
    return GraphValue::CreateArray(2, [](uint32_t i) { return GraphValue::Value(int64_t(10 + i)); });
}

// Two nodes: an Add (Float) at 1 and, at 2, a Min Jerk Curve, plus a Get Random (Motion) at 3 for events.
std::unique_ptr<GraphPrototype> TwoNodes()
{
    // The 7 has to match the model handle that Build and Instantiate pass, or the prototype is
    // refused. Outputs already holds "JointStates" at index 0, so "Sum" is appended instead of
    // assigned over it; the malformed cases reach for that first output by position.
    auto prototype = MotionPrototype(7);
    prototype->Inputs = {Endpoint("Speed", 1.5f), Endpoint("Go", 0.0f)};
    prototype->Outputs.push_back(Endpoint("Sum", 0.0f));
    prototype->LocalVariables = {Endpoint("Offset", 0.25f)};
    // These defaults are enough for the graph to build with no connection at all. Later tests edit
    // Nodes[0] as the Add and Nodes[1] as the curve, so the order matters as well as the ids.
    prototype->Nodes.push_back(MotionNode("Add (Float)", 1, {Endpoint("Value1", 2.0f), Endpoint("Value2", 3.0f)}));
    prototype->Nodes.push_back(MotionNode("Min Jerk Curve", 2, {Endpoint("Duration", 1.0f)}));
    prototype->Nodes.push_back(MotionNode("Get Random (Motion)", 3, {Endpoint("Array", Motions()), Endpoint("Seed", 1)}));
    return prototype;
}

// Returns the address an in-stream reads from, not just its value, so a test can tell whether two
// ends share storage. The node and the pin must both exist, and the pin must carry a float.
const float* FloatIn(MotionGraph::MotionGraph& graph, UUID node, const char* pin)
{
    return reinterpret_cast<const float*>(graph.FindNode(node)->Streams.InStreams.at(Identifier(pin)).GetRawData());
}

} // namespace

TEST_F(MotionGraphFactoryTest, AnEmptyPrototypeGivesAnEmptyValidGraph)
{
    GraphPrototype empty(AssetHandle(7));
    Ref<MotionGraph::MotionGraph> graph = Build(empty);
    ASSERT_TRUE(graph);
    EXPECT_TRUE(graph->Nodes.empty());
    EXPECT_TRUE(graph->Validate());
    EXPECT_EQ(graph->GetModelHandle(), 7u);
    EXPECT_EQ(uint64_t(graph->ID), uint64_t(empty.ID));

    // A null model or null data gives no graph, and so does an asset without a prototype. None of
    // these refusals writes to the log, which the last check of the test confirms.
    EXPECT_FALSE(MotionGraph::Factory::CreateInstance(empty, AssetHandle(7), nullptr, m_Arm.Data));
    EXPECT_FALSE(MotionGraph::Factory::CreateInstance(empty, AssetHandle(7), m_Arm.Model, nullptr));
    EXPECT_FALSE(m_Asset->CreateInstance(AssetHandle(7), m_Arm.Model, m_Arm.Data, nullptr)) << "no prototype";
    Ref<MotionGraph::MotionGraph> previous = Build(empty);
    EXPECT_FALSE(m_Asset->CreateInstance(AssetHandle(7), m_Arm.Model, m_Arm.Data, previous));
    // The test keeps its own reference by passing previous as an lvalue, so a count of 1 means
    // that nobody else still holds the instance, even though the call failed.
    EXPECT_EQ(previous->GetRefCount(), 1u) << "the previous instance was released";
    EXPECT_EQ(m_Log.Text(), "");
}

TEST_F(MotionGraphFactoryTest, APrototypeForAnotherModelIsRefused)
{
    // The prototype is made for model 8 but instantiated with handle 7; that mismatch alone is
    // what gets refused, since the model and data are the usual ones.
    Ref<MotionGraph::MotionGraph> graph =
        MotionGraph::Factory::CreateInstance(*MotionPrototype(8), AssetHandle(7), m_Arm.Model, m_Arm.Data);
    EXPECT_FALSE(graph);
    EXPECT_TRUE(m_Log.Contains("error: Instantiating motion graph on a different model is not yet supported!"))
        << m_Log.Text();
}

// Each kind binds its destination to its source's data, or carries the event to its target.
TEST_F(MotionGraphFactoryTest, EachConnectionKindJoinsItsEnds)
{
    // Id 0 stands for the graph itself: as a source, From names a graph input or local variable,
    // and as a destination, To names a graph output. The row {4, 0, "Speed", 0, "Sum"} thus joins
    // a graph input directly to a graph output with no node between.
    struct Case {
        uint8_t Kind;
        UUID Source;
        const char* From;
        UUID Destination;
        const char* To;
    } cases[] = {
        {0, 1, "Out", 2, "Duration"}, {2, 0, "Speed", 2, "Duration"}, {4, 0, "Speed", 0, "Sum"},
        {6, 1, "Out", 0, "Sum"},      {9, 0, "Offset", 2, "Duration"}, {11, 0, "Offset", 0, "Sum"},
    };
    for (const Case& c : cases) {
        auto prototype = TwoNodes();
        prototype->Connections.push_back(Connection(c.Kind, c.Source, c.From, c.Destination, c.To));
        Ref<MotionGraph::MotionGraph> graph = Build(*prototype);
        ASSERT_TRUE(graph) << int(c.Kind);
        const void* source = nullptr;
        // The kind decides where the source data lives: 0 and 6 read a node's out-stream, 2 and 4
        // a graph input's writer, and the remaining 9 and 11 a local variable's writer.
        switch (c.Kind) {
        case 0: case 6: source = graph->FindNode(1)->Streams.OutStreams.at(Identifier("Out")).GetRawData(); break;
        case 2: case 4: source = graph->FindInputWriter(Identifier("Speed"))->Value.GetRawData(); break;
        default: source = graph->FindLocalVariableWriter(Identifier("Offset"))->Value.GetRawData(); break;
        }
        // A graph output receives data, so its pin is found among the in-streams of
        // OutputEndpoint.
        const void* destination =
            c.Destination == 0 ? static_cast<const void*>(graph->OutputEndpoint.Streams.InStreams.at(Identifier(c.To)).GetRawData())
                               : FloatIn(*graph, c.Destination, c.To);
        // Addresses are compared, not values: a copy holding the same number would fail, because
        // later writes to the source would not reach the destination.
        EXPECT_EQ(destination, source) << int(c.Kind);
    }

    // Graph input events: 5 to nodes, 12 to an output event of the graph.
    auto prototype = TwoNodes();
    prototype->Connections = {Connection(5, 0, "Jump", 2, "Reset"), Connection(5, 0, "Jump", 3, "Next"),
                              Connection(12, 0, "Wave", 0, "Event")};
    Ref<MotionGraph::MotionGraph> graph = Build(*prototype);
    ASSERT_TRUE(graph);
    graph->Initialize(nullptr);
    graph->FireInputEvent(Identifier("Jump"));
    // These casts are unchecked and depend on TwoNodes placing the curve at 2 and the random node
    // at 3.
    auto* curve = static_cast<MotionGraph::MinJerkCurve*>(graph->FindNode(2));
    auto* random = static_cast<MotionGraph::GetRandom<int64_t>*>(graph->FindNode(3));
    EXPECT_TRUE(curve->m_RestartRequested && random->m_NextRequested) << "one input event, one handler per connection";
    EXPECT_EQ(graph->InEvents.at(Identifier("Jump")).Handlers.size(), 2u);
    graph->FireInputEvent(Identifier("Wave"));
    std::vector<uint32_t> queued;
    // This is the first drain since "Jump" was fired, so the single entry also shows that events
    // bound for nodes put nothing in the outgoing queue.
    graph->HandleOutgoingEvents([&](const GraphEvent& event) { queued.push_back(event.GetID().GetHash()); });
    EXPECT_EQ(queued, std::vector<uint32_t>{Identifier("Wave").GetHash()}) << "kind 12 passes the id it receives";
}

TEST_F(MotionGraphFactoryTest, NodeEventsReachNodesAndTheQueue)
{
    // A node with an output event, added by hand (no catalogue type has one yet): kinds 1, 7 and 13.
    struct Firing : MotionGraph::NodeProcessor {
        // The event is registered as "out_Fired" but connected below as "Fired", so connections
        // must use the name without its prefix. Id 9 is free in TwoNodes.
        Firing() : NodeProcessor(UUID(9)) { RegisterOutputEvent(out_Fired, "out_Fired"); }
        OutputEvent out_Fired;
    };
    for (uint8_t kind : {uint8_t(1), uint8_t(7), uint8_t(13)}) {
        auto prototype = TwoNodes();
        Ref<MotionGraph::MotionGraph> graph = Build(*prototype);
        ASSERT_TRUE(graph);
        // The node joins a graph that is already built, so its connections cannot come from the
        // prototype and are made by calling the connect functions directly.
        graph->AddNode(std::make_unique<Firing>());
        // Kind 1 aims at the curve's "Reset" and kind 7 at the graph event "Landed". Kind 13 does
        // not use this value; its branch makes a connection to "Event".
        const PrototypeConnection connection = Connection(kind, 9, "Fired", kind == 1 ? 2 : 0, kind == 1 ? "Reset" : "Landed");
        bool made = false;
        if (kind == 1)
            made = graph->ConnectNodeEventToNodeEvent(connection);
        else if (kind == 7)
            made = graph->ConnectNodeEventToGraphEvent(*graph, connection);
        else
            made = graph->ConnectNodeEventToOutputEvent(Connection(kind, 9, "Fired", 0, "Event"));
        ASSERT_TRUE(made) << int(kind);
        // Firing was added last, so it is at the back. The 77 differs from the ids expected in the
        // queue: kind 7 sends that of "Landed" and kind 13 sends 0, so neither passes on the id it
        // was fired with.
        static_cast<Firing&>(*graph->Nodes.back()).out_Fired(Identifier(77u));
        std::vector<uint32_t> queued;
        graph->HandleOutgoingEvents([&](const GraphEvent& event) { queued.push_back(event.GetID().GetHash()); });
        if (kind == 1)
            EXPECT_TRUE(static_cast<MotionGraph::MinJerkCurve*>(graph->FindNode(2))->m_RestartRequested);
        else if (kind == 7)
            EXPECT_EQ(queued, std::vector<uint32_t>{Identifier("Landed").GetHash()});
        else
            EXPECT_EQ(queued, std::vector<uint32_t>{0u}) << "kind 13 fires with the id 0";
    }
}

TEST_F(MotionGraphFactoryTest, KindsOutsideTheTableAndMissingEndsFail)
{
    // The ends used here are valid and would connect under kind 0, so only the kind can make the
    // build fail.
    for (uint8_t kind : {uint8_t(3), uint8_t(10), uint8_t(200)}) {
        auto prototype = TwoNodes();
        prototype->Connections.push_back(Connection(kind, 1, "Out", 2, "Duration"));
        EXPECT_FALSE(Build(*prototype)) << int(kind);
    }
    auto missingNode = TwoNodes();
    // "Duration" still has its default of 1, yet a connection whose source is missing fails the
    // whole build instead of falling back to that default.
    missingNode->Connections.push_back(Connection(0, 55, "Out", 2, "Duration"));
    EXPECT_FALSE(Build(*missingNode));
    auto missingWriter = TwoNodes();
    missingWriter->Connections.push_back(Connection(2, 0, "Nope", 2, "Duration"));
    EXPECT_FALSE(Build(*missingWriter));

    // Two connections into one in-stream: the later wins.
    auto twice = TwoNodes();
    // Connections are applied in list order: "Duration" is bound to the Add's "Out" first and then
    // rebound to "Speed".
    twice->Connections = {Connection(0, 1, "Out", 2, "Duration"), Connection(2, 0, "Speed", 2, "Duration")};
    Ref<MotionGraph::MotionGraph> graph = Build(*twice);
    ASSERT_TRUE(graph);
    EXPECT_EQ(FloatIn(*graph, 2, "Duration"), reinterpret_cast<const float*>(graph->FindInputWriter(Identifier("Speed"))->Value.GetRawData()));
}

TEST_F(MotionGraphFactoryTest, UnknownNodeTypesAreLeftOutAndUnboundInputsFailValidation)
{
    auto prototype = TwoNodes();
    prototype->Nodes.push_back(MotionNode("", 5));
    // Overwrites the type id with one the registry does not hold. The prototype now lists four
    // nodes and the graph ends up with three, without failing, as nothing connects to the one left
    // out.
    prototype->Nodes.back().NodeTypeID = Identifier(12345u);
    Ref<MotionGraph::MotionGraph> graph = Build(*prototype);
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->Nodes.size(), 3u);
    EXPECT_TRUE(m_Log.Contains("error: MotionGraph::Factory::Create - Node with type ID 12345 is not in the registry"))
        << m_Log.Text();

    auto unbound = TwoNodes();
    unbound->Nodes[0].DefaultValues.pop_back(); // Value2 of the Add is bound by nothing
    // An input with neither default nor connection fails the build, whereas an unknown type costs
    // only its own node.
    EXPECT_FALSE(Build(*unbound));
}

// Endpoints no processor registered, a missing "JointStates" output and a lerp rate of another kind are
// reported as one failed instantiation; nothing escapes to the caller.
TEST_F(MotionGraphFactoryTest, MalformedPrototypesFailWithTheOneMessage)
{
    std::vector<std::unique_ptr<GraphPrototype>> prototypes;
    prototypes.push_back(TwoNodes());
    prototypes.back()->Nodes[0].DefaultValues.push_back(Endpoint("Nope", 1.0f));
    prototypes.push_back(TwoNodes());
    // The rate must be a float; the int32_t 2 is refused, although the number itself would be a
    // usable rate, as the 2.0f further down shows.
    prototypes.back()->Nodes[1].DefaultValues.push_back(Endpoint("LerpSecondsPerUnitX", int32_t(2)));
    prototypes.push_back(TwoNodes());
    prototypes.back()->Connections.push_back(Connection(0, 1, "Nope", 2, "Duration"));
    prototypes.push_back(TwoNodes());
    prototypes.back()->Outputs.erase(prototypes.back()->Outputs.begin()); // no "JointStates"
    prototypes.push_back(TwoNodes());
    prototypes.back()->Outputs[0].DefaultValue = 1.0f; // "JointStates" holds no joint states
    for (std::unique_ptr<GraphPrototype>& prototype : prototypes) {
        // Clearing here makes each count below cover one prototype only.
        m_Log.Clear();
        EXPECT_FALSE(Instantiate(std::move(prototype)));
        EXPECT_EQ(m_Log.Count(InstantiationFailure), 1u) << m_Log.Text();
        // The expected message does not contain the word "error" itself, so this count comes from
        // the log level and shows that no second error was written beside it.
        EXPECT_EQ(m_Log.Count("error"), 1u) << m_Log.Text();
    }

    // A float32 rate is accepted.
    auto fine = TwoNodes();
    fine->Nodes[1].DefaultValues.push_back(Endpoint("LerpSecondsPerUnitY", 2.0f));
    m_Log.Clear();
    EXPECT_TRUE(Instantiate(std::move(fine)));
    EXPECT_EQ(m_Log.Text(), "");
}
