/*
 * Makes design-time pins by copying a graph kind's default pin, and looks up default values and
 * type overrides in the registries' tables. The table builders shorten registry literals to node
 * and member keys with MakePinKey, while the lookups join the two names they are given as they
 * stand. A lookup therefore has to use the stripped pin name, "Bone" and not "in_Bone". The three
 * graph kinds share the helpers in the unnamed namespace and differ in the tables they pass.
 */
#include "Tovin/NodeGraph/PinFactory.h"

#include "Tovin/Core/StringUtils.h"
#include "Tovin/NodeGraph/PinTables.h"
#include "Tovin/NodeGraph/Registry/AnimationGraphRegistry.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"
#include "Tovin/NodeGraph/Registry/SoundGraphRegistry.h"

namespace Tovin {

std::string Nodes::MakePinKey(std::string_view text, bool strip)
{
    std::vector<std::string> pieces = Utils::SplitString(text, ":");
    // An empty last piece would otherwise be taken as the member, and the real member as the node.
    if (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();
    // Only the last two pieces count, so the graph kind in front never reaches the key. A single
    // piece has no node: "Bone" gives "::Bone".
    const std::string node = pieces.size() >= 2 ? pieces[pieces.size() - 2] : std::string();
    std::string member = pieces.empty() ? std::string() : pieces.back();
    return node + "::" + (strip ? StripPinMember(std::move(member)) : member);
}

std::string Nodes::StripPinMember(std::string member)
{
    // At most one prefix goes: "in_out_X" becomes "out_X".
    if (member.starts_with("in_"))
        member.erase(0, 3);
    else if (member.starts_with("out_"))
        member.erase(0, 4);
    // Tested after the prefix is gone, which matters for short names: "in_Raw" ends as "Raw",
    // while cutting the suffix first would leave "in".
    if (member.ends_with("_Raw"))
        member.erase(member.size() - 4);
    return member;
}

Nodes::PinDefaultTable Nodes::MakePinDefaultTable(std::initializer_list<std::pair<std::string_view, GraphValue::Value>> entries)
{
    PinDefaultTable table;
    // Stripping can make different literals equal: "in_X" and "out_X" of one node share a key, and
    // the earlier entry wins.
    for (const auto& [literal, value] : entries)
        table.try_emplace(MakePinKey(literal, true), value);
    return table;
}

Nodes::PinTypeOverrideTable Nodes::MakePinTypeOverrideTable(std::initializer_list<std::pair<std::string_view, int>> entries)
{
    PinTypeOverrideTable table;
    for (const auto& [literal, type] : entries)
        table.try_emplace(MakePinKey(literal, true), type);
    return table;
}

namespace {
    template <typename TTable>
    Pin* CopyDefaultPin(const TTable& table, int pinType, std::string_view name)
    {
        // The limit is the table's own size, so index 9 is a valid animation or motion pin type
        // but gives null for sound, which has 8.
        if (pinType < 0 || size_t(pinType) >= table.size())
            return nullptr;
        Pin* pin = table.Copy(size_t(pinType));
        pin->Name = name;
        return pin;
    }

    // Must build the same "node::pin" form as MakePinKey, but strips nothing.
    std::string Key(std::string_view nodeName, std::string_view pinName)
    {
        std::string key(nodeName);
        key += "::";
        key += pinName;
        return key;
    }

    std::optional<GraphValue::Value> FindDefault(const Nodes::PinDefaultTable& table, std::string_view node, std::string_view pin)
    {
        auto it = table.find(Key(node, pin));
        // The caller gets a copy of the value, so the shared table is not exposed to changes.
        return it != table.end() ? std::optional<GraphValue::Value>(it->second) : std::nullopt;
    }

    std::optional<int> FindOverride(const Nodes::PinTypeOverrideTable& table, std::string_view node, std::string_view pin)
    {
        auto it = table.find(Key(node, pin));
        return it != table.end() ? std::optional<int>(it->second) : std::nullopt;
    }
}

Pin* AnimationGraph::CreatePinOfType(int pinType, std::string_view name) { return CopyDefaultPin(DefaultPins, pinType, name); }
Pin* MotionGraph::CreatePinOfType(int pinType, std::string_view name) { return CopyDefaultPin(DefaultPins, pinType, name); }
Pin* SoundGraph::CreatePinOfType(int pinType, std::string_view name) { return CopyDefaultPin(DefaultPins, pinType, name); }

std::optional<GraphValue::Value> AnimationGraph::FindPinDefaultValue(std::string_view nodeName, std::string_view pinName)
{
    return FindDefault(PinDefaultValueTable(), nodeName, pinName);
}

std::optional<int> AnimationGraph::FindPinTypeOverride(std::string_view nodeName, std::string_view pinName)
{
    return FindOverride(PinTypeOverrideTable(), nodeName, pinName);
}

std::optional<GraphValue::Value> MotionGraph::FindPinDefaultValue(std::string_view nodeName, std::string_view pinName)
{
    return FindDefault(PinDefaultValues(), nodeName, pinName);
}

std::optional<int> MotionGraph::FindPinTypeOverride(std::string_view nodeName, std::string_view pinName)
{
    return FindOverride(PinTypeOverrides(), nodeName, pinName);
}

std::optional<GraphValue::Value> SoundGraph::FindPinDefaultValue(std::string_view nodeName, std::string_view pinName)
{
    return FindDefault(PinDefaultValues(), nodeName, pinName);
}

std::optional<SoundGraph::SGTypes::ESGPinType> SoundGraph::FindPinTypeOverride(std::string_view nodeName, std::string_view pinName)
{
    const std::optional<int> type = FindOverride(PinTypeOverrides(), nodeName, pinName);
    // The override tables hold plain ints for all kinds; the cast happens only when an entry was
    // found.
    return type ? std::optional<SGTypes::ESGPinType>(SGTypes::ESGPinType(*type)) : std::nullopt;
}

} // namespace Tovin
