/*
 * Builds small graphs in memory and checks the numbers, node order and link order that
 * UpdateExecutionOrder leaves in the asset. The walk starts at an output node, or at the entry
 * state inside a state machine, and follows links back to the producers, numbering a producer
 * before its consumer. The asset's nodes are then sorted by these numbers, with unreached ones
 * last. Variable nodes are tied together by name instead of by links, and cycles must end.
 */
#include <algorithm>
#include <chrono>

#include <gtest/gtest.h>

#include "Editor/GraphDesign.h"
#include "Support/Deadline.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
    // A node that is not in the list gives nodes.size(), one past the last real index.
    size_t PositionOf(const std::vector<Node*>& nodes, const Node* node)
    {
        return size_t(std::find(nodes.begin(), nodes.end(), node) - nodes.begin());
    }

    // One float in and one float out, enough to chain nodes. Graph 0 is the main graph.
    Node* FloatNode(MotionDesign& design, const char* name, UUID graph = 0)
    {
        return design.Make(name, { { "In", Pins::Float } }, { { "Out", Pins::Float } }, graph);
    }
}

TEST(ExecutionOrder, ProducersAreNumberedBeforeTheirConsumers)
{
    MotionDesign design;
    Node* a = FloatNode(design, "A");
    Node* b = FloatNode(design, "B");
    Node* output = design.Make("Output", { { "In", Pins::Float } }, {});
    Node* loose = FloatNode(design, "Loose");
    // The link nearest the output is added first, so the expected link order below can come only
    // from sorting.
    design.Connect(b, output);
    design.Connect(a, b);
    EXPECT_TRUE(design.Model->UpdateExecutionOrder());

    // The output node is the walk's root and takes 0 although it consumes the others. Behind it
    // the chain runs in data order, A before B.
    EXPECT_EQ(design.NodesOf(), (std::vector<Node*>{ output, a, b, loose }));
    EXPECT_EQ(output->ExecutionOrder, 0);
    EXPECT_EQ(a->ExecutionOrder, 1);
    EXPECT_EQ(b->ExecutionOrder, 2);
    EXPECT_EQ(loose->ExecutionOrder, -1) << "unreached, after every reached node";
    // Links by the position of their start node, then of their end node.
    const std::vector<Link>& links = design.Asset->Links.at(0);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].StartPinID, a->Outputs[0]->ID);
    EXPECT_EQ(links[1].StartPinID, b->Outputs[0]->ID);
    // The update must leave the main graph current.
    EXPECT_EQ(design.Model->GetCurrentGraphID(), UUID(0));

    // Without an "Output" or "Event" node nothing is reached.
    MotionDesign bare;
    Node* x = FloatNode(bare, "X");
    Node* y = FloatNode(bare, "Y");
    // The two are linked to each other, but with no root to start from both stay at -1.
    bare.Connect(x, y);
    bare.Model->UpdateExecutionOrder();
    EXPECT_EQ(x->ExecutionOrder, -1);
    EXPECT_EQ(y->ExecutionOrder, -1);
}

TEST(ExecutionOrder, AStateMachineStartsWithItsEntryStateAndKeepsItsLinks)
{
    MotionDesign design;
    Node* machine = design.Main("Motion", "State Machine");
    design.Output();
    const UUID graph = design.SubGraph(machine);
    Node* first = design.Make("State", {}, { { "Out", Pins::Flow } }, graph, "StateMachine");
    Node* second = design.Make("State", {}, { { "Out", Pins::Flow } }, graph, "StateMachine");
    // The entry state is made last, so finding it first in the list shows that it was moved there.
    Node* entry = design.Make("State", { { "In", Pins::Flow } }, {}, graph, "StateMachine");
    static_cast<Nodes::GraphNode*>(entry)->IsEntryState = true;
    design.Connect(second->Outputs[0], entry->Inputs[0], graph);
    design.Connect(first->Outputs[0], entry->Inputs[0], graph);
    // A copy, not a reference, because the update works on the stored links themselves.
    const std::vector<Link> before = design.Asset->Links.at(graph);

    design.Model->UpdateExecutionOrder();
    const std::vector<Node*>& nodes = design.NodesOf(graph);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0], entry);
    EXPECT_EQ(entry->ExecutionOrder, 0);
    // The other two states may come in either order. What counts is that they take 1 and 2 between
    // them.
    EXPECT_EQ(std::min(first->ExecutionOrder, second->ExecutionOrder), 1);
    EXPECT_EQ(std::max(first->ExecutionOrder, second->ExecutionOrder), 2);
    const std::vector<Link>& after = design.Asset->Links.at(graph);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); i++)
        EXPECT_EQ(after[i].ID, before[i].ID);
}

TEST(ExecutionOrder, AVariablesSetterAndGettersShareOneNumberAfterWhatFeedsTheSetter)
{
    MotionDesign design;
    design.Asset->LocalVariables.SetValue("Speed", GraphValue::Value(1.0f));
    design.Asset->LocalVariables.SetValue("Free", GraphValue::Value(2.0f));
    Node* output = design.Make("Output", { { "A", Pins::Float }, { "B", Pins::Float }, { "C", Pins::Float } }, {});
    Node* y1 = FloatNode(design, "Y1");
    Node* y2 = FloatNode(design, "Y2");
    // A variable node with an output pin reads the variable, and one with an input pin sets it. No
    // link joins the setter to the getters, only the shared name "Speed".
    Node* g1 = design.Make("Speed", {}, { { "Speed", Pins::Float } }, 0, "Local Variable");
    Node* g2 = design.Make("Speed", {}, { { "Speed", Pins::Float } }, 0, "Local Variable");
    Node* setter = design.Make("Speed", { { "Speed", Pins::Float } }, {}, 0, "Local Variable");
    Node* x = FloatNode(design, "X");
    Node* free = design.Make("Free", {}, { { "Free", Pins::Float } }, 0, "Local Variable");
    Node* z = FloatNode(design, "Z");
    design.Connect(y1, output, 0, 0);
    design.Connect(y2, output, 0, 1);
    design.Connect(z, output, 0, 2);
    design.Connect(g1, y1);
    design.Connect(g2, y2);
    // X and the setter have no chain of links to the output. The walk gets to them through the
    // variable, which the final loop confirms by finding no -1.
    design.Connect(x, setter);
    design.Connect(free, z);
    design.Model->UpdateExecutionOrder();

    const std::vector<Node*>& nodes = design.NodesOf();
    const size_t s = PositionOf(nodes, setter);
    for (const Node* member : { g1, g2 }) {
        EXPECT_GT(PositionOf(nodes, member), PositionOf(nodes, x));
        // Three members side by side occupy positions n, n + 1 and n + 2, so no getter is more
        // than 2 away from the setter.
        EXPECT_LE(std::max(PositionOf(nodes, member), s) - std::min(PositionOf(nodes, member), s), 2u) << "one run of the group";
    }
    EXPECT_GT(PositionOf(nodes, x), PositionOf(nodes, output));
    // Y1 and Y2 must come after the whole group, the setter included, or they could read the
    // variable before it is set.
    for (const Node* reader : { y1, y2 })
        EXPECT_GT(PositionOf(nodes, reader), std::max({ PositionOf(nodes, g1), PositionOf(nodes, g2), s }));
    // A getter without a setter takes the walk's first number and sorts among the first nodes.
    EXPECT_LE(PositionOf(nodes, free), 1u);
    for (const Node* node : nodes)
        EXPECT_NE(node->ExecutionOrder, -1) << node->Name;
}

// A cycle through the first links of inputs is walked once: no node on the walk path is entered again.
TEST(ExecutionOrder, ACycleOfThreeNodesEnds)
{
    MotionDesign design;
    Node* a = FloatNode(design, "A");
    Node* b = FloatNode(design, "B");
    Node* c = FloatNode(design, "C");
    Node* output = design.Make("Output", { { "In", Pins::Float } }, {});
    design.Connect(c, output);
    design.Connect(a, b);
    design.Connect(b, c);
    // Closes the ring. The walk goes Output, C, B, A and then meets C, which is still on its path,
    // so A is numbered first, then B, then C.
    design.Connect(c, a);
    {
        // The inner block limits the time check to the update, which is the one call that could
        // run forever.
        Deadline deadline("ordering a cycle", std::chrono::seconds(5));
        design.Model->UpdateExecutionOrder();
    }
    EXPECT_EQ(design.NodesOf(), (std::vector<Node*>{ output, a, b, c }));
    for (const Node* node : { a, b, c, output })
        EXPECT_NE(node->ExecutionOrder, -1) << node->Name;
}
