#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "NodeGraph/MotionNodeText.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"

using namespace Tovin;
using namespace Tovin::Testing;
using GraphValue::Value;

namespace {

struct NodeCase {
    const char* Category;
    const char* Entry;
    const char* Inputs;
    const char* Outputs;
    uint32_t Red, Green, Blue;
    NodeType Kind;
};

// Entries the graph registry holds; those the transition registry holds too are checked equal there.
const NodeCase ValueNodes[] = {
    { "Array", "Get Random (Motion)", "Next:Flow, Reset:Flow, Array:MotionAsset[], Seed:Int", "Element:MotionAsset", 51, 150, 215, NodeType::Blueprint },
    { "Array", "Get (Int)", "Array:Int[], Index:Int", "Element:Int", 68, 201, 156, NodeType::Blueprint },
    { "Array", "Get (Float)", "Array:Float[], Index:Int", "Element:Float", 147, 226, 74, NodeType::Blueprint },
    { "Array", "Get (Motion)", "Array:MotionAsset[], Index:Int", "Element:MotionAsset", 51, 150, 215, NodeType::Blueprint },
    { "Math", "Make Vec3", "X:Float, Y:Float, Z:Float", "Value:Vec3", 251, 199, 34, NodeType::Simple },
    { "Math", "Split Vec3", "Value:Vec3", "X:Float, Y:Float, Z:Float", 251, 199, 34, NodeType::Simple },
    { "Math", "Add (Int)", "Value1:Int, Value2:Int", "Out:Int", 68, 201, 156, NodeType::Simple },
    { "Math", "Subtract (Float)", "Value1:Float, Value2:Float", "Out:Float", 147, 226, 74, NodeType::Simple },
    { "Math", "Multiply (Float)", "Value:Float, Multiplier:Float", "Out:Float", 147, 226, 74, NodeType::Simple },
    { "Math", "Divide (Int)", "Value:Int, Divisor:Int", "Out:Int", 68, 201, 156, NodeType::Simple },
    { "Math", "Modulo", "Value:Int, Divisor:Int", "Out:Int", 68, 201, 156, NodeType::Simple },
    { "Math", "Power", "Base:Float, Exponent:Float", "Out:Float", 147, 226, 74, NodeType::Simple },
    { "Math", "Log", "Base:Float, Value:Float", "Out:Float", 147, 226, 74, NodeType::Simple },
    { "Math", "Min (Int)", "Value1:Int, Value2:Int", "Value:Int", 68, 201, 156, NodeType::Blueprint },
    { "Math", "Max (Float)", "Value1:Float, Value2:Float", "Value:Float", 147, 226, 74, NodeType::Blueprint },
    { "Math", "Clamp (Float)", "Value:Float, Min:Float, Max:Float", "Value:Float", 147, 226, 74, NodeType::Blueprint },
    { "Math", "Map Range (Int)", "Value:Int, In Range Min:Int, In Range Max:Int, Out Range Min:Int, Out Range Max:Int, Clamped:Bool",
      "Value:Int", 68, 201, 156, NodeType::Blueprint },
    { "Math", "Map Range (Float)", "Value:Float, In Range Min:Float, In Range Max:Float, Out Range Min:Float, Out Range Max:Float, Clamped:Bool",
      "Value:Float", 147, 226, 74, NodeType::Blueprint },
    { "Logic", "Check Less Equal (Float)", "Value1:Float, Value2:Float", "Out:Bool", 220, 48, 48, NodeType::Simple },
    { "Logic", "Check Not Equal (Int)", "Value1:Int, Value2:Int", "Out:Bool", 220, 48, 48, NodeType::Simple },
    { "Logic", "And", "Value1:Bool, Value2:Bool", "Out:Bool", 220, 48, 48, NodeType::Simple },
    { "Logic", "Or", "Value1:Bool, Value2:Bool", "Out:Bool", 220, 48, 48, NodeType::Simple },
    { "Logic", "Not", "Value:Bool", "Out:Bool", 220, 48, 48, NodeType::Simple },
};

std::unique_ptr<Node> Spawn(const Nodes::NodeCatalogue& registry, std::string_view category, std::string_view name)
{
    return std::unique_ptr<Node>(Nodes::SpawnNodeStatic(registry, category, name));
}

Value TypeDefault(const Pin& pin) { return std::unique_ptr<Pin>(MotionGraph::CreatePinOfType(pin.GetType(), ""))->Value; }

// Everything a node shows but its IDs.
std::string NodeText(const Node& node)
{
    std::string text = node.Category + "/" + node.Name + "/" + node.Description + " " + std::to_string(int(node.Type)) + " " +
                       std::to_string(node.Color.r) + "," + std::to_string(node.Color.g) + "," + std::to_string(node.Color.b) + " " +
                       PinText(node.Inputs) + " -> " + PinText(node.Outputs);
    for (const auto* pins : { &node.Inputs, &node.Outputs })
        for (const Pin* pin : *pins)
            text += " " + std::to_string(int(pin->Kind)) + (pin->Value == TypeDefault(*pin) ? "d" : pin->Value.IsVoid() ? "v" : "x");
    return text;
}

} // namespace

TEST(MotionGraphNodes, ValueNodeTypes)
{
    for (const NodeCase& c : ValueNodes) {
        SCOPED_TRACE(c.Entry);
        std::unique_ptr<Node> node = Spawn(MotionGraph::GraphNodeRegistry(), c.Category, c.Entry);
        ASSERT_TRUE(node);
        EXPECT_EQ(PinText(node->Inputs), c.Inputs);
        EXPECT_EQ(PinText(node->Outputs), c.Outputs);
        EXPECT_EQ(node->Color, Nodes::ColourToFloats(c.Red | c.Green << 8 | c.Blue << 16 | 255u << 24));
        EXPECT_EQ(node->Type, c.Kind);
        // Pins keep their type's default but for arrays (void) and Get Random's seed.
        for (const auto* pins : { &node->Inputs, &node->Outputs }) {
            for (const Pin* pin : *pins) {
                if (pin->Storage == EPinStorage::Array)
                    EXPECT_TRUE(pin->Value.IsVoid()) << pin->Name;
                else if (pin->Name != "Seed")
                    EXPECT_EQ(pin->Value, TypeDefault(*pin)) << pin->Name;
            }
        }
    }

    std::unique_ptr<Node> random = Spawn(MotionGraph::GraphNodeRegistry(), "Array", "Get Random (Motion)");
    EXPECT_EQ(random->Inputs[3]->Value, Value(int32_t(-1)));
    EXPECT_TRUE(random->Outputs[0]->Value.IsObjectWithClassName("UUID"));
    EXPECT_EQ(Spawn(MotionGraph::GraphNodeRegistry(), "Math", "Make Vec3")->Outputs[0]->Value, Utils::MakeVec3Value(glm::vec3(0.0f)));
}

TEST(MotionGraphNodes, SharedEntriesAreEqualInBothRegistries)
{
    const Nodes::NodeCatalogue& transition = MotionGraph::TransitionGraphNodeRegistry();
    size_t shared = 0;
    for (const char* category : { "Array", "Logic", "Math" }) {
        for (const auto& [name, creator] : transition.at(category)) {
            std::unique_ptr<Node> a = Spawn(MotionGraph::GraphNodeRegistry(), category, name);
            std::unique_ptr<Node> b = Spawn(transition, category, name);
            ASSERT_TRUE(a && b) << name;
            EXPECT_EQ(NodeText(*a), NodeText(*b));
            EXPECT_NE(a->ID, b->ID);
            shared++;
        }
    }
    EXPECT_GE(shared, 38u);
}
