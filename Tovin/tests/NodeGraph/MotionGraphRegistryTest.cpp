/*
 * Checks the motion graph's four node registries and the step that turns a node type's member list
 * into pins. The registry tests list categories and entries, spawn nodes by category and name, and
 * compare the results with written-out expectations, so adding or renaming an entry means editing
 * the lists and counts here. The pin tests pass two fixture types to DescribeNode with lookup
 * functions over small tables of their own, which keeps those cases independent of the real
 * tables. The real tables are then probed by key.
 */
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "NodeGraph/CatalogueText.h"
#include "Support/LogCapture.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/NodeGraphUtils.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/PinTypes.h"
#include "Tovin/NodeGraph/SpecialNodes.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"
#include "Tovin/NodeGraph/Registry/MotionNodeBuilding.h"

using namespace Tovin;
using namespace Tovin::Testing;
namespace MR = MotionGraph::Reflected;
using GraphValue::Value;
using Names = std::vector<std::string>;

namespace {

// Two node types of the tests' own: arrays, an input event, a motion handle and joint states without a row;
// and joint states in and out sharing one override key, with an override no pin type has in the middle.
struct ArrayFixture {
    static constexpr std::string_view Name = "F";
    // Members are listed in the order the test expects the pins. in_ArrayIndex is declared as a
    // single Int, yet comes out as Int[] because its name starts with in_Array.
    static constexpr MR::Member Inputs[] = { { "in_Array", MR::MemberKind::Float }, { "in_ArrayIndex", MR::MemberKind::Int },
                                            { "Next", MR::MemberKind::InputEvent }, { "in_Motion", MR::MemberKind::Int64 },
                                            { "in_Pose", MR::MemberKind::JointStates } };
    // Without its prefix this has the same key as the input, F::Array, so the 5.0f default row
    // answers for both pins; both must still come out void.
    static constexpr MR::Member Outputs[] = { { "out_Array", MR::MemberKind::Int } };
};
struct SharedKeyFixture {
    static constexpr std::string_view Name = "G";
    // in_JointStates has no row of its own and relies on the out_JointStates row, since both
    // reduce to G::JointStates. in_After stands behind in_Broken to show where the list stops.
    static constexpr MR::Member Inputs[] = { { "in_JointStates", MR::MemberKind::JointStates }, { "in_Broken", MR::MemberKind::Float },
                                            { "in_After", MR::MemberKind::Float } };
    // out_JointStates is declared as a plain Value, so the JointStates type the test expects has
    // to come from the override row.
    static constexpr MR::Member Outputs[] = { { "out_JointStates", MR::MemberKind::Value }, { "out_Done", MR::MemberKind::OutputEvent } };
};

// The table is a function-local static, built on the first call and kept until the program ends,
// so the returned reference stays valid and no order of initialisation between source files
// matters.
const Nodes::PinTypeOverrideTable& FixtureOverrides()
{
    // Rows are written with the MG:: scope and the in_ or out_ prefix, while FixtureOverride
    // searches for text such as "G::Broken"; the two meet because the table's keys lack both
    // parts.
    static const auto s_Table = Nodes::MakePinTypeOverrideTable({
        { "MG::G::out_JointStates", int(MotionGraph::Types::EPinType::JointStates) },
        { "MG::G::in_Broken", 42 },
    });
    return s_Table;
}
const Nodes::PinDefaultTable& FixtureDefaults()
{
    static const auto s_Table = Nodes::MakePinDefaultTable({ { "MG::F::in_Array", Value(5.0f) }, { "MG::F::in_Motion", Value(int64_t(7)) } });
    return s_Table;
}
// Joins node and pin with "::" and searches for the exact text: "G" and "JointStates" give
// "G::JointStates". No row gives nullopt, which leaves the pin's type to the member's kind. The
// found value is wrapped in an explicit optional because nullopt and int have no common type for
// the conditional operator.
std::optional<int> FixtureOverride(std::string_view node, std::string_view pin)
{
    auto it = FixtureOverrides().find(std::string(node) + "::" + std::string(pin));
    return it == FixtureOverrides().end() ? std::nullopt : std::optional<int>(it->second);
}
std::optional<Value> FixtureDefault(std::string_view node, std::string_view pin)
{
    auto it = FixtureDefaults().find(std::string(node) + "::" + std::string(pin));
    return it == FixtureDefaults().end() ? std::nullopt : std::optional<Value>(it->second);
}
const MotionGraph::PinLookups FixtureLookups { &FixtureOverride, &FixtureDefault };


} // namespace

TEST(MotionGraphRegistry, CategoriesAndEntriesIterateInByteOrder)
{
    EXPECT_EQ(Keys(MotionGraph::GraphNodeRegistry()),
              (Names { "Array", "Blend", "Inverse Kinematics", "Logic", "Math", "Motion", "Trigger", "Utility" }));
    EXPECT_EQ(Keys(MotionGraph::StateMachineNodeRegistry()), (Names { "StateMachine", "Utility" }));
    EXPECT_EQ(Keys(MotionGraph::TransitionGraphNodeRegistry()), (Names { "Array", "Logic", "Math", "Transition", "Trigger", "Utility" }));
    EXPECT_EQ(Keys(MotionGraph::BlendSpaceNodeRegistry()), (Names { "BlendSpace" }));

    // In byte order a bracket comes before letters, so "Get (Motion)" precedes "Get Random
    // (Motion)", and further down "Check Greater (Float)" precedes "Check Greater Equal (Float)".
    EXPECT_EQ(Keys(MotionGraph::GraphNodeRegistry(), "Array"), (Names { "Get (Float)", "Get (Int)", "Get (Motion)", "Get Random (Motion)" }));
    EXPECT_EQ(Keys(MotionGraph::TransitionGraphNodeRegistry(), "Array"), (Names { "Get (Float)", "Get (Int)" }));
    const Names logic { "And", "Check Equal (Float)", "Check Equal (Int)", "Check Greater (Float)", "Check Greater (Int)",
                        "Check Greater Equal (Float)", "Check Greater Equal (Int)", "Check Less (Float)", "Check Less (Int)",
                        "Check Less Equal (Float)", "Check Less Equal (Int)", "Check Not Equal (Float)", "Check Not Equal (Int)", "Not", "Or" };
    EXPECT_EQ(Keys(MotionGraph::GraphNodeRegistry(), "Logic"), logic);
    EXPECT_EQ(Keys(MotionGraph::TransitionGraphNodeRegistry(), "Logic"), logic);
    // Compares the two Math categories with each other, so a node added to just one of them fails
    // here without the names being listed.
    EXPECT_EQ(Keys(MotionGraph::GraphNodeRegistry(), "Math"), Keys(MotionGraph::TransitionGraphNodeRegistry(), "Math"));
    EXPECT_EQ(Keys(MotionGraph::TransitionGraphNodeRegistry(), "Transition"), (Names { "Event", "Output" }));
    EXPECT_EQ(Keys(MotionGraph::GraphNodeRegistry(), "Motion"), (Names { "Current Pose", "Event", "Motion Player", "Output", "Policy Inference Node",
                                                                         "Rest Pose", "Sample Motion", "State Machine", "Stored Pose" }));
    EXPECT_EQ(Keys(MotionGraph::GraphNodeRegistry(), "Inverse Kinematics"), (Names { "LimbIK", "Set Joint Rotation" }));
    EXPECT_EQ(Keys(MotionGraph::StateMachineNodeRegistry(), "StateMachine"), (Names { "Quick State", "State", "State Machine" }));

    // 107 entries, all but the seven special ones made from member lists.
    const std::pair<const Nodes::NodeCatalogue*, size_t> counts[] = { { &MotionGraph::GraphNodeRegistry(), 59 },
                                                                      { &MotionGraph::StateMachineNodeRegistry(), 4 },
                                                                      { &MotionGraph::TransitionGraphNodeRegistry(), 43 },
                                                                      { &MotionGraph::BlendSpaceNodeRegistry(), 1 } };
    // The three excluded names make up the seven special entries: Comment in three registries,
    // Event and Output in two each. 59 + 4 + 43 + 1 is 107, and 107 - 7 leaves the 100 expected
    // below.
    size_t described = 0;
    for (const auto& [registry, count] : counts) {
        size_t entries = 0;
        for (const auto& [category, names] : *registry) {
            entries += names.size();
            for (const auto& [name, creator] : names)
                described += name != "Comment" && name != "Event" && name != "Output";
        }
        EXPECT_EQ(entries, count);
    }
    EXPECT_EQ(described, 100u);
}

TEST(MotionGraphRegistry, EntryStampsItsNameColourAndKind)
{
    std::unique_ptr<Node> a = Spawn(MotionGraph::GraphNodeRegistry(), "Logic", "Check Greater (Int)");
    std::unique_ptr<Node> b = Spawn(MotionGraph::GraphNodeRegistry(), "Logic", "Check Greater (Int)");
    ASSERT_TRUE(a && b);
    // Two spawns of one entry must give separate nodes. The IDs differ, and the pin comparison is
    // between pointers, so the pin objects are not shared either.
    EXPECT_NE(a->ID, b->ID);
    EXPECT_NE(a->Inputs[0], b->Inputs[0]);
    EXPECT_EQ(a->Category, "Logic");
    EXPECT_EQ(a->Name, "Check Greater (Int)");
    EXPECT_EQ(a->Description, "Check Greater (Int)");
    // Component x (1/255) in single precision, not component / 255.
    EXPECT_EQ(a->Color, glm::vec4(220.0f * (1.0f / 255.0f), 48.0f * (1.0f / 255.0f), 48.0f * (1.0f / 255.0f), 1.0f));
    EXPECT_FLOAT_EQ(a->Color.r, 0.862745166f);
    EXPECT_EQ(a->Type, NodeType::Simple);

    // The two kept names are not display names of their registry names.
    std::unique_ptr<Node> motion = Spawn(MotionGraph::GraphNodeRegistry(), "Array", "Get (Motion)");
    EXPECT_EQ(motion->Name, "Get (Motion)");
    EXPECT_EQ(motion->Description, "Get (Motion)");

    // Called directly, a description keeps its own name and colour and has no Description.
    std::unique_ptr<Node> described(MotionGraph::DescribeNode<MR::MapRange<float>>());
    // The description's name is the type name with a space before each inner capital, and the
    // template argument is left as it is. That is also how LimbIK becomes "Limb I K" below, until
    // the registry entry stamps its own name over it.
    EXPECT_EQ(described->Name, "Map Range<float>");
    EXPECT_EQ(described->Description, "");
    EXPECT_EQ(described->Color, glm::vec4(1.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f));
    EXPECT_EQ(described->Type, NodeType::Blueprint);
    EXPECT_EQ(static_cast<MotionGraph::Types::Node&>(*described).LerpSecondsPerUnit, glm::vec2(0.2f));
    std::unique_ptr<Node> entry = Spawn(MotionGraph::TransitionGraphNodeRegistry(), "Math", "Map Range (Float)");
    // Packs 147, 226, 74 and 255 from the lowest byte upwards. The suffix in 255u keeps that shift
    // unsigned, as 255 << 24 does not fit a 32-bit int.
    EXPECT_EQ(entry->Color, Nodes::ColourToFloats(147 | 226 << 8 | 74 << 16 | 255u << 24));
    EXPECT_EQ(PinText(described->Inputs), PinText(entry->Inputs));
    std::unique_ptr<Node> random(MotionGraph::DescribeNode<MR::GetRandom<int64_t>>());
    EXPECT_EQ(random->Name, "Get Random<int64_t>");
    EXPECT_EQ(std::unique_ptr<Node>(MotionGraph::DescribeNode<MR::LimbIK>())->Name, "Limb I K");
    EXPECT_EQ(Spawn(MotionGraph::GraphNodeRegistry(), "Inverse Kinematics", "LimbIK")->Name, "LimbIK");

    // The transition node type has a description and no entry; the reader's transition renames it.
    std::unique_ptr<Node> transitionType(MotionGraph::DescribeNode<MR::TransitionNode>());
    EXPECT_EQ(transitionType->Name, "Transition Node");
    EXPECT_EQ(transitionType->Color, described->Color);
    EXPECT_EQ(transitionType->Type, NodeType::Blueprint);
    EXPECT_TRUE(transitionType->Inputs.empty() && transitionType->Outputs.empty());
    // CreateStateTransitionNode changes more than the name: the description's colour becomes all
    // zeros and its Blueprint type becomes Subroutine, while both pin lists stay empty.
    std::unique_ptr<Node> transition(MotionGraph::CreateStateTransitionNode());
    EXPECT_EQ(transition->Name, "Transition");
    EXPECT_EQ(transition->Description, "Transition");
    EXPECT_EQ(transition->Color, glm::vec4(0.0f));
    EXPECT_EQ(transition->Type, NodeType::Subroutine);
    EXPECT_TRUE(transition->Inputs.empty() && transition->Outputs.empty());
}

TEST(MotionGraphRegistry, NodeKindsOfTheEntries)
{
    // The kinds are written as plain numbers, so a renumbering shows up here. State Machine is
    // listed for two registries and must give 1 in both.
    const std::tuple<const Nodes::NodeCatalogue*, const char*, const char*, int32_t> kinds[] = {
        { &MotionGraph::GraphNodeRegistry(), "Motion", "State Machine", 1 },
        { &MotionGraph::StateMachineNodeRegistry(), "StateMachine", "State Machine", 1 },
        { &MotionGraph::StateMachineNodeRegistry(), "StateMachine", "State", 2 },
        { &MotionGraph::StateMachineNodeRegistry(), "StateMachine", "Quick State", 3 },
        { &MotionGraph::GraphNodeRegistry(), "Blend", "Blend Space", 5 },
        { &MotionGraph::GraphNodeRegistry(), "Blend", "Conditional Blend", 6 },
        { &MotionGraph::GraphNodeRegistry(), "Blend", "One Shot", 7 },
        { &MotionGraph::GraphNodeRegistry(), "Blend", "Ranged Blend", 0 },
    };
    for (const auto& [registry, category, name, kind] : kinds)
        EXPECT_EQ(Spawn(*registry, category, name)->GetNodeKind(), kind) << name;
}

TEST(MotionGraphRegistry, SpecialEntriesAndMisses)
{
    // The spawned node is a temporary that lives until the end of the full expression, long enough
    // for PinText to read its pins.
    EXPECT_EQ(PinText(Spawn(MotionGraph::GraphNodeRegistry(), "Motion", "Output")->Inputs), "Joint States:JointStates");
    EXPECT_EQ(PinText(Spawn(MotionGraph::TransitionGraphNodeRegistry(), "Transition", "Output")->Inputs),
              "Auto:Bool, Transition:Flow, Synchronize:Bool, Duration:Float");
    for (const Nodes::NodeCatalogue* registry :
         { &MotionGraph::GraphNodeRegistry(), &MotionGraph::StateMachineNodeRegistry(), &MotionGraph::TransitionGraphNodeRegistry() }) {
        std::unique_ptr<Node> comment = Spawn(*registry, "Utility", "Comment");
        ASSERT_TRUE(comment);
        EXPECT_EQ(comment->Type, NodeType::Comment);
        EXPECT_EQ(comment->Size, glm::vec2(300.0f, 200.0f));
    }

    // Capturing starts after the successful spawns. The three misses differ: a registry without
    // the category, a category without the entry, and "State Machine", which is an entry name
    // where the category is spelled "StateMachine".
    LogCapture log;
    EXPECT_FALSE(Spawn(MotionGraph::BlendSpaceNodeRegistry(), "Utility", "Comment"));
    EXPECT_FALSE(Spawn(MotionGraph::TransitionGraphNodeRegistry(), "Array", "Get Random (Motion)"));
    EXPECT_FALSE(Spawn(MotionGraph::StateMachineNodeRegistry(), "State Machine", "State"));
    EXPECT_TRUE(log.Contains("SpawnNodeStatic() - Category Utility does not exist"));
    EXPECT_TRUE(log.Contains("SpawnNodeStatic() - Category Array does not contain node type Get Random (Motion)"));
}

TEST(MotionGraphRegistry, PinsFromMembersAndTables)
{
    // Array pins hold no value even with a row; the prefix test takes in_ArrayIndex too. Joint states and
    // events without a row are Flow, a handle is a motion asset.
    std::unique_ptr<Node> arrays(MotionGraph::DescribeNode(MR::MembersOf<ArrayFixture>(), FixtureLookups));
    EXPECT_EQ(PinText(arrays->Inputs), "Array:Float[], Array Index:Int[], Next:Flow, Motion:MotionAsset, Pose:Flow");
    EXPECT_EQ(PinText(arrays->Outputs), "Array:Int[]");
    EXPECT_TRUE(arrays->Inputs[0]->Value.IsVoid());
    EXPECT_TRUE(arrays->Outputs[0]->Value.IsVoid());
    EXPECT_EQ(arrays->Inputs[3]->Value, Value(int64_t(7)));
    EXPECT_EQ(arrays->Inputs[2]->Kind, EPinKind::Input);
    EXPECT_EQ(arrays->Outputs[0]->Kind, EPinKind::Output);

    // One override row serves the input and the output of one short name; an override no pin type has ends
    // its list, the other list is still made whole.
    std::unique_ptr<Node> shared(MotionGraph::DescribeNode(MR::MembersOf<SharedKeyFixture>(), FixtureLookups));
    // Two of the three inputs are gone: in_Broken meets the override 42 and ends the list, so
    // in_After is not made although nothing is wrong with it.
    EXPECT_EQ(PinText(shared->Inputs), "Joint States:JointStates");
    EXPECT_EQ(PinText(shared->Outputs), "Joint States:JointStates, Done:Flow");

    // Keys are "<description name>::<member less in_/out_>", looked up exactly.
    EXPECT_EQ(MotionGraph::PinDefaultValues().at("GetRandom<int64_t>::Seed"), Value(int32_t(-1)));
    // The lookup functions expect the short member name: the prefixed in_Seed misses the row that
    // at() has just found under Seed. The display name with spaces misses in the same way below.
    EXPECT_EQ(MotionGraph::FindPinDefaultValue("GetRandom<int64_t>", "in_Seed"), std::nullopt);
    EXPECT_EQ(MotionGraph::FindPinTypeOverride("MakeVec3", "Value"), int(MotionGraph::Types::EPinType::Vec3));
    EXPECT_EQ(MotionGraph::FindPinTypeOverride("MapRange<int>", "InRangeMin"), std::nullopt);
    EXPECT_EQ(MotionGraph::FindPinTypeOverride("StoredPose", "InitialJointStates"), int(MotionGraph::Types::EPinType::JointStates));
    EXPECT_EQ(MotionGraph::FindPinTypeOverride("StoredPose", "Initial Joint States"), std::nullopt);
    EXPECT_EQ(MotionGraph::FindPinTypeOverride("QuickState", "jointStatesA"), std::nullopt);
    // Exactly the rows the node types give: the two SetJointRotation joint-state literals make one key.
    EXPECT_EQ(MotionGraph::PinTypeOverrides().size(), 26u);
    EXPECT_EQ(MotionGraph::PinDefaultValues().size(), 39u);
}
