#pragma once

#include <yaml-cpp/yaml.h>

#include "Tovin/GraphValue/Value.h"

namespace Tovin::GraphValueYAML {

// {ClassName, Value} for an asset-handle object ("AudioAsset", "UUID", "AnimationAsset", "MotionAsset")
// whose only member is the int64 "Value"; {ClassName, Members} for every other object.
YAML::Node EncodeObject(const GraphValue::ValueView& object);
// Either form; false for a missing "ClassName", a missing "Members" or a member that does not decode.
bool DecodeObject(const YAML::Node& node, GraphValue::Value& object);
// One {Type, Value} node per element; a vector or an array.
YAML::Node EncodeArray(const GraphValue::ValueView& array);

// Types nested deeper than this do not decode.
inline constexpr int MaxDecodeDepth = 64;

} // namespace Tovin::GraphValueYAML

namespace YAML {

// {Type, Value}: flow style for the scalar kinds, block style for "Object" and "Array". Decoding gives false
// for a node without both keys or with an unknown "Type"; a "Value" that does not convert throws the YAML
// library's conversion error.
template <>
struct convert<Tovin::GraphValue::Value> {
    static Node encode(const Tovin::GraphValue::Value& value);
    static bool decode(const Node& node, Tovin::GraphValue::Value& value);
};

} // namespace YAML
