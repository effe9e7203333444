/*
 * Holds the steps shared by the graph kinds for making pins and catalogue entries. MakeMemberPin
 * combines a member's kind with the look-ups in the given rules; MakeRegistryEntry wraps a node
 * builder in a creator that stamps the entry's looks on each node; AddCategory files the finished
 * entries.
 */
#include "Tovin/NodeGraph/Registry/MemberPins.h"

#include "Tovin/NodeGraph/PinTypes.h"
#include "Tovin/NodeGraph/Registry/ValueNodeEntries.h"

#include "Tovin/Core/StringUtils.h"

namespace Tovin::Nodes {

std::string_view StripMemberPrefix(std::string_view member)
{
    // At most one prefix goes: "in_Loop" gives "Loop", "Trigger" stays whole. The result still
    // points into the caller's text.
    if (member.starts_with("in_"))
        member.remove_prefix(3);
    else if (member.starts_with("out_"))
        member.remove_prefix(4);
    return member;
}

Pin* MakeMemberPin(const MemberPinRules& rules, std::string_view typeName, std::string_view member, int memberPinType, bool isArray,
                   EPinKind kind)
{
    const std::string_view shortName = StripMemberPrefix(member);
    Pin* pin = rules.CreatePin(rules.FindOverride(typeName, shortName).value_or(memberPinType), Utils::SplitCamelCase(shortName, " "));
    if (!pin)
        return nullptr;
    pin->Kind = kind;
    // Array pins never consult the default table, so a row for one has no effect.
    if (isArray) {
        pin->Storage = EPinStorage::Array;
        pin->Value = GraphValue::Value();
    } else if (std::optional<GraphValue::Value> value = rules.FindDefault(typeName, shortName)) {
        pin->Value = std::move(*value);
    }
    return pin;
}

RegistryEntry MakeRegistryEntry(std::function<Node*()> build, std::string_view name, const glm::vec4& colour, NodeType kind,
                                bool keepName)
{
    std::string entryName = keepName ? std::string(name) : Utils::MakeDisplayName(name);
    // Takes its own copy of the name, which leaves the original free to be moved into the pair
    // below.
    NodeCreator creator = [build = std::move(build), entryName, colour, kind]() -> Node* {
        Node* node = build();
        node->Name = entryName;
        node->Description = entryName;
        node->Color = colour;
        node->Type = kind;
        return node;
    };
    return { std::move(entryName), std::move(creator) };
}

// Red is the lowest byte: 51, 150, 215, 255 packs to 0xFFD79633. Arguments must stay within 0 to
// 255, or they spill into the next channel.
glm::vec4 Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return ColourToFloats(r | g << 8 | b << 16 | a << 24); }

RegistryEntry SpecialEntry(std::string_view name, Node* (*create)()) { return { Utils::ReplaceAll(std::string(name), "_", " "), create }; }

void AddCategory(NodeCatalogue& registry, std::string_view identifier, RegistryEntries entries)
{
    auto& category = registry[Utils::ReplaceAll(std::string(identifier), "_", " ")];
    // In a category that already has the name, the earlier creator stays and the new one is
    // dropped.
    for (auto& [name, creator] : entries)
        category.try_emplace(std::move(name), std::move(creator));
}

} // namespace Tovin::Nodes
