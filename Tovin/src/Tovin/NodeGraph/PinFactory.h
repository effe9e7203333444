#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Tovin/NodeGraph/Pin.h"

namespace Tovin::Nodes {

// The table key of a registry literal "<kind>::<node>::<member>": node + "::" + member. With strip the
// member loses a leading "in_" (else "out_") and then a trailing "_Raw": "AG::LimbIK::in_Bone" gives
// "LimbIK::Bone". The text must have at least two pieces between ':' characters.
std::string MakePinKey(std::string_view text, bool strip);
// A member name without a leading "in_" (else "out_") and then a trailing "_Raw".
std::string StripPinMember(std::string member);

} // namespace Tovin::Nodes

// A new pin of a pin type, owned by the caller: a copy of the kind's default pin of that type with `name`;
// IDs 0, Kind Input, Storage Value, the type's default value. Null for an index outside the kind's types.
namespace Tovin::AnimationGraph {
Pin* CreatePinOfType(int pinType, std::string_view name);
// The registry's default for a pin, looked up by node name + "::" + pin name; none when absent.
std::optional<GraphValue::Value> FindPinDefaultValue(std::string_view nodeName, std::string_view pinName);
std::optional<int> FindPinTypeOverride(std::string_view nodeName, std::string_view pinName);
} // namespace Tovin::AnimationGraph

namespace Tovin::MotionGraph {
Pin* CreatePinOfType(int pinType, std::string_view name);
std::optional<GraphValue::Value> FindPinDefaultValue(std::string_view nodeName, std::string_view pinName);
std::optional<int> FindPinTypeOverride(std::string_view nodeName, std::string_view pinName);
} // namespace Tovin::MotionGraph

namespace Tovin::SoundGraph {
Pin* CreatePinOfType(int pinType, std::string_view name);
std::optional<GraphValue::Value> FindPinDefaultValue(std::string_view nodeName, std::string_view pinName);
std::optional<SGTypes::ESGPinType> FindPinTypeOverride(std::string_view nodeName, std::string_view pinName);
} // namespace Tovin::SoundGraph
