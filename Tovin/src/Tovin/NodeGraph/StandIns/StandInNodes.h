#pragma once

// How the stand-in catalogues make a registry node: one pin per member, named and typed the way the real
// registries do it, so a design node and its stored form look the same once they replace these.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "Tovin/Core/StringUtils.h"
#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/Pin.h"

namespace Tovin::StandIns {

// A reflected member: its declared name ("in_PlaybackSpeed", "Reset") and the pin type its type gives.
struct Member {
    std::string_view Name;
    int PinType = 0;
};

struct NodeDescription {
    std::string_view Entry;       // the name the catalogue lists
    std::string_view Description; // the description name, the node part of the table keys
    uint32_t Colour;              // 0xAABBGGRR
    NodeType Kind;
    std::initializer_list<Member> Inputs;
    std::initializer_list<Member> Outputs;
};

struct PinRules {
    Pin* (*CreatePin)(int pinType, std::string_view name);
    std::optional<int> (*FindOverride)(std::string_view node, std::string_view pin);
    std::optional<GraphValue::Value> (*FindDefault)(std::string_view node, std::string_view pin);
};

constexpr uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return r | (g << 8) | (b << 16) | (a << 24); }

std::string ShortMemberName(std::string_view member);

template <typename TNode>
Nodes::NodeCreator Describe(const PinRules& rules, const NodeDescription& description);

} // namespace Tovin::StandIns
