#include "Tovin/NodeGraph/Registry/MemberPins.h"

#include "Tovin/Core/StringUtils.h"

namespace Tovin::Nodes {

std::string_view StripMemberPrefix(std::string_view member)
{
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

} // namespace Tovin::Nodes
