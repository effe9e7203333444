/*
 * Builds small motion graphs in memory, turns them into prototypes and checks the connections,
 * node records, default values and nested graphs that result. A test fills its own MotionDesign
 * with nodes, pin values and links, then hands it to BuildRoot, which refreshes the execution
 * order and runs the builder. All nodes and links therefore have to be in place before that call.
 * The remaining helpers make expected connections or look up records in the finished prototype.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Editor/GraphDesign.h"
#include "Support/LogCapture.h"
#include "Tovin/Editor/NodeGraphEditor/PrototypeBuilder.h"

using namespace Tovin;
using namespace Tovin::Testing;
using testing::UnorderedElementsAreArray;

namespace {
    // Checks the builder's result with EXPECT, not ASSERT, so the prototype comes back even on a
    // mismatch and the caller can still inspect it. The caller owns the returned object.
    std::unique_ptr<GraphPrototype> BuildRoot(MotionDesign& design, bool expected = true)
    {
        // Comes before the builder runs, so the order covers the nodes and links the test has just
        // added.
        design.Model->UpdateExecutionOrder();
        auto prototype = std::make_unique<GraphPrototype>(design.Asset->Model);
        EXPECT_EQ(PrototypeBuilder({ "", design.Model.get(), nullptr }, *prototype).Build(), expected);
        return prototype;
    }

    // Takes the type as a plain integer and casts it, so the expected tables can be written as
    // compact rows: type, source and pin, then destination and pin.
    PrototypeConnection Connection(int type, UUID source, const char* from, UUID destination, const char* to)
    {
        return { { source, Identifier(from) }, { destination, Identifier(to) }, ConnectionType(type) };
    }

    // Keeps the order of the prototype's node list; a test that doesn't care about order has to
    // compare with an unordered matcher.
    std::vector<UUID> NodeIDs(const GraphPrototype& prototype)
    {
        std::vector<UUID> ids;
        for (const PrototypeNode& node : prototype.Nodes)
            ids.push_back(node.ID);
        return ids;
    }

    // Matches on ID, because names can repeat within a graph. The reference points into the
    // prototype and dies with it. A missing record throws, as a reference has no null to return,
    // and the message names the node.
    const PrototypeNode& NodeOf(const GraphPrototype& prototype, const Node* node)
    {
        for (const PrototypeNode& record : prototype.Nodes)
            if (record.ID == node->ID)
                return record;
        throw std::runtime_error("no prototype node for " + node->Name);
    }

    // Returns a pointer into the node's own list, or null if no entry has that identifier. With
    // duplicates the first one wins.
    const GraphValue::Value* Default(const PrototypeNode& node, const char* name)
    {
        for (const PrototypeEndpoint& value : node.DefaultValues)
            if (value.ID == Identifier(name))
                return &value.DefaultValue;
        return nullptr;
    }

    // Both sides have the float pin at index 0 and the flow pin at index 1, so tests can pick the
    // kind of link by index alone. The default graph, 0, is the root.
    Node* TwoPinNode(MotionDesign& design, const char* name, UUID graph = 0)
    {
        return design.Make(name, { { "a", Pins::Float }, { "f", Pins::Flow } }, { { "o", Pins::Float }, { "e", Pins::Flow } }, graph);
    }
}

// Makes thirteen links and expects eleven connections. The link between differing pin types and
// the one between two unreached nodes leave no row. The type depends on what sits at both ends as
// well as on the pin type: float from Input to Output gives 4, while float from Input to N1 gives
// 2.
TEST(PrototypeBuild, ConnectionTypesFollowTheirEnds)
{
    MotionDesign design;
    Node* input = design.Make("Input", {}, { { "Speed", Pins::Float }, { "Go", Pins::Flow } }, 0, "Input");
    Node* output = design.Make("Output",
                               { { "Speed", Pins::Float }, { "Go", Pins::Flow }, { "Sum", Pins::Float }, { "Step", Pins::Flow }, { "Other", Pins::Float } }, {});
    Node* n1 = TwoPinNode(design, "N1");
    Node* n2 = TwoPinNode(design, "N2");
    Node* toInt = design.Make("NI", { { "i", Pins::Int } }, { { "o", Pins::Float } });
    Node* jump = design.Add(MotionGraph::CreateEventNode());
    // The string on the second input becomes the destination pin of the expected connection, with
    // the prototype's own ID as the destination node.
    jump->Inputs[1]->Value = GraphValue::Value("Jump");
    Node* land = design.Add(MotionGraph::CreateEventNode());
    land->Inputs[1]->Value = GraphValue::Value("Land");
    Node* unreachedA = design.Make("U1", {}, { { "o", Pins::Float } });
    Node* unreachedB = design.Make("U2", { { "a", Pins::Float } }, {});

    design.Connect(input->Outputs[0], output->Inputs[0]);
    design.Connect(input->Outputs[1], output->Inputs[1]);
    design.Connect(n2->Outputs[0], output->Inputs[2]);
    design.Connect(n1->Outputs[1], output->Inputs[3]);
    design.Connect(n1->Outputs[0], n2->Inputs[0]);
    design.Connect(n1->Outputs[1], n2->Inputs[1]);
    design.Connect(n2->Outputs[1], jump->Inputs[0]);
    design.Connect(input->Outputs[1], land->Inputs[0]);
    design.Connect(input->Outputs[0], n1->Inputs[0]);
    design.Connect(input->Outputs[1], n1->Inputs[1]);
    design.Connect(n1->Outputs[0], toInt->Inputs[0]); // pin types differ
    // Keeps NI reachable from the output. Its incoming link is dropped, yet the node still gets a
    // record and this connection.
    design.Connect(toInt->Outputs[0], output->Inputs[4]);
    design.Connect(unreachedA->Outputs[0], unreachedB->Inputs[0]); // both ends unnumbered

    std::unique_ptr<GraphPrototype> prototype = BuildRoot(design);
    // Graph inputs and events have no node record, so their ends carry the prototype's ID. Ends on
    // the Output node carry 0 instead.
    const UUID graph = prototype->ID;
    EXPECT_THAT(prototype->Connections, UnorderedElementsAreArray({
                                            Connection(4, graph, "Speed", 0, "Speed"),
                                            Connection(12, graph, "Go", 0, "Go"),
                                            Connection(6, n2->ID, "o", 0, "Sum"),
                                            Connection(13, n1->ID, "e", 0, "Step"),
                                            Connection(0, n1->ID, "o", n2->ID, "a"),
                                            Connection(1, n1->ID, "e", n2->ID, "f"),
                                            Connection(7, n2->ID, "e", graph, "Jump"),
                                            Connection(8, graph, "Go", graph, "Land"),
                                            Connection(2, graph, "Speed", n1->ID, "a"),
                                            Connection(5, graph, "Go", n1->ID, "f"),
                                            Connection(6, toInt->ID, "o", 0, "Other"),
                                        }));
    // Of the nine nodes made, three get a record: Input, Output, the two event nodes and the
    // unreached pair are left out.
    EXPECT_THAT(NodeIDs(*prototype), UnorderedElementsAreArray({ n1->ID, n2->ID, toInt->ID }));
    EXPECT_EQ(prototype->Outputs.size(), 5u);
}

// A getter whose variable has a setter disappears: N3 to setter and getter to N4 collapse into one
// direct connection from N3 "o" to N4 "a". A getter without a setter reads the variable, and its
// row depends on the reader: going straight to Output it has type 11 and the prototype's ID, going
// to N5 it has type 9 and the getter's own ID.
TEST(PrototypeBuild, GettersReadThroughTheirSetterOrTheVariable)
{
    MotionDesign design;
    // The two variables hold different numbers, so the 2.0 expected at the end can't have come
    // from V.
    design.Asset->LocalVariables.SetValue("V", GraphValue::Value(1.0f));
    design.Asset->LocalVariables.SetValue("W", GraphValue::Value(2.0f));
    Node* output = design.Make("Output", { { "X", Pins::Float }, { "Y", Pins::Float }, { "W", Pins::Float } }, {});
    Node* setter = design.Make("V", { { "V", Pins::Float } }, {}, 0, "Local Variable");
    setter->Inputs[0]->Value = GraphValue::Value(); // a linked input holds no value
    Node* getter = design.Make("V", {}, { { "V", Pins::Float } }, 0, "Local Variable");
    Node* source = TwoPinNode(design, "N3");
    Node* reader = TwoPinNode(design, "N4");
    Node* free = design.Make("W", {}, { { "W", Pins::Float } }, 0, "Local Variable");
    Node* free2 = design.Make("W", {}, { { "W", Pins::Float } }, 0, "Local Variable");
    Node* freeReader = TwoPinNode(design, "N5");
    design.Connect(source, setter);
    design.Connect(getter, reader);
    design.Connect(reader->Outputs[0], output->Inputs[0]);
    design.Connect(free->Outputs[0], output->Inputs[2]);
    design.Connect(free2, freeReader);
    design.Connect(freeReader->Outputs[0], output->Inputs[1]);

    std::unique_ptr<GraphPrototype> prototype = BuildRoot(design);
    EXPECT_THAT(prototype->Connections, UnorderedElementsAreArray({
                                            Connection(0, source->ID, "o", reader->ID, "a"),
                                            Connection(11, prototype->ID, "W", 0, "W"),
                                            Connection(9, free2->ID, "W", freeReader->ID, "a"),
                                            Connection(6, reader->ID, "o", 0, "X"),
                                            Connection(6, freeReader->ID, "o", 0, "Y"),
                                        }));
    // The set's value once per getter without a setter; nothing for a setter whose input holds none.
    const PrototypeEndpoint w { Identifier("W"), GraphValue::Value(2.0f) };
    EXPECT_EQ(prototype->LocalVariables, (std::vector<PrototypeEndpoint>{ w, w }));
}

// Asset values turn into int64 numbers, body names into ids resolved against the loaded scene, and
// pin names lose their spaces, so "Blend Weight" is stored as "BlendWeight". The string pin and
// the flow pin give no default at all.
TEST(PrototypeBuild, DefaultValuesBecomeWhatTheRuntimeReads)
{
    ActiveDesignAssets assets;
    assets->AddScene(1501, "UnnamedBodyArm.xml");
    MotionDesign design;
    design.Asset->GraphInputs.SetValue("Clip", MotionAssetValue(5));
    Node* output = design.Make("Output", { { "Value", Pins::Float }, { "Clip", Pins::MotionAsset }, { "Pose", Pins::JointStates } }, {});
    output->Inputs[1]->Value = MotionAssetValue(9);
    Node* node = design.Make("D",
                             { { "s", Pins::String }, { "m", Pins::MotionAsset }, { "none", Pins::BodyOrSite }, { "bad", Pins::BodyOrSite },
                               { "arm", Pins::BodyOrSite }, { "f", Pins::Flow }, { "Blend Weight", Pins::Float } },
                             { { "o", Pins::Float } });
    node->Inputs[0]->Value = GraphValue::Value("text");
    node->Inputs[1]->Value = MotionAssetValue(77);
    node->Inputs[2]->Value = BodyOrSite("<none>");
    node->Inputs[3]->Value = BodyOrSite("nope");
    node->Inputs[4]->Value = BodyOrSite("lower");
    node->Inputs[6]->Value = GraphValue::Value(0.5f);
    // Links the node to the output, since a node that isn't reached would get no record to look
    // up.
    design.Connect(node->Outputs[0], output->Inputs[0]);
    auto* blend = static_cast<Nodes::GraphNode*>(design.Main("Blend", "Blend Space"));
    blend->LerpSecondsPerUnit = { 0.2f, 0.3f };
    design.Connect(blend->Outputs[0], output->Inputs[2]);
    auto* vertex = static_cast<Nodes::GraphNode*>(
        design.Spawn(MotionGraph::BlendSpaceNodeRegistry(), "BlendSpace", "Blend Space Vertex", design.SubGraph(blend)));
    vertex->Offset = { 0.5f, 1.0f };

    std::unique_ptr<GraphPrototype> prototype = BuildRoot(design);
    const PrototypeNode& record = NodeOf(*prototype, node);
    std::vector<PrototypeEndpoint> expected = {
        { Identifier("m"), GraphValue::Value(int64_t(77)) },
        { Identifier("none"), MotionGraph::MakeBodyOrSiteValue(0) },
        { Identifier("bad"), MotionGraph::MakeBodyOrSiteValue(-1) },
        { Identifier("arm"), MotionGraph::MakeBodyOrSiteValue(2) }, // the body id, past the unnamed body
        { Identifier("BlendWeight"), GraphValue::Value(0.5f) },
    };
    // Compares whole vectors, so the defaults must also follow the order of the input pins.
    EXPECT_EQ(record.DefaultValues, expected);
    EXPECT_EQ(prototype->Inputs, (std::vector<PrototypeEndpoint>{ { Identifier("Clip"), GraphValue::Value(int64_t(5)) } }));
    EXPECT_EQ(prototype->Outputs.at(1).DefaultValue, MotionAssetValue(9)) << "outputs keep their objects";

    const PrototypeNode& space = NodeOf(*prototype, blend);
    // Stops the test here if either entry is missing, because the next lines dereference both
    // pointers.
    ASSERT_TRUE(Default(space, "LerpSecondsPerUnitX") && Default(space, "LerpSecondsPerUnitY"));
    EXPECT_EQ(*Default(space, "LerpSecondsPerUnitX"), GraphValue::Value(0.2f));
    EXPECT_EQ(*Default(space, "LerpSecondsPerUnitY"), GraphValue::Value(0.3f));
    ASSERT_TRUE(space.Subgraph);
    ASSERT_EQ(space.Subgraph->Nodes.size(), 1u) << "a blend space takes its vertices unlinked";
    EXPECT_EQ(*Default(space.Subgraph->Nodes[0], "X"), GraphValue::Value(0.5f));
    EXPECT_EQ(*Default(space.Subgraph->Nodes[0], "Y"), GraphValue::Value(1.0f));
}

// The failure stays local: the nested build logs its error, while the root build still returns
// true and keeps the owner's record, with an empty Subgraph.
TEST(PrototypeBuild, ASubGraphThatFailsLeavesItsNodeWithoutOne)
{
    MotionDesign design;
    Node* output = design.Make("Output", { { "Pose", Pins::JointStates } }, {});
    Node* owner = design.Make("Sub", {}, { { "o", Pins::JointStates } });
    owner->Type = NodeType::Subroutine;
    design.Connect(owner, output);
    const UUID graph = design.SubGraph(owner);
    Node* event = design.Add(MotionGraph::CreateEventNode(), graph);
    // An empty value where the event's name belongs makes the nested build fail with "Value is not
    // a string".
    event->Inputs[1]->Value = GraphValue::Value();
    Node* trigger = design.Make("T", {}, { { "e", Pins::Flow } }, graph);
    design.Connect(trigger->Outputs[0], event->Inputs[0], graph);

    // Has to exist before the build starts in order to catch the message logged during it.
    LogCapture log;
    std::unique_ptr<GraphPrototype> prototype = BuildRoot(design);
    EXPECT_NE(log.ConsoleText().find("Failed to construct Motion Graph Prototype!\nValue is not a string"), std::string::npos)
        << log.ConsoleText();
    ASSERT_EQ(prototype->Nodes.size(), 1u);
    EXPECT_EQ(prototype->Nodes[0].ID, owner->ID);
    EXPECT_FALSE(prototype->Nodes[0].Subgraph);
    EXPECT_EQ(design.Model->GetCurrentGraphID(), UUID(0)) << "the failed build selects the root again";
}

// A chain far longer than a thread's stack could walk node by node orders and builds, every link kept.
TEST(PrototypeBuild, AChainOfFiftyThousandNodesBuilds)
{
    constexpr size_t Length = 50000;
    MotionDesign design;
    Node* previous = design.Make("Source", {}, { { "o", Pins::Float } });
    const Node* first = previous;
    for (size_t i = 0; i < Length; i++) {
        Node* next = design.Make("Step", { { "a", Pins::Float } }, { { "o", Pins::Float } });
        design.Connect(previous, next);
        previous = next;
    }
    design.Connect(previous, design.Make("Output", { { "o", Pins::Float } }, {}));

    std::unique_ptr<GraphPrototype> prototype = BuildRoot(design);
    // The source plus 50000 steps makes 50001 records; the Output node gets none. This is an
    // ASSERT because front() and back() below need a non-empty list.
    ASSERT_EQ(prototype->Nodes.size(), Length + 1);
    EXPECT_EQ(prototype->Nodes.front().ID, first->ID) << "the chain runs from its source";
    EXPECT_EQ(prototype->Nodes.back().ID, previous->ID);
    // There are 50000 links between the source and the steps, plus the last one into Output, which
    // makes 50001.
    EXPECT_EQ(prototype->Connections.size(), Length + 1);
}
