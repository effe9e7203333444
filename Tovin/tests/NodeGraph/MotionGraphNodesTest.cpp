/*
 * Pins down what the motion graph registries make: the pins, types, colours and default values of
 * their entries. The Entries table gives the expected pins as text, and TableDefaults lists the
 * pin values that need a row of their own. The first test spawns each entry from its registry and
 * compares it with both tables. The second walks the transition registry and compares its shared
 * entries with those of the main graph by means of NodeText. A change to an entry has to be made
 * in the matching table row as well, or these tests fail.
 */
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "NodeGraph/CatalogueText.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"

using namespace Tovin;
using namespace Tovin::Testing;
using GraphValue::Value;

namespace {

using CatalogueOf = const Nodes::NodeCatalogue& (*)();
// The accessors are stored, not the catalogues they return, so setting up the table does not call
// into the registries; that happens when a test runs c.Registry().
constexpr CatalogueOf GraphNodes = &MotionGraph::GraphNodeRegistry, MachineNodes = &MotionGraph::StateMachineNodeRegistry,
                     SpaceNodes = &MotionGraph::BlendSpaceNodeRegistry;

// One row per entry. Inputs and Outputs are in the form that PinText gives: "Name:Type" joined by
// commas, with "[]" after the type of an array pin and an empty string for no pins. Order matters,
// as the whole text is compared.
struct NodeCase {
    CatalogueOf Registry;
    const char* Category;
    const char* Entry;
    const char* Inputs;
    const char* Outputs;
    // Channels as bytes from 0 to 255; the test packs them into one number and adds full alpha.
    uint32_t Red, Green, Blue;
    // Compared with the node's Type, not with the number that GetNodeKind returns.
    NodeType Kind;
};

// Entries as their registries make them; those the transition registry holds too are checked equal there.
const NodeCase Entries[] = {
    { GraphNodes, "Array", "Get Random (Motion)", "Next:Flow, Reset:Flow, Array:MotionAsset[], Seed:Int", "Element:MotionAsset", 51, 150, 215, NodeType::Blueprint },
    { GraphNodes, "Array", "Get (Int)", "Array:Int[], Index:Int", "Element:Int", 68, 201, 156, NodeType::Blueprint },
    { GraphNodes, "Array", "Get (Float)", "Array:Float[], Index:Int", "Element:Float", 147, 226, 74, NodeType::Blueprint },
    { GraphNodes, "Array", "Get (Motion)", "Array:MotionAsset[], Index:Int", "Element:MotionAsset", 51, 150, 215, NodeType::Blueprint },
    { GraphNodes, "Math", "Make Vec3", "X:Float, Y:Float, Z:Float", "Value:Vec3", 251, 199, 34, NodeType::Simple },
    { GraphNodes, "Math", "Split Vec3", "Value:Vec3", "X:Float, Y:Float, Z:Float", 251, 199, 34, NodeType::Simple },
    { GraphNodes, "Math", "Add (Int)", "Value1:Int, Value2:Int", "Out:Int", 68, 201, 156, NodeType::Simple },
    { GraphNodes, "Math", "Subtract (Float)", "Value1:Float, Value2:Float", "Out:Float", 147, 226, 74, NodeType::Simple },
    { GraphNodes, "Math", "Multiply (Float)", "Value:Float, Multiplier:Float", "Out:Float", 147, 226, 74, NodeType::Simple },
    { GraphNodes, "Math", "Divide (Int)", "Value:Int, Divisor:Int", "Out:Int", 68, 201, 156, NodeType::Simple },
    { GraphNodes, "Math", "Modulo", "Value:Int, Divisor:Int", "Out:Int", 68, 201, 156, NodeType::Simple },
    { GraphNodes, "Math", "Power", "Base:Float, Exponent:Float", "Out:Float", 147, 226, 74, NodeType::Simple },
    { GraphNodes, "Math", "Log", "Base:Float, Value:Float", "Out:Float", 147, 226, 74, NodeType::Simple },
    { GraphNodes, "Math", "Min (Int)", "Value1:Int, Value2:Int", "Value:Int", 68, 201, 156, NodeType::Blueprint },
    { GraphNodes, "Math", "Max (Float)", "Value1:Float, Value2:Float", "Value:Float", 147, 226, 74, NodeType::Blueprint },
    { GraphNodes, "Math", "Clamp (Float)", "Value:Float, Min:Float, Max:Float", "Value:Float", 147, 226, 74, NodeType::Blueprint },
    { GraphNodes, "Math", "Map Range (Int)", "Value:Int, In Range Min:Int, In Range Max:Int, Out Range Min:Int, Out Range Max:Int, Clamped:Bool",
      "Value:Int", 68, 201, 156, NodeType::Blueprint },
    { GraphNodes, "Math", "Map Range (Float)", "Value:Float, In Range Min:Float, In Range Max:Float, Out Range Min:Float, Out Range Max:Float, Clamped:Bool",
      "Value:Float", 147, 226, 74, NodeType::Blueprint },
    { GraphNodes, "Logic", "Check Less Equal (Float)", "Value1:Float, Value2:Float", "Out:Bool", 220, 48, 48, NodeType::Simple },
    { GraphNodes, "Logic", "Check Not Equal (Int)", "Value1:Int, Value2:Int", "Out:Bool", 220, 48, 48, NodeType::Simple },
    { GraphNodes, "Logic", "And", "Value1:Bool, Value2:Bool", "Out:Bool", 220, 48, 48, NodeType::Simple },
    { GraphNodes, "Logic", "Or", "Value1:Bool, Value2:Bool", "Out:Bool", 220, 48, 48, NodeType::Simple },
    { GraphNodes, "Logic", "Not", "Value:Bool", "Out:Bool", 220, 48, 48, NodeType::Simple },

    { GraphNodes, "Motion", "Motion Player", "Motion:MotionAsset, Playback Speed:Float, Offset:Float, Loop:Bool",
      "On Finish:Flow, On Loop:Flow, Joint States:JointStates", 54, 207, 145, NodeType::Blueprint },
    { GraphNodes, "Motion", "Sample Motion", "Motion:MotionAsset, Ratio:Float", "Joint States:JointStates", 54, 207, 145, NodeType::Blueprint },
    { GraphNodes, "Motion", "Rest Pose", "", "Joint States:JointStates", 54, 207, 145, NodeType::Blueprint },
    { GraphNodes, "Motion", "Current Pose", "", "Joint States:JointStates", 54, 207, 145, NodeType::Blueprint },
    { GraphNodes, "Motion", "Policy Inference Node", "", "Joint States:JointStates", 54, 207, 145, NodeType::Blueprint },
    { GraphNodes, "Motion", "Stored Pose", "Initial Joint States:JointStates, Store Joint States:JointStates, Reset:Flow, Store:Flow",
      "Joint States:JointStates", 54, 207, 145, NodeType::Blueprint },
    { GraphNodes, "Blend", "Blend Space", "X:Float, Y:Float", "Joint States:JointStates", 255, 255, 0, NodeType::Subroutine },
    { GraphNodes, "Blend", "Conditional Blend",
      "Base Joint States:JointStates, Condition:Bool, Weight:Float, Blend In Duration:Float, Blend Out Duration:Float",
      "Joint States:JointStates", 255, 255, 0, NodeType::Subroutine },
    { GraphNodes, "Blend", "One Shot", "Base Joint States:JointStates, Trigger:Flow, Weight:Float, Blend In Duration:Float, Blend Out Duration:Float",
      "On Finished:Flow, Joint States:JointStates", 255, 255, 0, NodeType::Subroutine },
    { GraphNodes, "Blend", "Joint States Blend", "Joint States A:JointStates, Joint States B:JointStates, Alpha:Float", "Joint States:JointStates",
      255, 255, 0, NodeType::Blueprint },
    { GraphNodes, "Blend", "Ranged Blend",
      "Motion A:MotionAsset, Motion B:MotionAsset, Playback Speed A:Float, Offset A:Float, Loop A:Bool, Playback Speed B:Float, "
      "Offset B:Float, Loop B:Bool, Synchronize:Bool, Range A:Float, Range B:Float, Value:Float",
      "On Finish A:Flow, On Loop A:Flow, On Finish B:Flow, On Loop B:Flow, Joint States:JointStates", 255, 255, 0, NodeType::Blueprint },
    // The vertex's pose stays Flow (no row), as stored graphs carry it.
    { SpaceNodes, "BlendSpace", "Blend Space Vertex", "Motion:MotionAsset, Synchronize:Bool", "Joint States:Flow", 51, 150, 215, NodeType::Blueprint },
    // LimbIK's input Joint States takes the output's row: one key for both.
    { GraphNodes, "Inverse Kinematics", "LimbIK",
      "Joint States:JointStates, Target Position:Vec3, Solve Orientation:Bool, Target Orientation:Vec3, Pole Target:Vec3, "
      "Pole Weight:Float, Chain Root:BodyOrSite, End Effector:BodyOrSite",
      "Joint States:JointStates", 255, 255, 0, NodeType::Blueprint },
    { GraphNodes, "Inverse Kinematics", "Set Joint Rotation", "Joint States:JointStates, Body:BodyOrSite, Target Angle:Float, Additive:Bool",
      "Joint States:JointStates", 255, 255, 0, NodeType::Blueprint },
    { GraphNodes, "Math", "Min Jerk Curve", "Reset:Flow, Duration:Float", "Alpha:Float", 147, 226, 74, NodeType::Blueprint },
    { GraphNodes, "Trigger", "Bool Trigger", "Value:Bool, Trigger If True:Bool, Trigger If False:Bool", "On Trigger:Flow", 200, 200, 200,
      NodeType::Blueprint },
    { GraphNodes, "Motion", "State Machine", "", "joint States A:JointStates", 236, 158, 36, NodeType::Subroutine },
    { MachineNodes, "StateMachine", "State Machine", "", "joint States A:JointStates", 236, 158, 36, NodeType::Subroutine },
    { MachineNodes, "StateMachine", "State", "", "joint States A:JointStates", 143, 188, 143, NodeType::Subroutine },
    // The quick state's pose stays Flow, as the vertex's does.
    { MachineNodes, "StateMachine", "Quick State", "Motion:MotionAsset", "joint States A:Flow", 51, 150, 215, NodeType::Blueprint },
};

// Every pin value that is not its type's default (arrays aside): the table defaults, as entry / pin.
const std::map<std::string, Value>& TableDefaults()
{
    // Built on the first call and then shared. The key joins entry and pin name, so "Ranged
    // Blend/Range B" has its own value of 1, while Range A has no row and is held to the default
    // of its type.
    static const std::map<std::string, Value> s_Values = [] {
        const Value none = Utils::MakeObjectWithString("TBodyOrSite", "Value", "<none>"), zero = Utils::MakeVec3Value(glm::vec3(0.0f));
        // A plain 64-bit zero, which is a different value from the "UUID" object that is the
        // default of a motion pin. Blend Space Vertex, Ranged Blend and Quick State carry this
        // form, while Motion Player has no row for its motion and keeps the object.
        const Value noMotion(int64_t(0));
        return std::map<std::string, Value> {
            { "Get Random (Motion)/Seed", Value(int32_t(-1)) },
            { "Motion Player/Playback Speed", Value(1.0f) }, { "Motion Player/Loop", Value(true) },
            { "Blend Space Vertex/Motion", noMotion }, { "Blend Space Vertex/Synchronize", Value(true) },
            { "Conditional Blend/Weight", Value(1.0f) }, { "Conditional Blend/Blend In Duration", Value(0.1f) },
            { "Conditional Blend/Blend Out Duration", Value(0.1f) },
            { "One Shot/Weight", Value(1.0f) }, { "One Shot/Blend In Duration", Value(0.1f) }, { "One Shot/Blend Out Duration", Value(0.1f) },
            { "Ranged Blend/Motion A", noMotion }, { "Ranged Blend/Motion B", noMotion },
            { "Ranged Blend/Playback Speed A", Value(1.0f) }, { "Ranged Blend/Loop A", Value(true) },
            { "Ranged Blend/Playback Speed B", Value(1.0f) }, { "Ranged Blend/Loop B", Value(true) },
            { "Ranged Blend/Synchronize", Value(true) }, { "Ranged Blend/Range B", Value(1.0f) },
            { "LimbIK/Target Position", zero }, { "LimbIK/Target Orientation", zero }, { "LimbIK/Pole Target", zero },
            { "LimbIK/Chain Root", none }, { "LimbIK/End Effector", none }, { "Set Joint Rotation/Body", none },
            { "Min Jerk Curve/Duration", Value(1.0f) }, { "Bool Trigger/Trigger If True", Value(true) },
            { "Quick State/Motion", noMotion },
        };
    }();
    return s_Values;
}

// The value is copied into the result before the temporary pin is freed. The pin's type must be
// one the motion graph knows, since CreatePinOfType returns null for others and the result is used
// without a check.
Value TypeDefault(const Pin& pin) { return std::unique_ptr<Pin>(MotionGraph::CreatePinOfType(pin.GetType(), ""))->Value; }

// Everything a node shows but its IDs.
std::string NodeText(const Node& node)
{
    // Starts with the parts that need no lookup, then the pin texts of both sides, so that one
    // string comparison covers the whole node and a failure prints both versions.
    std::string text = node.Category + "/" + node.Name + "/" + node.Description + " " + std::to_string(int(node.Type)) + " " +
                       std::to_string(node.Color.r) + "," + std::to_string(node.Color.g) + "," + std::to_string(node.Color.b) + " " +
                       PinText(node.Inputs) + " -> " + PinText(node.Outputs);
    // Adds the kind of each pin and a letter for its value: d for the default of its type, v for
    // void, and x for any other value. The default is tested first, so v appears only where void
    // is not the default.
    for (const auto* pins : { &node.Inputs, &node.Outputs })
        for (const Pin* pin : *pins)
            text += " " + std::to_string(int(pin->Kind)) + (pin->Value == TypeDefault(*pin) ? "d" : pin->Value.IsVoid() ? "v" : "x");
    return text;
}

} // namespace

TEST(MotionGraphNodes, EntriesMakeTheirPinsAndDefaults)
{
    for (const NodeCase& c : Entries) {
        // Adds the entry's name to failures in this round, since the checks below share the same
        // lines for all rows.
        SCOPED_TRACE(c.Entry);
        std::unique_ptr<Node> node = Spawn(c.Registry(), c.Category, c.Entry);
        // Ends the test when an entry is missing, as the checks that follow would use a null node.
        ASSERT_TRUE(node);
        EXPECT_EQ(PinText(node->Inputs), c.Inputs);
        EXPECT_EQ(PinText(node->Outputs), c.Outputs);
        // Red goes into the lowest byte and alpha into the highest: 68, 201, 156 packs to
        // 0xFF9CC944. The unsigned 255u keeps the shift by 24 from overflowing a signed int.
        EXPECT_EQ(node->Color, Nodes::ColourToFloats(c.Red | c.Green << 8 | c.Blue << 16 | 255u << 24));
        EXPECT_EQ(node->Type, c.Kind);
        // Pins keep their type's default but for arrays (void) and the table defaults that differ from it.
        for (const auto* pins : { &node->Inputs, &node->Outputs }) {
            for (const Pin* pin : *pins) {
                // The lookup uses the entry's name from the table and the pin's displayed name,
                // spaces included, so a row with a misspelt key would be passed over and the pin
                // held to its type default.
                auto row = TableDefaults().find(std::string(c.Entry) + "/" + pin->Name);
                // Arrays are handled first, because TypeDefault looks only at the type and would
                // give the value for a single element.
                if (pin->Storage == EPinStorage::Array)
                    EXPECT_TRUE(pin->Value.IsVoid()) << pin->Name;
                else
                    EXPECT_EQ(pin->Value, row != TableDefaults().end() ? row->second : TypeDefault(*pin)) << pin->Name;
                // Which of the two lists is being walked is known from its address, and each pin
                // must be marked with the side it sits on.
                EXPECT_EQ(pin->Kind, pins == &node->Inputs ? EPinKind::Input : EPinKind::Output);
            }
        }
    }

    std::unique_ptr<Node> random = Spawn(MotionGraph::GraphNodeRegistry(), "Array", "Get Random (Motion)");
    // An unset asset pin names no asset: "UUID" {Data [0, 0]}, the same in every new node.
    GraphValue::Value none = GraphValue::CreateObject("UUID");
    GraphValue::Value data = GraphValue::CreateEmptyArray();
    data.AddArrayElement(Value(int32_t(0)));
    data.AddArrayElement(Value(int32_t(0)));
    none.AddMember("Data", data);
    // Checked on an output and on an input pin of different entries, so the value belongs to the
    // pin type and not to one entry.
    EXPECT_EQ(random->Outputs[0]->Value, none);
    EXPECT_EQ(Spawn(MotionGraph::GraphNodeRegistry(), "Motion", "Motion Player")->Inputs[0]->Value, none);
    // The default of a vector pin is the vector object with zeros, not a void value.
    EXPECT_EQ(Spawn(MotionGraph::GraphNodeRegistry(), "Math", "Make Vec3")->Outputs[0]->Value, Utils::MakeVec3Value(glm::vec3(0.0f)));
}

TEST(MotionGraphNodes, SharedEntriesAreEqualInBothRegistries)
{
    const Nodes::NodeCatalogue& transition = MotionGraph::TransitionGraphNodeRegistry();
    size_t shared = 0;
    // The categories are named here and not taken from the registry, because the transition
    // registry also has entries of its own, such as "Output" under "Transition". A category
    // missing from it makes at() throw, which fails the test.
    for (const char* category : { "Array", "Logic", "Math", "Trigger" }) {
        // Walks the transition side, so each of its entries in these categories must exist in the
        // main registry too, but the main registry may hold more.
        for (const auto& [name, creator] : transition.at(category)) {
            std::unique_ptr<Node> a = Spawn(MotionGraph::GraphNodeRegistry(), category, name);
            std::unique_ptr<Node> b = Spawn(transition, category, name);
            ASSERT_TRUE(a && b) << name;
            // Compares everything but the IDs, which have to differ because each spawn makes a new
            // node.
            EXPECT_EQ(NodeText(*a), NodeText(*b));
            EXPECT_NE(a->ID, b->ID);
            shared++;
        }
    }
    // Without the count, categories that lost their entries would pass with nothing compared.
    // Adding or removing a shared entry means changing this number.
    EXPECT_EQ(shared, 40u);
}
