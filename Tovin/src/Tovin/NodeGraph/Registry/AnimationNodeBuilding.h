#pragma once

// How an animation-graph design node is made from its node type's member lists, and the registry entry that
// stamps the entry's name, colour and kind onto it.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/Registry/AnimationNodeMembers.h"
#include "Tovin/NodeGraph/Registry/MemberPins.h"

namespace Tovin::AnimationGraph {

namespace Types {
    class Node;
}

// One direction's pins under construction. AddMember appends the member's pin: the override row's type, else
// its kind's; an array kind holds the empty value, any other the table default. It returns false, after an
// error naming the node type and the member, when the pin type has no template pin; the counter moves on
// either way.
struct PinListBuilder {
    std::string_view TypeName; // the node part of the table keys
    EPinKind Kind;
    std::vector<Pin*> Pins;
    uint32_t Counter = 0;

    bool AddMember(const Reflected::Member& member);
};

// A new node of the lists, owned by the caller: named by the type name split at its capitals ("AimIK" ->
// "Aim I K"), the colour 255, 128, 128, 255, kind Blueprint, inputs then outputs; a direction stops at its first
// member without a pin.
Types::Node* BuildNode(const Reflected::NodeMembers& members);

template <typename T>
Types::Node* BuildNode()
{
    return BuildNode(Reflected::MembersOf<T>());
}

Nodes::RegistryEntry CreateRegistryEntry(const Reflected::NodeMembers& members, std::string_view name, const glm::vec4& colour,
                                         NodeType kind, bool keepName);

// The entry name is name itself with keepName, else its display name ("AG::Add<int>" -> "Add (Int)").
template <typename T>
Nodes::RegistryEntry CreateRegistryEntry(std::string_view name, const glm::vec4& colour, NodeType kind, bool keepName = false)
{
    return CreateRegistryEntry(Reflected::MembersOf<T>(), name, colour, kind, keepName);
}

} // namespace Tovin::AnimationGraph
