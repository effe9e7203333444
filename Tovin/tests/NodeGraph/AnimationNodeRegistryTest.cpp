/*
 * Checks how registry entries get their names, what each registry contains, and what a node looks
 * like when it comes from an entry, from a lookup or straight from BuildNode. The name and
 * category lists are exact, so adding or renaming an entry in a listed category means changing
 * them here. The last test also covers the two tables that give pins their type overrides and
 * default values.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "NodeGraph/CatalogueText.h"
#include "Support/LogCapture.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/PinTypes.h"
#include "Tovin/NodeGraph/Registry/AnimationGraphRegistry.h"
#include "Tovin/NodeGraph/Registry/AnimationNodeBuilding.h"
#include "Tovin/NodeGraph/Registry/ValueNodeEntries.h"
#include "Tovin/NodeGraph/SpecialNodes.h"

using namespace Tovin;
using namespace Tovin::Testing;
namespace R = AnimationGraph::Reflected;
using GraphValue::Value;
using Names = std::vector<std::string>;


// Names come first, then the contents of the four registries, then what happens to a repeated key.
TEST(AnimationNodeRegistry, EntryNamesAndCategories)
{
    // Only the keys are compared here, so the colour has no effect on the result.
    const glm::vec4 colour(1.0f);
    // With the last argument true the given text is the key as it stands. The calls below leave it
    // out and have their key made from the type's name: "AG::CheckGreaterEqual<float>" loses its
    // prefix, is split into words and ends in "(Float)".
    EXPECT_EQ(AnimationGraph::CreateRegistryEntry<R::Get<int64_t>>("Get (Animation)", colour, NodeType::Blueprint, true).first, "Get (Animation)");
    const std::pair<Nodes::RegistryEntry, const char*> named[] = {
        { AnimationGraph::CreateRegistryEntry<R::CheckGreaterEqual<float>>("AG::CheckGreaterEqual<float>", colour, NodeType::Simple),
          "Check Greater Equal (Float)" },
        { AnimationGraph::CreateRegistryEntry<R::MakeVec3>("AG::MakeVec3", colour, NodeType::Simple), "Make Vec3" },
        { AnimationGraph::CreateRegistryEntry<R::AimIK>("AG::AimIK", colour, NodeType::Blueprint), "AimIK" },
        { AnimationGraph::CreateRegistryEntry<R::BlendSpaceVertex>("AG::BlendSpaceVertex", colour, NodeType::Blueprint), "Blend Space Vertex" },
    };
    for (const auto& [entry, name] : named)
        EXPECT_EQ(entry.first, name);

    // The expected lists are in alphabetical order because Keys returns names in the registry's
    // iteration order.
    EXPECT_EQ(Keys(AnimationGraph::AnimationGraphNodeRegistry()),
              (Names { "Animation", "Array", "Blend", "Inverse Kinematics", "Logic", "Math", "Trigger", "Utility" }));
    EXPECT_EQ(Keys(AnimationGraph::BlendSpaceNodeRegistry()), (Names { "BlendSpace" }));
    EXPECT_EQ(Keys(AnimationGraph::BlendSpaceNodeRegistry(), "BlendSpace"), (Names { "Blend Space Vertex" }));
    EXPECT_EQ(Keys(AnimationGraph::StateMachineNodeRegistry()), (Names { "StateMachine", "Utility" }));
    EXPECT_EQ(Keys(AnimationGraph::TransitionGraphNodeRegistry()), (Names { "Array", "Logic", "Math", "Transition", "Trigger", "Utility" }));

    const Nodes::NodeCatalogue& main = AnimationGraph::AnimationGraphNodeRegistry();
    EXPECT_FALSE(main.contains("Inverse_Kinematics"));
    EXPECT_EQ(Keys(main, "Inverse Kinematics"), (Names { "AimIK", "LimbIK" }));
    EXPECT_EQ(Keys(main, "Array"), (Names { "Get (Animation)", "Get (Float)", "Get (Int)", "Get Random (Animation)" }));
    EXPECT_EQ(Keys(main, "Animation"), (Names { "Animation Player", "Event", "Output", "Sample Animation", "State Machine" }));
    const Names logic = Keys(main, "Logic");
    // An opening bracket sorts before a letter, so the "(Float)" entry comes ahead of "Equal
    // (Float)".
    EXPECT_LT(std::find(logic.begin(), logic.end(), "Check Greater (Float)"), std::find(logic.begin(), logic.end(), "Check Greater Equal (Float)"));
    EXPECT_EQ(logic.size(), 15u);
    EXPECT_EQ(Keys(AnimationGraph::TransitionGraphNodeRegistry(), "Array"), (Names { "Get (Float)", "Get (Int)" }));
    EXPECT_EQ(Keys(AnimationGraph::TransitionGraphNodeRegistry(), "Math"), Keys(main, "Math"));
    EXPECT_EQ(Keys(AnimationGraph::TransitionGraphNodeRegistry(), "Transition"), (Names { "Event", "Output" }));

    // A repeated key keeps its first entry.
    Nodes::NodeCatalogue registry;
    Nodes::AddCategory(registry, "Twice", { Nodes::SpecialEntry("Comment", &AnimationGraph::CreateCommentNode),
                                            Nodes::SpecialEntry("Comment", &AnimationGraph::CreateEventNode) });
    // The node's type tells which of the two creators was kept.
    EXPECT_EQ(std::unique_ptr<Node>(registry.at("Twice").at("Comment")())->Type, NodeType::Comment);
}

// Goes from a creator called directly, through entries that two registries have, to lookups that
// fail and the kind numbers of the blend nodes.
TEST(AnimationNodeRegistry, EntriesStampTheirNodes)
{
    // Called directly, as the reader's lookup does before it sets the category.
    std::unique_ptr<Node> add(AnimationGraph::AnimationGraphNodeRegistry().at("Math").at("Add (Int)")());
    EXPECT_EQ(add->Name, "Add (Int)");
    EXPECT_EQ(add->Description, "Add (Int)");
    EXPECT_EQ(add->Category, "");
    // The channels are 68, 201 and 156 divided by 255, with full alpha.
    EXPECT_EQ(add->Color, glm::vec4(0.26666668f, 0.78823537f, 0.6117647f, 1.0f));
    EXPECT_EQ(add->Type, NodeType::Simple);

    std::unique_ptr<Node> machine = Spawn(AnimationGraph::AnimationGraphNodeRegistry(), "Animation", "State Machine");
    std::unique_ptr<Node> nested = Spawn(AnimationGraph::StateMachineNodeRegistry(), "StateMachine", "State Machine");
    EXPECT_EQ(machine->Color, nested->Color);
    EXPECT_EQ(machine->Type, NodeType::Subroutine);
    EXPECT_EQ(PinText(machine->Outputs), PinText(nested->Outputs));

    // Has to exist before the failing lookups, whose messages are read from it afterwards.
    LogCapture log;
    EXPECT_FALSE(Spawn(AnimationGraph::AnimationGraphNodeRegistry(), "BlendSpace", "Blend Space Vertex"));
    EXPECT_FALSE(Spawn(AnimationGraph::StateMachineNodeRegistry(), "Animation", "State Machine"));
    // Here the category exists and only the entry is missing, which gives a different message from
    // the two lookups above, where the category itself is absent.
    EXPECT_FALSE(Spawn(AnimationGraph::TransitionGraphNodeRegistry(), "Array", "Get (Animation)"));
    EXPECT_TRUE(log.Contains("SpawnNodeStatic() - Category Array does not contain node type Get (Animation)"));
    EXPECT_TRUE(log.Contains("SpawnNodeStatic() - Category Animation does not exist"));

    // The two blends that report 0 are Blueprint nodes in the catalogue; the three Subroutine ones
    // each have a number of their own.
    const std::pair<const char*, int32_t> kinds[] = {
        { "Blend Space", 5 }, { "Conditional Blend", 6 }, { "One Shot", 7 }, { "Pose Blend", 0 }, { "Ranged Blend", 0 },
    };
    for (const auto& [name, kind] : kinds)
        EXPECT_EQ(Spawn(AnimationGraph::AnimationGraphNodeRegistry(), "Blend", name)->GetNodeKind(), kind) << name;
}

TEST(AnimationNodeRegistry, BuiltNodesAndTables)
{
    // The colour of a node built without an entry, 255, 128, 128 as floats. Through its registry
    // entry the same AimIK node is yellow and named "AimIK", not "Aim I K".
    const glm::vec4 described(1.0f, 0.5019608f, 0.5019608f, 1.0f);
    std::unique_ptr<Node> aim(AnimationGraph::BuildNode<R::AimIK>());
    EXPECT_EQ(aim->Name, "Aim I K");
    EXPECT_EQ(aim->Color, described);
    EXPECT_EQ(aim->Type, NodeType::Blueprint);
    // One row, "AimIK::Pose", types the input and the output.
    EXPECT_EQ(aim->Inputs[0]->GetTypeString(), "Pose");
    EXPECT_EQ(aim->Outputs[0]->GetTypeString(), "Pose");
    // Pins are reached by position: 2 is Bone and 4 is Aim Axis, so reordering the members breaks
    // these lines.
    EXPECT_EQ(aim->Inputs[2]->Value, Utils::MakeObjectWithString("TBone", "Value", "<root>"));
    EXPECT_EQ(aim->Inputs[4]->Value, Utils::MakeVec3Value(glm::vec3(0.0f, 0.0f, 1.0f)));

    std::unique_ptr<Node> transition(AnimationGraph::BuildNode<R::TransitionNode>());
    EXPECT_EQ(transition->Name, "Transition Node");
    EXPECT_TRUE(transition->Inputs.empty() && transition->Outputs.empty());
    // This creator gives the transition node a shorter name, a fully transparent colour and
    // another kind than BuildNode does, still without pins.
    std::unique_ptr<Node> renamed(AnimationGraph::CreateStateTransitionNode());
    EXPECT_EQ(renamed->Name, "Transition");
    EXPECT_EQ(renamed->Color, glm::vec4(0.0f));
    EXPECT_EQ(renamed->Type, NodeType::Subroutine);
    EXPECT_TRUE(renamed->Inputs.empty() && renamed->Outputs.empty());

    std::unique_ptr<Node> random(AnimationGraph::BuildNode<R::GetRandom<int64_t>>());
    EXPECT_EQ(PinText(random->Inputs), "Next:Flow, Reset:Flow, Array:AnimationAsset[], Seed:Int");
    // An array input starts without a value, unlike the Seed after it.
    EXPECT_TRUE(random->Inputs[2]->Value.IsVoid());
    EXPECT_EQ(random->Inputs[3]->Value, Value(int32_t(-1)));
    std::unique_ptr<Node> ranged(AnimationGraph::BuildNode<R::RangedBlend>());
    EXPECT_EQ(ranged->Inputs[4]->Name, "Loop A");
    // Positions 4, 7 and 8 are Loop A, Loop B and Synchronize, which all start as true.
    EXPECT_EQ(ranged->Inputs[4]->Value, Value(true));
    EXPECT_EQ(ranged->Inputs[7]->Value, Value(true));
    EXPECT_EQ(ranged->Inputs[8]->Value, Value(true));

    // Pins without a row in either table; both lookups must answer nullopt for them. The two Pose
    // pins therefore stay Flow.
    const std::pair<const char*, const char*> misses[] = {
        { "Add<int>", "Value1" }, { "Clamp<float>", "Max" }, { "OneShot", "Trigger" }, { "CheckNotEqual<int>", "Out" },
        { "BlendSpaceVertex", "Pose" }, { "QuickState", "Pose" },
    };
    for (const auto& [node, pin] : misses) {
        EXPECT_EQ(AnimationGraph::FindPinTypeOverride(node, pin), std::nullopt) << node;
        EXPECT_EQ(AnimationGraph::FindPinDefaultValue(node, pin), std::nullopt) << node;
    }
    // Rows are keyed by the type's name with its template argument and by the pin's name.
    EXPECT_EQ(AnimationGraph::FindPinDefaultValue("GetRandom<int64_t>", "Seed"), Value(int32_t(-1)));
    // A row added to or removed from either table has to be matched here.
    EXPECT_EQ(AnimationGraph::PinTypeOverrideTable().size(), 21u);
    EXPECT_EQ(AnimationGraph::PinDefaultValueTable().size(), 42u);
}
