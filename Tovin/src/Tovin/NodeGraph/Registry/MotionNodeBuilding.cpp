/*
 * Turns a node type's member lists into a design node with pins. DescribeNode walks the inputs and
 * then the outputs with a fresh PinVisitor for each, and the visitor hands every member it meets
 * to the shared MakeMemberPin together with this graph's pin factory and lookups.
 * CreateRegistryEntry wraps DescribeNode in a closure for the entry's creator.
 */
#include "Tovin/NodeGraph/Registry/MotionNodeBuilding.h"

#include "Tovin/Core/StringUtils.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/PinFactory.h"

namespace Tovin::MotionGraph {

namespace {
    std::vector<Pin*> MakePins(std::string_view description, EPinKind kind, const PinLookups& lookups,
                               std::span<const Reflected::Member> members)
    {
        PinVisitor visitor { description, kind, lookups, {} };
        for (const Reflected::Member& member : members) {
            if (!visitor(member))
                break;
        }
        // Pins is a member of a local, which a plain return would copy, so the move is explicit.
        return std::move(visitor.Pins);
    }
}

bool PinVisitor::operator()(const Reflected::Member& member)
{
    // Counts members visited, so it also advances for the one that gets no pin.
    Index++;
    const Nodes::MemberPinRules rules { &CreatePinOfType, Lookups.FindOverride, Lookups.FindDefault };
    const bool isArray = member.Name.starts_with("in_Array") || member.Name.starts_with("out_Array");
    Pin* pin = Nodes::MakeMemberPin(rules, Description, member.Name, Nodes::PinTypeOf(member.Kind), isArray, Kind);
    if (!pin)
        return false;
    Pins.push_back(pin);
    return true;
}

Types::Node* DescribeNode(const Reflected::NodeMembers& members, const PinLookups& lookups)
{
    auto* node = new Types::Node(Utils::SplitCamelCase(members.Name, " "), Nodes::DescribedNodeColour);
    node->Inputs = MakePins(members.Name, EPinKind::Input, lookups, members.Inputs);
    node->Outputs = MakePins(members.Name, EPinKind::Output, lookups, members.Outputs);
    return node;
}

RegistryEntry CreateRegistryEntry(const Reflected::NodeMembers& members, std::string_view name, const glm::vec4& colour,
                                  NodeType kind, bool keepName)
{
    // The member lists are captured by copy because the creator outlives this call; the lookups
    // come from DescribeNode's default argument.
    return Nodes::MakeRegistryEntry([members] { return DescribeNode(members); }, name, colour, kind, keepName);
}

} // namespace Tovin::MotionGraph
