#include "Tovin/NodeGraph/Registry/MotionNodeBuilding.h"

#include "Tovin/Core/StringUtils.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/PinFactory.h"

namespace Tovin::MotionGraph {

namespace {
    constexpr glm::vec4 DescriptionColour { 1.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f };

    std::string_view ShortName(std::string_view member)
    {
        if (member.starts_with("in_"))
            member.remove_prefix(3);
        else if (member.starts_with("out_"))
            member.remove_prefix(4);
        return member;
    }

    std::vector<Pin*> MakePins(std::string_view description, EPinKind kind, const PinLookups& lookups,
                               std::span<const Reflected::Member> members)
    {
        PinVisitor visitor { description, kind, lookups, {} };
        for (const Reflected::Member& member : members) {
            if (!visitor(member))
                break;
        }
        return std::move(visitor.Pins);
    }
}

bool PinVisitor::operator()(const Reflected::Member& member)
{
    Index++;
    const std::string_view shortName = ShortName(member.Name);
    const int pinType = Lookups.FindOverride(Description, shortName).value_or(int(Reflected::PinTypeOf(member.Kind)));
    Pin* pin = CreatePinOfType(pinType, Utils::SplitCamelCase(shortName, " "));
    if (!pin)
        return false;
    pin->Kind = Kind;
    if (member.Name.starts_with("in_Array") || member.Name.starts_with("out_Array")) {
        pin->Storage = EPinStorage::Array;
        pin->Value = GraphValue::Value();
    } else if (std::optional<GraphValue::Value> value = Lookups.FindDefault(Description, shortName)) {
        pin->Value = std::move(*value);
    }
    Pins.push_back(pin);
    return true;
}

Types::Node* DescribeNode(const Reflected::NodeMembers& members, const PinLookups& lookups)
{
    auto* node = new Types::Node(Utils::SplitCamelCase(members.Name, " "), DescriptionColour);
    node->Inputs = MakePins(members.Name, EPinKind::Input, lookups, members.Inputs);
    node->Outputs = MakePins(members.Name, EPinKind::Output, lookups, members.Outputs);
    return node;
}

RegistryEntry CreateRegistryEntry(const Reflected::NodeMembers& members, std::string_view name, const glm::vec4& colour,
                                  NodeType kind, bool keepName)
{
    std::string entryName = keepName ? std::string(name) : Utils::MakeDisplayName(name);
    Nodes::NodeCreator creator = [members, entryName, colour, kind]() -> Node* {
        Node* node = DescribeNode(members);
        node->Name = entryName;
        node->Description = entryName;
        node->Color = colour;
        node->Type = kind;
        return node;
    };
    return { std::move(entryName), std::move(creator) };
}

} // namespace Tovin::MotionGraph
