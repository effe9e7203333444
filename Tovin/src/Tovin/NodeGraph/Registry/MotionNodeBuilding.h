#pragma once

// How a motion-graph design node is made from its node type's member lists, and the registry entry that stamps
// the entry's name, colour and kind onto it.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/Registry/MotionNodeMembers.h"

namespace Tovin::MotionGraph {

namespace Types {
    class Node;
}

// Where pins find their type overrides and defaults: the registry's two tables unless a test gives its own.
struct PinLookups {
    std::optional<int> (*FindOverride)(std::string_view node, std::string_view pin) = &FindPinTypeOverride;
    std::optional<GraphValue::Value> (*FindDefault)(std::string_view node, std::string_view pin) = &FindPinDefaultValue;
};

// One pin list under construction: one pin per member, the member's pin type unless an override row names
// it, the table default unless it is an array pin ("in_Array...", "out_Array..."), whose value is empty.
struct PinVisitor {
    std::string_view Description; // the node part of the table keys
    EPinKind Kind;
    PinLookups Lookups;
    std::vector<Pin*> Pins;
    uint32_t Index = 0;

    // False, with nothing appended, when the pin type has no pin (an override outside the kind's types).
    bool operator()(const Reflected::Member& member);
};

// A new node of the lists: named by the description name split at its capitals ("GetRandom<int64_t>" ->
// "Get Random<int64_t>"), the colour 255, 128, 128, 255, kind Blueprint, inputs then outputs; a list stops at
// its first member without a pin. The caller owns it.
Types::Node* DescribeNode(const Reflected::NodeMembers& members, const PinLookups& lookups = {});

template <typename T>
Types::Node* DescribeNode()
{
    return DescribeNode(Reflected::MembersOf<T>());
}

using Nodes::RegistryEntry;

// An entry whose creator describes the node, then sets Name and Description to the entry name, Color and Type.
RegistryEntry CreateRegistryEntry(const Reflected::NodeMembers& members, std::string_view name, const glm::vec4& colour,
                                  NodeType kind, bool keepName);

// The entry name is name itself with keepName, else its display name ("MG::MapRange<float>" -> "Map Range (Float)").
template <typename T>
RegistryEntry CreateRegistryEntry(std::string_view name, const glm::vec4& colour, NodeType kind, bool keepName = false)
{
    return CreateRegistryEntry(Reflected::MembersOf<T>(), name, colour, kind, keepName);
}

} // namespace Tovin::MotionGraph
