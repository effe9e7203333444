/*
 * Turns a node type's member lists into a design node. BuildNode sends the inputs, then the
 * outputs, through a PinListBuilder, which has Nodes::MakeMemberPin create each pin using this
 * graph's factory and table look-ups. A registry entry keeps the lists and repeats the work each
 * time its creator runs.
 */
#include "Tovin/NodeGraph/Registry/AnimationNodeBuilding.h"

#include "Tovin/Core/Log.h"
#include "Tovin/Core/StringUtils.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/PinFactory.h"

namespace Tovin::AnimationGraph {

namespace {
    std::vector<Pin*> MakePins(std::string_view typeName, EPinKind kind, std::span<const Reflected::Member> members)
    {
        PinListBuilder builder { typeName, kind, {} };
        for (const Reflected::Member& member : members) {
            if (!builder.AddMember(member))
                break;
        }
        // The move must be explicit, since a member of a local would otherwise be copied. After a
        // failure the pins made so far are still returned.
        return std::move(builder.Pins);
    }
}

bool PinListBuilder::AddMember(const Reflected::Member& member)
{
    Counter++;
    static constexpr Nodes::MemberPinRules Rules { &CreatePinOfType, &FindPinTypeOverride, &FindPinDefaultValue };
    Pin* pin = Nodes::MakeMemberPin(Rules, TypeName, member.Name, Nodes::PinTypeOf(member.Kind), Nodes::IsArrayKind(member.Kind), Kind);
    if (!pin) {
        TV_CORE_ERROR("Node type {} member {} has no pin template", TypeName, member.Name);
        return false;
    }
    Pins.push_back(pin);
    return true;
}

Types::Node* BuildNode(const Reflected::NodeMembers& members)
{
    auto* node = new Types::Node(Utils::SplitCamelCase(members.Name, " "), Nodes::DescribedNodeColour);
    node->Inputs = MakePins(members.Name, EPinKind::Input, members.Inputs);
    node->Outputs = MakePins(members.Name, EPinKind::Output, members.Outputs);
    return node;
}

Nodes::RegistryEntry CreateRegistryEntry(const Reflected::NodeMembers& members, std::string_view name, const glm::vec4& colour,
                                         NodeType kind, bool keepName)
{
    // Captures a copy because the creator runs after the parameter is gone; the copied views still
    // point at static arrays.
    return Nodes::MakeRegistryEntry([members] { return BuildNode(members); }, name, colour, kind, keepName);
}

} // namespace Tovin::AnimationGraph
