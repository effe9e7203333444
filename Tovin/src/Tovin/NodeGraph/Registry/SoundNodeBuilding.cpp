/*
 * Nodes are built in two passes. DescribeNode walks the input list and then the output list, and
 * AddMemberPin turns one member into one pin, asking the override and default tables by short name
 * and pin name. CreateNode then edits that same node in place: it sets the entry's name, colour
 * and kind, and under certain audio names swaps pins for Audio ones. The node's lists hold raw pin
 * pointers, so a swap must also update the list slot.
 */
#include "Tovin/NodeGraph/Registry/SoundNodeBuilding.h"

#include <array>
#include <algorithm>

#include "Tovin/NodeGraph/PinFactory.h"

namespace Tovin::SoundGraph {

namespace {
    using SGTypes::ESGPinType;

    // At most one prefix goes: "out_OutLeft" gives "OutLeft", and an event such as "Trigger",
    // having none, passes unchanged.
    std::string_view PinNameOf(std::string_view member)
    {
        if (member.size() > 2 && member.starts_with("in_"))
            member.remove_prefix(3);
        else if (member.size() > 3 && member.starts_with("out_"))
            member.remove_prefix(4);
        return member;
    }

    std::vector<Pin*> MakePins(std::string_view shortName, std::span<const MemberName> members, EPinKind kind)
    {
        MemberPinList list { shortName, members, kind, {} };
        for (size_t i = 0; i < members.size(); ++i) {
            if (!AddMemberPin(list))
                break;
        }
        // Pins is a member of a local, which a return does not move by itself; without std::move
        // the vector would be copied.
        return std::move(list.Pins);
    }

    // Every pin of both sides, or only the first of each.
    constexpr std::array<std::string_view, 6> AllPinsAliases = { "Add (Audio)", "Multiply (Audio)", "Subtract (Audio)",
                                                                 "Min (Audio)", "Max (Audio)", "Clamp (Audio)" };
    constexpr std::array<std::string_view, 3> FirstPinsAliases = { "Add (Float to Audio)", "Multiply (Audio by Float)",
                                                                   "Map Range (Audio)" };

    bool IsOneOf(std::string_view name, std::span<const std::string_view> names)
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }

    // The slot's pin becomes an Audio pin with all of its data; one that already is stays.
    void MakeAudioPin(Pin*& slot)
    {
        if (slot->GetType() == int(ESGPinType::Audio))
            return;
        Pin* audio = CreatePinOfType(int(ESGPinType::Audio), "");
        // The copy must precede the delete, as the old pin is its source. The slot is a reference
        // into the node's list, so assigning it is what puts the new pin there.
        static_cast<Pin&>(*audio) = *slot;
        delete slot;
        slot = audio;
    }
}

bool AddMemberPin(MemberPinList& list)
{
    const MemberName& member = list.Members[list.Counter];
    const std::string_view pinName = PinNameOf(member.Name);
    const int type = int(FindPinTypeOverride(list.ShortName, pinName).value_or(PinTypeOfMember(member.Kind)));
    Pin* pin = CreatePinOfType(type, "");
    // Advanced before the null check, so a member without a pin is used up too.
    list.Counter++;
    if (!pin)
        return false;
    pin->Name = Utils::SplitCamelCase(pinName, " ", true);
    // Tested on the full member name, since pinName has lost its prefix. The "in_Array" of
    // Get<float> has the kind FloatInput, and only this test gives its pin Array storage.
    const bool isArray = member.Name.starts_with("in_Array") || member.Name.starts_with("out_Array");
    pin->Storage = isArray ? EPinStorage::Array : EPinStorage::Value;
    pin->Kind = list.Kind;
    if (isArray)
        pin->Value = GraphValue::Value();
    else if (std::optional<GraphValue::Value> value = FindPinDefaultValue(list.ShortName, pinName))
        pin->Value = std::move(*value);
    list.Pins.push_back(pin);
    return true;
}

SGTypes::SGNode* DescribeNode(std::string_view shortName, std::span<const MemberName> inputs, std::span<const MemberName> outputs)
{
    auto* node = new SGTypes::SGNode(Utils::SplitCamelCase(shortName, " ", true), glm::vec4(1.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f));
    node->Inputs = MakePins(shortName, inputs, EPinKind::Input);
    node->Outputs = MakePins(shortName, outputs, EPinKind::Output);
    return node;
}

Node* CreateNode(SGTypes::SGNode* node, std::string_view name, const glm::vec4& colour, NodeType type)
{
    node->Name = name;
    node->Color = colour;
    node->Type = type;
    if (IsOneOf(name, AllPinsAliases)) {
        for (Pin*& pin : node->Inputs)
            MakeAudioPin(pin);
        for (Pin*& pin : node->Outputs)
            MakeAudioPin(pin);
    } else if (IsOneOf(name, FirstPinsAliases)) {
        // A node without a slot the rule names keeps the slots it has.
        if (!node->Inputs.empty())
            MakeAudioPin(node->Inputs.front());
        if (!node->Outputs.empty())
            MakeAudioPin(node->Outputs.front());
    }
    if (name == "Map Range (Audio)") {
        constexpr float Ranges[] = { -1.0f, 1.0f, -1.0f, 1.0f };
        // With MapRange's members, slots 1 to 4 are InRangeA, InRangeB, OutRangeA and OutRangeB,
        // so both ranges become -1 to 1 whatever the default table gave; slot 0 (In) and slot 5
        // (Clamped) are left alone.
        for (size_t slot = 1; slot <= 4 && slot < node->Inputs.size(); ++slot)
            node->Inputs[slot]->Value = GraphValue::Value(Ranges[slot - 1]);
    }
    return node;
}

} // namespace Tovin::SoundGraph
