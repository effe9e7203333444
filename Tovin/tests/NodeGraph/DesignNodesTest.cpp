/*
 * Checks how graph nodes are put together: how a node's kind is worked out, how pins are made from
 * per-type defaults, what the registries spawn, and how property nodes and property names are
 * formed. Pin keys and default pins are tested first, and the later tests reach the same pieces
 * through registries, spawn functions and the factory interface. Spawn and create functions hand
 * back raw pointers, which the tests put in a unique_ptr to free them. A failed spawn shows as a
 * null result, in several cases together with a log line read through LogCapture.
 */
#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/MotionGraphAsset.h"
#include "Tovin/NodeGraph/NodeFactory.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/PropertyNames.h"
#include "Tovin/NodeGraph/PropertyNodes.h"
#include "Tovin/NodeGraph/Registry/AnimationGraphRegistry.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"
#include "Tovin/NodeGraph/SpecialNodes.h"

using namespace Tovin;
using GraphValue::Value;

namespace {
    // Keeps the order of the pins, so one comparison covers their names, count and order.
    std::vector<std::string> PinNames(const std::vector<Pin*>& pins)
    {
        std::vector<std::string> names;
        for (const Pin* pin : pins)
            names.push_back(pin->Name);
        return names;
    }

    // Compares by component with float tolerance, since channels divided by 255 need not match bit
    // for bit.
    void ExpectColour(const glm::vec4& colour, const glm::vec4& expected)
    {
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(colour[i], expected[i]) << "component " << i;
    }

    // The pin type of an array has to come from its elements: the tests expect type 3, as for a
    // single float, plus a mark that it is an array.
    Value FloatArray()
    {
        Value array = GraphValue::CreateEmptyArray();
        array.AddArrayElement(Value(1.0f));
        array.AddArrayElement(Value(2.0f));
        return array;
    }
}

TEST(NodeFormatDesign, NodeKindFollowsCategoryAndName)
{
    struct Case {
        const char* Category;
        const char* Name;
        int32_t Kind;
    };
    // A name counts only together with its category: "Blend Space" is 5 under "Blend" but -1 under
    // "StateMachine", where unknown names are refused. Under "Logic" even "state" gives the plain
    // kind 0.
    const Case cases[] = {
        { "StateMachine", "State Machine", 1 }, { "StateMachine", "State", 2 }, { "StateMachine", "Quick State", 3 },
        { "StateMachine", "Transition", 4 },    { "StateMachine", "Foo", -1 },  { "StateMachine", "Blend Space", -1 },
        { "Motion", "State Machine", 1 },       { "Blend", "Blend Space", 5 },  { "Blend", "Conditional Blend", 6 },
        { "Blend", "One Shot", 7 },             { "Logic", "And", 0 },          { "Logic", "state", 0 },
    };
    for (const Case& c : cases) {
        MotionGraph::Types::Node node(c.Name, glm::vec4(1.0f));
        node.Category = c.Category;
        EXPECT_EQ(node.GetNodeKind(), c.Kind) << c.Category << " / " << c.Name;
        // The second call must agree with the first, whether it returns a kept kind or works out
        // -1 again.
        EXPECT_EQ(node.GetNodeKind(), c.Kind) << c.Category << " / " << c.Name;
    }

    // Every kind but the state machine's -1 is kept once worked out; the -1 is worked out again.
    AnimationGraph::Types::Node unknown("Foo", glm::vec4(1.0f));
    unknown.Category = "StateMachine";
    EXPECT_EQ(unknown.GetNodeKind(), -1);
    // The -1 was not kept, so the new name is looked at and gives 2. The rename after that comes
    // too late, and "Foo" still reports 2.
    unknown.Name = "State";
    EXPECT_EQ(unknown.GetNodeKind(), 2);
    unknown.Name = "Foo";
    EXPECT_EQ(unknown.GetNodeKind(), 2);
    EXPECT_EQ(SoundGraph::SGTypes::SGNode("Noise", glm::vec4(1.0f)).GetNodeKind(), 0);
}

// A key loses the leading namespace and, when Strip is set, also the in_ or out_ prefix and the
// _Raw suffix: "X::N::out_Pose_Raw" becomes "N::Pose". When nothing of the pin name is left, the
// node part and its separator stay, as in "N::".
TEST(NodeFormatDesign, PinKeys)
{
    struct Case {
        const char* Text;
        bool Strip;
        const char* Key;
    };
    const Case cases[] = {
        { "AG::LimbIK::in_Bone", true, "LimbIK::Bone" },   { "AG::LimbIK::in_Bone", false, "LimbIK::in_Bone" },
        { "AG::AimIK::out_Pose", true, "AimIK::Pose" },    { "MG::RangedBlend::in_RangeA", true, "RangedBlend::RangeA" },
        { "X::N::in_", true, "N::" },                      { "X::N::out_Pose_Raw", true, "N::Pose" },
        { "X::N::Value_Raw", true, "N::Value" },           { "X::N::_Raw", true, "N::" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Nodes::MakePinKey(c.Text, c.Strip), c.Key) << c.Text;
}

// The type number is an index into the graph's own pin types, so the same number can differ
// between graphs: 9 is a bone in an animation graph and a body or site in a motion graph.
TEST(NodeFormatDesign, NewPinsAreCopiesOfTheDefaultPins)
{
    std::unique_ptr<Pin> bone(AnimationGraph::CreatePinOfType(9, "Bone"));
    ASSERT_TRUE(bone);
    EXPECT_EQ(bone->GetType(), 9);
    EXPECT_EQ(bone->Name, "Bone");
    EXPECT_EQ(bone->Value, Utils::MakeObjectWithString("TBone", "Value", "<root>"));
    std::unique_ptr<Pin> site(MotionGraph::CreatePinOfType(9, "Site"));
    EXPECT_EQ(site->GetTypeString(), "BodyOrSite");
    EXPECT_EQ(site->Value, Utils::MakeObjectWithString("TBodyOrSite", "Value", "<none>"));
    // A new pin is an input with ID 0 that holds a single value; an output or array pin needs
    // these fields set after this call.
    EXPECT_EQ(site->ID, 0u);
    EXPECT_EQ(site->Kind, EPinKind::Input);
    EXPECT_EQ(site->Storage, EPinStorage::Value);
    // A copy, not the default pin itself.
    site->Value = Value(1);
    EXPECT_EQ(MotionGraph::DefaultPins[9].Value, Utils::MakeObjectWithString("TBodyOrSite", "Value", "<none>"));

    // A number outside the graph's types gives null, not a fallback pin. The limit depends on the
    // graph: 8 is already outside for SoundGraph, while 9 is valid in the other two.
    EXPECT_EQ(AnimationGraph::CreatePinOfType(10, "x"), nullptr);
    EXPECT_EQ(MotionGraph::CreatePinOfType(-1, "x"), nullptr);
    EXPECT_EQ(SoundGraph::CreatePinOfType(8, "x"), nullptr);
    std::unique_ptr<Pin> audio(SoundGraph::CreatePinOfType(4, "Out"));
    EXPECT_EQ(audio->GetTypeString(), "Audio");
}

TEST(NodeFormatDesign, RegistryTablesAndCatalogues)
{
    // The tables are keyed by node name and stripped pin name, so "in_Bone" finds no row. The
    // empty optional lets a caller tell a missing row from a stored type or value.
    EXPECT_EQ(AnimationGraph::FindPinTypeOverride("AimIK", "Bone"), 9);
    EXPECT_EQ(AnimationGraph::FindPinTypeOverride("AimIK", "Pose"), 8);
    EXPECT_EQ(AnimationGraph::FindPinTypeOverride("AimIK", "in_Bone"), std::nullopt);
    EXPECT_EQ(MotionGraph::FindPinDefaultValue("LimbIK", "ChainRoot"), Utils::MakeObjectWithString("TBodyOrSite", "Value", "<none>"));
    EXPECT_EQ(MotionGraph::FindPinDefaultValue("LimbIK", "in_ChainRoot"), std::nullopt);

    // Registry nodes carry the entry's name as Name and Description, and their pins the tables' types.
    std::unique_ptr<Node> limb(Nodes::SpawnNodeStatic(MotionGraph::GraphNodeRegistry(), "Inverse Kinematics", "LimbIK"));
    ASSERT_TRUE(limb);
    EXPECT_EQ(limb->Category, "Inverse Kinematics");
    EXPECT_EQ(limb->Description, "LimbIK");
    // Pin names are shown with spaces: the table's "ChainRoot" appears on the node as "Chain
    // Root".
    EXPECT_EQ(PinNames(limb->Inputs), (std::vector<std::string> { "Joint States", "Target Position", "Solve Orientation", "Target Orientation",
                                                                  "Pole Target", "Pole Weight", "Chain Root", "End Effector" }));
    EXPECT_EQ(limb->Inputs[0]->GetType(), 8);
    EXPECT_EQ(limb->Inputs[6]->GetType(), 9);
    EXPECT_EQ(limb->Outputs[0]->GetType(), 8);

    // "Output" is an entry in two registries with different pins, so the registry and category
    // must match the graph being edited.
    std::unique_ptr<Node> output(Nodes::SpawnNodeStatic(MotionGraph::GraphNodeRegistry(), "Motion", "Output"));
    EXPECT_EQ(PinNames(output->Inputs), std::vector<std::string> { "Joint States" });
    std::unique_ptr<Node> transitionOutput(Nodes::SpawnNodeStatic(AnimationGraph::TransitionGraphNodeRegistry(), "Transition", "Output"));
    EXPECT_EQ(PinNames(transitionOutput->Inputs), (std::vector<std::string> { "Auto", "Transition", "Synchronize", "Duration" }));
    EXPECT_TRUE(std::unique_ptr<Node>(Nodes::SpawnNodeStatic(AnimationGraph::TransitionGraphNodeRegistry(), "Trigger", "Bool Trigger")));

    // The two failures stop at different steps. The state machine registry spells its category
    // "StateMachine", so the name with a space fails at the category; "Logic" is found, but it has
    // no entry "Nand".
    Testing::LogCapture log;
    EXPECT_EQ(Nodes::SpawnNodeStatic(MotionGraph::StateMachineNodeRegistry(), "State Machine", "State"), nullptr);
    EXPECT_EQ(Nodes::SpawnNodeStatic(MotionGraph::GraphNodeRegistry(), "Logic", "Nand"), nullptr);
    EXPECT_TRUE(log.Contains("SpawnNodeStatic() - Category State Machine does not exist"));
    EXPECT_TRUE(log.Contains("SpawnNodeStatic() - Category Logic does not contain node type Nand"));
}

TEST(NodeFormatDesign, SpecialNodes)
{
    std::unique_ptr<Node> comment(MotionGraph::CreateCommentNode());
    EXPECT_EQ(comment->Type, NodeType::Comment);
    EXPECT_EQ(comment->Size, glm::vec2(300.0f, 200.0f));
    // An alpha of 20 out of 255, about 0.08, keeps the comment box nearly transparent.
    EXPECT_FLOAT_EQ(comment->Color.a, 20.0f / 255.0f);
    std::unique_ptr<Node> event(AnimationGraph::CreateEventNode());
    EXPECT_EQ(PinNames(event->Inputs), (std::vector<std::string> { "Trigger", "Event ID" }));
    EXPECT_TRUE(event->Outputs.empty());
    EXPECT_EQ(event->Inputs[1]->GetTypeString(), "String");
    std::unique_ptr<Node> output(AnimationGraph::CreateOutputNode());
    EXPECT_EQ(output->Inputs[0]->GetTypeString(), "Pose");
    std::unique_ptr<Node> transition(MotionGraph::CreateStateTransitionNode());
    EXPECT_EQ(transition->Name, "Transition");
    EXPECT_EQ(transition->Description, "Transition");
    EXPECT_EQ(transition->Type, NodeType::Subroutine);
    EXPECT_EQ(transition->Color, glm::vec4(0.0f));
    // The node must be the motion graph's own node type and not a plain Node, or code that casts
    // down to it would get null.
    EXPECT_NE(dynamic_cast<MotionGraph::Types::Node*>(transition.get()), nullptr);

    // Equal arguments still give links with different IDs, so an ID identifies one link and not
    // the pair it joins.
    Link first(1, 2), second(1, 2);
    EXPECT_EQ(first.Color, glm::vec4(1.0f));
    EXPECT_NE(first.ID, second.ID);
}

// A property node finds its property by name in the set that the kind selects, then makes one pin
// with the property's name, type and value. A graph input is read inside the graph, so its pin is
// an output; a graph output is written there, so its pin is an input.
TEST(NodeFormatDesign, PropertyNodes)
{
    Ref<MotionGraphAsset> asset = Ref<MotionGraphAsset>::Create();
    asset->GraphInputs.SetValue("Speed", Value(1.5f));
    asset->GraphOutputs.SetValue("Weights", FloatArray());
    asset->GraphOutputs.SetValue("Big", Value(int64_t(5)));
    asset->LocalVariables.SetValue("Count", Value(int32_t(3)));

    std::unique_ptr<Node> input(MotionGraph::SpawnGraphPropertyNode(*asset, "Speed", PropertyKind::Input));
    ASSERT_TRUE(input);
    EXPECT_EQ(input->Category, "Input");
    EXPECT_EQ(input->Name, "Input");
    EXPECT_EQ(input->Type, NodeType::Blueprint);
    ExpectColour(input->Color, glm::vec4(147, 226, 74, 255) / 255.0f);
    ASSERT_EQ(input->Outputs.size(), 1u);
    EXPECT_TRUE(input->Inputs.empty());
    EXPECT_EQ(input->Outputs[0]->Name, "Speed");
    EXPECT_EQ(input->Outputs[0]->GetType(), 3);
    EXPECT_EQ(input->Outputs[0]->Kind, EPinKind::Output);
    EXPECT_EQ(input->Outputs[0]->Value, Value(1.5f));

    struct Case {
        std::optional<bool> Getter;
        const char* Name;
        NodeType Type;
        bool OutputPin;
    };
    // A getter offers the value on an output pin and a setter takes it on an input pin; both are
    // Simple nodes named after the variable. With no choice given, the node is a Blueprint named
    // "Local Variable" with an input pin.
    for (const Case& c : { Case { true, "Count", NodeType::Simple, true }, Case { false, "Count", NodeType::Simple, false },
                           Case { std::nullopt, "Local Variable", NodeType::Blueprint, false } }) {
        std::unique_ptr<Node> local(MotionGraph::SpawnGraphPropertyNode(*asset, "Count", PropertyKind::LocalVariable, c.Getter));
        ASSERT_TRUE(local);
        EXPECT_EQ(local->Category, "Local Variable");
        EXPECT_EQ(local->Name, c.Name);
        EXPECT_EQ(local->Type, c.Type);
        EXPECT_EQ(local->Outputs.size(), c.OutputPin ? 1u : 0u);
        EXPECT_EQ(local->Inputs.size(), c.OutputPin ? 0u : 1u);
    }

    std::unique_ptr<Node> array(MotionGraph::SpawnGraphPropertyNode(*asset, "Weights", PropertyKind::Output));
    ASSERT_EQ(array->Inputs.size(), 1u);
    // The pin has the element type, 3, and only its storage tells that it holds an array.
    EXPECT_EQ(array->Inputs[0]->GetType(), 3);
    EXPECT_EQ(array->Inputs[0]->Storage, EPinStorage::Array);
    std::unique_ptr<Node> big(MotionGraph::SpawnGraphPropertyNode(*asset, "Big", PropertyKind::Output));
    // An int64_t property still gets a node, but its pin falls back to type 0.
    EXPECT_EQ(big->Inputs[0]->GetType(), 0);

    Testing::LogCapture log;
    EXPECT_EQ(MotionGraph::SpawnGraphPropertyNode(*asset, "x", PropertyKind::Input), nullptr);
    EXPECT_TRUE(log.Contains("SpawnGraphPropertyNode() - property with the name \"x\" doesn't exist!"));
    // Cleared so that the check for empty text covers only the next call: an invalid kind returns
    // null without logging, unlike an unknown name.
    log.Clear();
    EXPECT_EQ(MotionGraph::SpawnGraphPropertyNode(*asset, "Speed", PropertyKind::Invalid), nullptr);
    EXPECT_EQ(log.Text(), "");
}

TEST(NodeFormatDesign, PropertyNames)
{
    PropertySet set;
    set.SetValue("New Input", Value(1));
    set.SetValue("New Input_2", Value(1));
    set.SetValue("myspeed", Value(1));
    // "New Input" and "New Input_2" are both taken, so the first free suffix is 3. A suffix is
    // added only when the plain name is taken, which is why a lone "New Input_2" leaves "New
    // Input" as it is.
    EXPECT_EQ(MakeUniquePropertyName("New Input", set), "New Input_3");
    EXPECT_EQ(MakeUniquePropertyName("Fresh", set), "Fresh");
    PropertySet onlySecond;
    onlySecond.SetValue("New Input_2", Value(1));
    EXPECT_EQ(MakeUniquePropertyName("New Input", onlySecond), "New Input");
    EXPECT_TRUE(PropertySetContains(set, "myspeed"));
    EXPECT_FALSE(PropertySetContains(set, "MySpeed"));

    struct Case {
        const char* Name;
        bool Available;
    };
    // Spaces are dropped before the check, so "my speed" collides with "myspeed", and "in put"
    // becomes the reserved word "input". Case matters and only whole words count, so "Input" and
    // "graphs" are free. An empty name also passes, so a caller that needs a name must check for
    // that itself.
    for (const Case& c : { Case { "my speed", false }, Case { "myspeed", false }, Case { "in put", false }, Case { "Input", true },
                           Case { "", true }, Case { "graphs", true }, Case { "connection", false } })
        EXPECT_EQ(IsPropertyNameAvailable(c.Name, set), c.Available) << c.Name;
    EXPECT_TRUE(IsReservedWord("graph"));
    EXPECT_FALSE(IsReservedWord("Input"));
}

TEST(NodeFormatDesign, NodeFactories)
{
    MotionGraph::TransitionGraphNodeFactory transitions;
    MotionGraph::MotionGraphNodeFactory main;
    // Calls go through the abstract interface, so they reach the overrides of the transition
    // factory.
    const Nodes::AbstractFactory& factory = transitions;
    EXPECT_EQ(factory.GetValuePinType(FloatArray()), (Nodes::ValuePinType { 3, true }));
    EXPECT_EQ(factory.GetValuePinType(Value(2.0f)), (Nodes::ValuePinType { 3, false }));
    EXPECT_EQ(factory.GetValuePinType(Utils::MakeVec3Value(glm::vec3(1.0f))), (Nodes::ValuePinType { 4, false }));
    // Types 0 and 9 share a colour, so a colour does not identify a pin type. Type 10 and the
    // negative index both get the same light grey fallback.
    EXPECT_EQ(factory.GetPinColour(9), factory.GetPinColour(0));
    ExpectColour(factory.GetPinColour(10), glm::vec4(220, 220, 220, 255) / 255.0f);
    EXPECT_EQ(factory.GetPinColour(-1), factory.GetPinColour(10));
    // The colour of a value is that of its pin type, which is 1 for a bool.
    EXPECT_EQ(factory.GetValueColour(Value(true)), factory.GetPinColour(1));
    EXPECT_EQ(AnimationGraph::BlendSpaceNodeFactory().GetPinColour(3), factory.GetPinColour(3));
    std::unique_ptr<Pin> pin(factory.CreatePin(5));
    EXPECT_EQ(pin->GetTypeString(), "MotionAsset");
    EXPECT_EQ(pin->Name, "");
    // A colour can be asked for type 10, but a pin of that type cannot be made.
    EXPECT_EQ(factory.CreatePin(10), nullptr);

    std::unique_ptr<Node> output(factory.SpawnNode("Transition", "Output"));
    ASSERT_TRUE(output);
    EXPECT_EQ(output->Category, "Transition");
    EXPECT_EQ(output->Inputs.size(), 4u);
    Testing::LogCapture log;
    // Each factory looks only in its own registry: the entry just spawned by the transition
    // factory is unknown to the main one.
    EXPECT_EQ(main.SpawnNode("Transition", "Output"), nullptr);
    EXPECT_TRUE(log.Contains("SpawnNodeStatic() - Category Transition does not exist"));
}
