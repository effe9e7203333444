/*
 * Holds the animation node catalogue against a table of expected texts, colours and kinds. The
 * first test makes each type's node twice, straight from its member list and through its registry
 * entry, and compares both with the same row. The second needs no table: it walks the transition
 * registry and compares its nodes with those of the main registry. Pins are compared as the text
 * PinText gives, so a changed name, type, order or array mark shows up as a readable string
 * difference.
 */
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "NodeGraph/CatalogueText.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/PinTypes.h"
#include "Tovin/NodeGraph/Registry/AnimationGraphRegistry.h"
#include "Tovin/NodeGraph/Registry/AnimationNodeBuilding.h"

using namespace Tovin;
using namespace Tovin::Testing;
namespace R = AnimationGraph::Reflected;
using Nodes::MembersOf;

namespace {

using RegistryOf = const Nodes::NodeCatalogue& (*)();
// These are pointers to the accessor functions, so filling the table calls no registry. A registry
// is fetched only when the test calls the pointer, and a row without an entry can hold null.
constexpr RegistryOf Main = &AnimationGraph::AnimationGraphNodeRegistry, Space = &AnimationGraph::BlendSpaceNodeRegistry,
                     Machine = &AnimationGraph::StateMachineNodeRegistry;

// One expected row. Members is what BuildNode works from, while Category and Entry are the keys
// for the registry lookup; Entry is also the name and description the node must carry. Inputs and
// Outputs are in PinText's format, so "Array:Int[], Index:Int" means an array pin followed by a
// single one, in that order, and an empty text means no pins.
struct TypeCase {
    Nodes::NodeMembers Members;
    RegistryOf Registry; // null: no entry
    const char* Category;
    const char* Entry;
    const char* Inputs;
    const char* Outputs;
    // Channels run from 0 to 255. They are unsigned and 32 bits wide because the test shifts them
    // into one packed colour.
    uint32_t Red, Green, Blue;
    NodeType Kind;
};

constexpr uint32_t I[] = { 68, 201, 156 }, F[] = { 147, 226, 74 }, L[] = { 220, 48, 48 }, P[] = { 255, 255, 0 }, A[] = { 51, 150, 215 };
// A row needs three separate initialisers for Red, Green and Blue, and an array can't be spread
// into them by itself. TV_RGB(I) becomes I[0], I[1], I[2], that is 68, 201, 156. Rows with a
// colour of their own write the numbers directly.
#define TV_RGB(c) c[0], c[1], c[2]

// The 55 node types: their entry and the pins it makes.
const TypeCase Types[] = {
    { MembersOf<R::Add<int>>(), Main, "Math", "Add (Int)", "Value1:Int, Value2:Int", "Out:Int", TV_RGB(I), NodeType::Simple },
    { MembersOf<R::Add<float>>(), Main, "Math", "Add (Float)", "Value1:Float, Value2:Float", "Out:Float", TV_RGB(F), NodeType::Simple },
    { MembersOf<R::Subtract<int>>(), Main, "Math", "Subtract (Int)", "Value1:Int, Value2:Int", "Out:Int", TV_RGB(I), NodeType::Simple },
    { MembersOf<R::Subtract<float>>(), Main, "Math", "Subtract (Float)", "Value1:Float, Value2:Float", "Out:Float", TV_RGB(F), NodeType::Simple },
    { MembersOf<R::Multiply<int>>(), Main, "Math", "Multiply (Int)", "Value:Int, Multiplier:Int", "Out:Int", TV_RGB(I), NodeType::Simple },
    { MembersOf<R::Multiply<float>>(), Main, "Math", "Multiply (Float)", "Value:Float, Multiplier:Float", "Out:Float", TV_RGB(F), NodeType::Simple },
    { MembersOf<R::Divide<int>>(), Main, "Math", "Divide (Int)", "Value:Int, Divisor:Int", "Out:Int", TV_RGB(I), NodeType::Simple },
    { MembersOf<R::Divide<float>>(), Main, "Math", "Divide (Float)", "Value:Float, Divisor:Float", "Out:Float", TV_RGB(F), NodeType::Simple },
    { MembersOf<R::Min<int>>(), Main, "Math", "Min (Int)", "Value1:Int, Value2:Int", "Value:Int", TV_RGB(I), NodeType::Blueprint },
    { MembersOf<R::Min<float>>(), Main, "Math", "Min (Float)", "Value1:Float, Value2:Float", "Value:Float", TV_RGB(F), NodeType::Blueprint },
    { MembersOf<R::Max<int>>(), Main, "Math", "Max (Int)", "Value1:Int, Value2:Int", "Value:Int", TV_RGB(I), NodeType::Blueprint },
    { MembersOf<R::Max<float>>(), Main, "Math", "Max (Float)", "Value1:Float, Value2:Float", "Value:Float", TV_RGB(F), NodeType::Blueprint },
    { MembersOf<R::Clamp<int>>(), Main, "Math", "Clamp (Int)", "Value:Int, Min:Int, Max:Int", "Value:Int", TV_RGB(I), NodeType::Blueprint },
    { MembersOf<R::Clamp<float>>(), Main, "Math", "Clamp (Float)", "Value:Float, Min:Float, Max:Float", "Value:Float", TV_RGB(F), NodeType::Blueprint },
    { MembersOf<R::MapRange<int>>(), Main, "Math", "Map Range (Int)",
      "Value:Int, In Range Min:Int, In Range Max:Int, Out Range Min:Int, Out Range Max:Int, Clamped:Bool", "Value:Int", TV_RGB(I), NodeType::Blueprint },
    { MembersOf<R::MapRange<float>>(), Main, "Math", "Map Range (Float)",
      "Value:Float, In Range Min:Float, In Range Max:Float, Out Range Min:Float, Out Range Max:Float, Clamped:Bool", "Value:Float", TV_RGB(F),
      NodeType::Blueprint },
    { MembersOf<R::CheckEqual<int>>(), Main, "Logic", "Check Equal (Int)", "Value1:Int, Value2:Int", "Out:Bool", TV_RGB(L), NodeType::Simple },
    { MembersOf<R::CheckEqual<float>>(), Main, "Logic", "Check Equal (Float)", "Value1:Float, Value2:Float", "Out:Bool", TV_RGB(L), NodeType::Simple },
    { MembersOf<R::CheckNotEqual<int>>(), Main, "Logic", "Check Not Equal (Int)", "Value1:Int, Value2:Int", "Out:Bool", TV_RGB(L), NodeType::Simple },
    { MembersOf<R::CheckNotEqual<float>>(), Main, "Logic", "Check Not Equal (Float)", "Value1:Float, Value2:Float", "Out:Bool", TV_RGB(L),
      NodeType::Simple },
    { MembersOf<R::CheckLess<int>>(), Main, "Logic", "Check Less (Int)", "Value1:Int, Value2:Int", "Out:Bool", TV_RGB(L), NodeType::Simple },
    { MembersOf<R::CheckLess<float>>(), Main, "Logic", "Check Less (Float)", "Value1:Float, Value2:Float", "Out:Bool", TV_RGB(L), NodeType::Simple },
    { MembersOf<R::CheckLessEqual<int>>(), Main, "Logic", "Check Less Equal (Int)", "Value1:Int, Value2:Int", "Out:Bool", TV_RGB(L), NodeType::Simple },
    { MembersOf<R::CheckLessEqual<float>>(), Main, "Logic", "Check Less Equal (Float)", "Value1:Float, Value2:Float", "Out:Bool", TV_RGB(L),
      NodeType::Simple },
    { MembersOf<R::CheckGreater<int>>(), Main, "Logic", "Check Greater (Int)", "Value1:Int, Value2:Int", "Out:Bool", TV_RGB(L), NodeType::Simple },
    { MembersOf<R::CheckGreater<float>>(), Main, "Logic", "Check Greater (Float)", "Value1:Float, Value2:Float", "Out:Bool", TV_RGB(L),
      NodeType::Simple },
    { MembersOf<R::CheckGreaterEqual<int>>(), Main, "Logic", "Check Greater Equal (Int)", "Value1:Int, Value2:Int", "Out:Bool", TV_RGB(L),
      NodeType::Simple },
    { MembersOf<R::CheckGreaterEqual<float>>(), Main, "Logic", "Check Greater Equal (Float)", "Value1:Float, Value2:Float", "Out:Bool", TV_RGB(L),
      NodeType::Simple },
    { MembersOf<R::And>(), Main, "Logic", "And", "Value1:Bool, Value2:Bool", "Out:Bool", TV_RGB(L), NodeType::Simple },
    { MembersOf<R::Or>(), Main, "Logic", "Or", "Value1:Bool, Value2:Bool", "Out:Bool", TV_RGB(L), NodeType::Simple },
    { MembersOf<R::Not>(), Main, "Logic", "Not", "Value:Bool", "Out:Bool", TV_RGB(L), NodeType::Simple },
    { MembersOf<R::Log>(), Main, "Math", "Log", "Base:Float, Value:Float", "Out:Float", TV_RGB(F), NodeType::Simple },
    { MembersOf<R::Modulo>(), Main, "Math", "Modulo", "Value:Int, Divisor:Int", "Out:Int", TV_RGB(I), NodeType::Simple },
    { MembersOf<R::Power>(), Main, "Math", "Power", "Base:Float, Exponent:Float", "Out:Float", TV_RGB(F), NodeType::Simple },
    { MembersOf<R::MakeVec3>(), Main, "Math", "Make Vec3", "X:Float, Y:Float, Z:Float", "Value:Vec3", 251, 199, 34, NodeType::Simple },
    { MembersOf<R::SplitVec3>(), Main, "Math", "Split Vec3", "Value:Vec3", "X:Float, Y:Float, Z:Float", 251, 199, 34, NodeType::Simple },
    { MembersOf<R::BoolTrigger>(), Main, "Trigger", "Bool Trigger", "Value:Bool, Trigger If True:Bool, Trigger If False:Bool", "On Trigger:Flow",
      200, 200, 200, NodeType::Blueprint },
    { MembersOf<R::Get<int>>(), Main, "Array", "Get (Int)", "Array:Int[], Index:Int", "Element:Int", TV_RGB(I), NodeType::Blueprint },
    { MembersOf<R::Get<float>>(), Main, "Array", "Get (Float)", "Array:Float[], Index:Int", "Element:Float", TV_RGB(F), NodeType::Blueprint },
    { MembersOf<R::Get<int64_t>>(), Main, "Array", "Get (Animation)", "Array:AnimationAsset[], Index:Int", "Element:AnimationAsset", TV_RGB(A),
      NodeType::Blueprint },
    { MembersOf<R::GetRandom<int64_t>>(), Main, "Array", "Get Random (Animation)", "Next:Flow, Reset:Flow, Array:AnimationAsset[], Seed:Int",
      "Element:AnimationAsset", TV_RGB(A), NodeType::Blueprint },
    { MembersOf<R::AnimationPlayer>(), Main, "Animation", "Animation Player", "Animation:AnimationAsset, Playback Speed:Float, Offset:Float, Loop:Bool",
      "On Finish:Flow, On Loop:Flow, Pose:Pose", 54, 207, 145, NodeType::Blueprint },
    { MembersOf<R::SampleAnimation>(), Main, "Animation", "Sample Animation", "Animation:AnimationAsset, Ratio:Float", "Pose:Pose", 54, 207, 145,
      NodeType::Blueprint },
    { MembersOf<R::BlendSpace>(), Main, "Blend", "Blend Space", "X:Float, Y:Float", "Pose:Pose", TV_RGB(P), NodeType::Subroutine },
    // The vertex's and the quick state's poses have no override row and stay Flow.
    { MembersOf<R::BlendSpaceVertex>(), Space, "BlendSpace", "Blend Space Vertex", "Animation:AnimationAsset, Synchronize:Bool", "Pose:Flow",
      TV_RGB(A), NodeType::Blueprint },
    { MembersOf<R::ConditionalBlend>(), Main, "Blend", "Conditional Blend",
      "Base Pose:Pose, Condition:Bool, Weight:Float, Additive:Bool, Blend Root Bone:Bone, Blend In Duration:Float, Blend Out Duration:Float",
      "Pose:Pose", TV_RGB(P), NodeType::Subroutine },
    { MembersOf<R::OneShot>(), Main, "Blend", "One Shot",
      "Base Pose:Pose, Trigger:Flow, Weight:Float, Additive:Bool, Blend Root Bone:Bone, Blend In Duration:Float, Blend Out Duration:Float",
      "On Finished:Flow, Pose:Pose", TV_RGB(P), NodeType::Subroutine },
    { MembersOf<R::PoseBlend>(), Main, "Blend", "Pose Blend", "Pose A:Pose, Pose B:Pose, Alpha:Float, Additive:Bool, Bone:Bone", "Pose:Pose",
      TV_RGB(P), NodeType::Blueprint },
    { MembersOf<R::RangedBlend>(), Main, "Blend", "Ranged Blend",
      "Animation A:AnimationAsset, Animation B:AnimationAsset, Playback Speed A:Float, Offset A:Float, Loop A:Bool, Playback Speed B:Float, "
      "Offset B:Float, Loop B:Bool, Synchronize:Bool, Range A:Float, Range B:Float, Value:Float",
      "On Finish A:Flow, On Loop A:Flow, On Finish B:Flow, On Loop B:Flow, Pose:Pose", TV_RGB(P), NodeType::Blueprint },
    { MembersOf<R::AimIK>(), Main, "Inverse Kinematics", "AimIK",
      "Pose:Pose, Target:Vec3, Bone:Bone, Aim Offset:Vec3, Aim Axis:Vec3, Pole Vector:Vec3, Chain Length:Int, Chain Factor:Float", "Pose:Pose",
      TV_RGB(P), NodeType::Blueprint },
    { MembersOf<R::LimbIK>(), Main, "Inverse Kinematics", "LimbIK", "Pose:Pose, Target:Vec3, Bone:Bone, Chain Length:Int", "Pose:Pose", TV_RGB(P),
      NodeType::Blueprint },
    { MembersOf<R::StateMachine>(), Main, "Animation", "State Machine", "", "Pose:Pose", 236, 158, 36, NodeType::Subroutine },
    { MembersOf<R::State>(), Machine, "StateMachine", "State", "", "Pose:Pose", 143, 188, 143, NodeType::Subroutine },
    { MembersOf<R::QuickState>(), Machine, "StateMachine", "Quick State", "Animation:AnimationAsset", "Pose:Flow", TV_RGB(A), NodeType::Blueprint },
    { MembersOf<R::TransitionNode>(), nullptr, "", "", "", "", 255, 128, 128, NodeType::Blueprint },
};
#undef TV_RGB

} // namespace

// Each entry makes its type's node with the entry's name, colour and kind; each member has its pin, and an
// array pin is exactly a member of an array kind, which the names of the "Array" inputs say too.
TEST(AnimationCatalogue, EveryTypeAndItsEntry)
{
    // Collects the distinct type names. Two rows for the same type would fall together here and
    // leave the count at the end short.
    std::set<std::string_view> names;
    for (const TypeCase& c : Types) {
        // Adds the type's name to every failure inside the loop, since the checks themselves are
        // the same for each row.
        SCOPED_TRACE(c.Members.Name);
        names.insert(c.Members.Name);
        // Built from the members alone, without a registry, so this half also covers the row that
        // has no entry. Colour and kind are not compared on this node, because those in the row
        // belong to the entry.
        std::unique_ptr<Node> built(AnimationGraph::BuildNode(c.Members));
        EXPECT_EQ(PinText(built->Inputs), c.Inputs);
        EXPECT_EQ(PinText(built->Outputs), c.Outputs);
        // These two stop the test instead of going on, because the loop below uses one index for
        // both the members and the built pins.
        ASSERT_EQ(built->Inputs.size(), c.Members.Inputs.size());
        ASSERT_EQ(built->Outputs.size(), c.Members.Outputs.size());
        for (size_t i = 0; i < c.Members.Inputs.size(); i++) {
            const Nodes::Member& member = c.Members.Inputs[i];
            // Member names still carry their "in_" prefix, which the pin texts don't show. The
            // comparison works both ways: an array kind under another name fails, and so does a
            // single value whose name starts with "in_Array". For Get (Int), "Array" must be an
            // array kind and "Index" must not.
            EXPECT_EQ(Nodes::IsArrayKind(member.Kind), member.Name.starts_with("in_Array")) << member.Name;
            EXPECT_EQ(built->Inputs[i]->Storage == EPinStorage::Array, Nodes::IsArrayKind(member.Kind)) << member.Name;
        }
        // TransitionNode is the row that ends here; its colour and kind in the table are never
        // compared.
        if (!c.Registry)
            continue;
        // The lookup hands over a new node that the caller owns, so the unique_ptr frees it at the
        // end of each round.
        std::unique_ptr<Node> entry(Nodes::SpawnNodeStatic(c.Registry(), c.Category, c.Entry));
        // Stops on a missing entry, since everything below reads through the pointer.
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->Name, c.Entry);
        EXPECT_EQ(entry->Description, c.Entry);
        // Packs the channels with red in the lowest byte and an opaque alpha in the highest. For
        // 68, 201, 156 that gives 0xFF9CC944. The 255u is unsigned so that the shift into the top
        // bit is well defined.
        EXPECT_EQ(entry->Color, Nodes::ColourToFloats(c.Red | c.Green << 8 | c.Blue << 16 | 255u << 24));
        EXPECT_EQ(entry->Type, c.Kind);
        // The same texts as for the built node, so an entry can't add, drop or retype a pin on the
        // way.
        EXPECT_EQ(PinText(entry->Inputs), c.Inputs);
        EXPECT_EQ(PinText(entry->Outputs), c.Outputs);
        // PinText leaves out default values, so they are compared pin by pin between the two
        // nodes. The table holds no defaults; this only shows that the entry and the direct build
        // agree on them.
        for (size_t i = 0; i < entry->Inputs.size(); i++)
            EXPECT_EQ(entry->Inputs[i]->Value, built->Inputs[i]->Value) << entry->Inputs[i]->Name;
    }
    // A new node type needs a row above and a higher count here.
    EXPECT_EQ(names.size(), 55u);
}

// The entries the transition registry shares with the main one make equal nodes.
TEST(AnimationCatalogue, TransitionEntriesAreTheMainOnes)
{
    // The transition registry drives the comparison. An entry found only in the main registry,
    // such as "Get (Animation)", is not visited and is no failure.
    const Nodes::NodeCatalogue& transition = AnimationGraph::TransitionGraphNodeRegistry();
    size_t shared = 0;
    // Only the shared categories are listed. "Transition" and "Utility" are also in this registry
    // but are not compared here.
    for (const char* category : { "Array", "Logic", "Math", "Trigger" }) {
        for (const auto& [name, creator] : transition.at(category)) {
            std::unique_ptr<Node> a(creator());
            // The same category and name are looked up in the main registry, and its creator makes
            // a second, separate node to compare with.
            std::unique_ptr<Node> b(AnimationGraph::AnimationGraphNodeRegistry().at(category).at(name)());
            EXPECT_EQ(a->Color, b->Color) << name;
            EXPECT_EQ(a->Type, b->Type) << name;
            // Inputs and outputs are joined into one text for each node. Default values are not
            // part of it, so this test says nothing about them.
            EXPECT_EQ(PinText(a->Inputs) + PinText(a->Outputs), PinText(b->Inputs) + PinText(b->Outputs)) << name;
            shared++;
        }
    }
    // Array, Logic, Math and Trigger in that order, 39 in all. Without the count, a category that
    // had become empty would pass, because its loop would compare nothing. The 15 and 21 are also
    // the numbers of Logic and Math rows in the table above.
    EXPECT_EQ(shared, 2u + 15u + 21u + 1u);
}
