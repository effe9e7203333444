#pragma once

// What the graph kinds' catalogues share in making a design node from a node type's member lists: the member
// kinds, one pin per member and the registry entry that names, colours and kinds the node.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <glm/vec4.hpp>

#include "Tovin/GraphValue/Value.h"
#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/Pin.h"

namespace Tovin::Nodes {

// What a member's declared type is, which decides its pin type unless an override row names the member.
enum class MemberKind : uint8_t {
    InputEvent,  // a member function taking nothing or an Identifier ("Next", "Reset", "Trigger")
    OutputEvent, // NodeProcessor::OutputEvent
    Bool,        // a bool, or a pointer to one
    Int,         // an int32, or a pointer to one
    Float,       // a float, or a pointer to one
    Vec3,        // a pointer to a glm::vec3
    Int64,       // an asset handle: an int64_t, or a pointer to one
    Record,      // a pointer to a pose record (motion JointStates, animation Pose)
    Reference,   // a pointer to a body, site or bone reference
    Value,       // a graph value output
    IntArray,    // a pointer to the first element of a bound array
    FloatArray,
    Int64Array,

    JointStates = Record,
    Pose = Record,
    BodyOrSite = Reference,
    Bone = Reference,
};

struct Member {
    std::string_view Name; // as declared: "in_Array", "Next", "out_jointStatesA"
    MemberKind Kind;
};

// Pin types 0 to 5 are Flow, Bool, Int, Float, Vec3 and the asset type in both the motion and the animation
// graph; records, references and graph values are Flow unless an override row says more.
constexpr int PinTypeOf(MemberKind kind)
{
    switch (kind) {
    case MemberKind::Bool: return 1;
    case MemberKind::Int: case MemberKind::IntArray: return 2;
    case MemberKind::Float: case MemberKind::FloatArray: return 3;
    case MemberKind::Vec3: return 4;
    case MemberKind::Int64: case MemberKind::Int64Array: return 5;
    default: return 0;
    }
}

constexpr bool IsArrayKind(MemberKind kind)
{
    return kind == MemberKind::IntArray || kind == MemberKind::FloatArray || kind == MemberKind::Int64Array;
}

// One node type's lists.
struct NodeMembers {
    std::string_view Name; // the type name: "GetRandom<int64_t>", the node part of its table keys
    std::span<const Member> Inputs;
    std::span<const Member> Outputs;
};

template <typename T>
constexpr NodeMembers MembersOf()
{
    return { T::Name, T::Inputs, T::Outputs };
}

// A graph kind's pin factory and its two tables' look-ups, by type name and member less "in_"/"out_".
struct MemberPinRules {
    Pin* (*CreatePin)(int pinType, std::string_view name);
    std::optional<int> (*FindOverride)(std::string_view node, std::string_view pin);
    std::optional<GraphValue::Value> (*FindDefault)(std::string_view node, std::string_view pin);
};

// The member name less a leading "in_", else a leading "out_".
std::string_view StripMemberPrefix(std::string_view member);

// The pin of one member: the override row's type, else memberPinType; named by the stripped name split at its
// capitals ("PlaybackSpeed" -> "Playback Speed"); an array pin holds the empty value, any other the table default
// when there is one. Null, with nothing made, when the pin type has no pin.
Pin* MakeMemberPin(const MemberPinRules& rules, std::string_view typeName, std::string_view member, int memberPinType, bool isArray,
                   EPinKind kind);

// The colour of a node its description makes, before an entry colours it: 255, 128, 128, 255.
inline constexpr glm::vec4 DescribedNodeColour { 1.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f };

using RegistryEntry = std::pair<std::string, NodeCreator>;

// The entry name is name itself with keepName, else its display name ("AG::MapRange<float>" -> "Map Range
// (Float)"); the creator builds the node, then sets Name and Description to the entry name, Color and Type.
RegistryEntry MakeRegistryEntry(std::function<Node*()> build, std::string_view name, const glm::vec4& colour, NodeType kind,
                                bool keepName);

} // namespace Tovin::Nodes
