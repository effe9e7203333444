/*
 * Turns a node description into a creator function that builds a fresh node with its pins on each
 * call. Describe copies the description into a closure; when the closure runs, it makes the node
 * and has AddPins fill the inputs and then the outputs. The PinRules function pointers decide pin
 * types and default values, so graphs with different rules share this code.
 */
#include "Tovin/NodeGraph/StandIns/StandInNodes.h"

#include <vector>

#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/PinTypes.h"

namespace Tovin::StandIns {

// Removes one prefix at most: "in_Seed" gives "Seed", "out_OutLeft" gives "OutLeft", and "Play"
// stays whole.
std::string ShortMemberName(std::string_view member)
{
    if (member.starts_with("in_"))
        member.remove_prefix(3);
    else if (member.starts_with("out_"))
        member.remove_prefix(4);
    return std::string(member);
}

namespace {
    void AddPins(const PinRules& rules, std::string_view description, const std::vector<Member>& members, EPinKind kind,
                 std::vector<Pin*>& pins)
    {
        for (const Member& member : members) {
            const std::string shortName = ShortMemberName(member.Name);
            // Overrides and defaults are looked up by the short name before it is split into
            // words, so table keys use the unsplit form.
            Pin* pin = rules.CreatePin(rules.FindOverride(description, shortName).value_or(member.PinType), "");
            if (!pin)
                return;
            pin->Name = Utils::SplitCamelCase(shortName, " ");
            pin->Kind = kind;
            // An array pin starts with an empty value, and FindDefault is not asked about it. The
            // test is on the start of the name, so "in_ArrayB" counts too.
            if (member.Name.starts_with("in_Array") || member.Name.starts_with("out_Array")) {
                pin->Storage = EPinStorage::Array;
                pin->Value = GraphValue::Value();
            } else if (auto value = rules.FindDefault(description, shortName)) {
                pin->Value = *value;
            }
            pins.push_back(pin);
        }
    }
}

template <typename TNode>
Nodes::NodeCreator Describe(const PinRules& rules, const NodeDescription& description)
{
    // The initializer lists die with the caller's full expression, so they are copied into
    // vectors. The copied members still view their name text, which must outlive the creator.
    return [rules, entry = std::string(description.Entry), name = std::string(description.Description), colour = description.Colour,
            kind = description.Kind, inputs = std::vector<Member>(description.Inputs),
            outputs = std::vector<Member>(description.Outputs)]() -> Node* {
        Node* node = new TNode(entry, Nodes::ColourToFloats(colour));
        node->Description = entry;
        node->Type = kind;
        AddPins(rules, name, inputs, EPinKind::Input, node->Inputs);
        AddPins(rules, name, outputs, EPinKind::Output, node->Outputs);
        return node;
    };
}

// The template body is visible in this file alone, so a further node type needs its own line here
// to link.
template Nodes::NodeCreator Describe<AnimationGraph::Types::Node>(const PinRules&, const NodeDescription&);
template Nodes::NodeCreator Describe<MotionGraph::Types::Node>(const PinRules&, const NodeDescription&);
template Nodes::NodeCreator Describe<SoundGraph::SGTypes::SGNode>(const PinRules&, const NodeDescription&);

} // namespace Tovin::StandIns
