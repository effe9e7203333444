#pragma once

// How a sound-graph design node is made from its node type's member lists (SoundNodeMembers.h), and the
// registry entry that names, colours and kinds it, turning pins into Audio pins under the audio-rate names.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "Tovin/Core/StringUtils.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/Registry/MemberPins.h"
#include "Tovin/NodeGraph/Registry/SoundNodeMembers.h"

namespace Tovin::SoundGraph {

// A member's pin type when no override row names it: events Flow, bool Bool, int32 Int, float Float and an
// int64 (a wave handle) AudioAsset. No member gives Audio, String or Enum.
constexpr SGTypes::ESGPinType PinTypeOfMember(MemberKind kind)
{
    using SGTypes::ESGPinType;
    switch (kind) {
    case MemberKind::BoolInput: return ESGPinType::Bool;
    case MemberKind::IntInput: case MemberKind::IntOutput: return ESGPinType::Int;
    case MemberKind::FloatInput: case MemberKind::FloatOutput: return ESGPinType::Float;
    case MemberKind::Int64Input: case MemberKind::Int64Output: return ESGPinType::AudioAsset;
    default: return ESGPinType::Flow;
    }
}

// One side's pin list under construction, over that side's member list.
struct MemberPinList {
    std::string_view ShortName;        // the node part of the table keys: "WavePlayer", "MapRange<int>"
    std::span<const MemberName> Members;
    EPinKind Kind;
    std::vector<Pin*> Pins;
    uint32_t Counter = 0;              // the member the next call makes the pin of
};

// Appends the pin of the member at the counter and advances it: the override row's type, else the member's;
// named by the member less "in_"/"out_" split at its capitals ("NumberOfLoops" -> "Number Of Loops"); an array
// pin ("in_Array...", "out_Array...") holds the empty value, any other the table default when there is one.
// False, with nothing appended, when the pin type has no pin.
bool AddMemberPin(MemberPinList& list);

// A new node of the lists, named by the short name split at its capitals ("ADEnvelope" -> "AD Envelope"),
// coloured 255, 128, 128, 255, inputs then outputs; a side stops at its first member without a pin. The caller
// owns it.
SGTypes::SGNode* DescribeNode(std::string_view shortName, std::span<const MemberName> inputs, std::span<const MemberName> outputs);

template <typename T>
SGTypes::SGNode* DescribeNode()
{
    return DescribeNode(T::ShortName, T::Inputs, T::Outputs);
}

// The described node with the entry's name, colour and kind; under one of the nine audio-rate names
// ("Add (Audio)", "Map Range (Audio)", ...) its pins, or the first of each side, become Audio pins keeping
// their data. Never null; the caller owns it.
Node* CreateNode(SGTypes::SGNode* described, std::string_view name, const glm::vec4& colour, NodeType type);

template <typename T>
Node* CreateNode(std::string_view name, const glm::vec4& colour, NodeType type)
{
    return CreateNode(DescribeNode<T>(), name, colour, type);
}

// The entry name is name itself with verbatimName, else its display name ("SG::Add<float>" -> "Add (Float)");
// the creator holds that name, the colour and the kind.
template <typename T>
Nodes::RegistryEntry CreateRegistryEntry(std::string_view name, const glm::vec4& colour, NodeType kind, bool verbatimName)
{
    std::string entryName = verbatimName ? std::string(name) : Utils::MakeDisplayName(name);
    Nodes::NodeCreator creator = [entryName, colour, kind]() { return CreateNode<T>(entryName, colour, kind); };
    return { std::move(entryName), std::move(creator) };
}

} // namespace Tovin::SoundGraph
