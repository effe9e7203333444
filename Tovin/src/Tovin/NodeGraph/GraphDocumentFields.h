#pragma once

// How graph documents read a field. Include from .cpp files only: it brings in yaml-cpp.
#include <exception>
#include <string>
#include <type_traits>

#include <yaml-cpp/yaml.h>

#include "Tovin/Asset/GraphValueYAML.h"
#include "Tovin/Core/Log.h"
#include "Tovin/NodeGraph/PropertySet.h"

namespace Tovin::GraphDocumentFields {

// The document's root; false, after the parser's text as a critical message on the console log, when the
// text does not parse.
inline bool Parse(const std::string& text, YAML::Node& root)
{
    try {
        root = YAML::Load(text);
        return true;
    } catch (const YAML::Exception& e) {
        TV_CONSOLE_LOG_FATAL("{}", e.what());
        return false;
    }
}

// The entry under `key` of a map; undefined for anything that is not a map.
inline YAML::Node Child(const YAML::Node& map, const char* key)
{
    return map.IsMap() ? map[key] : YAML::Node(YAML::NodeType::Undefined);
}

// The field converted to T; a container that is not a map or a missing key gives the fallback silently, a
// value that does not convert gives it after the conversion's text as an error on the console log.
template <typename T>
T Read(const YAML::Node& map, const char* key, T fallback)
{
    const YAML::Node value = Child(map, key);
    if (!value.IsDefined())
        return fallback;
    try {
        // The library reads a null as the text "null"; a text field must be a scalar.
        if constexpr (std::is_same_v<T, std::string>) {
            if (!value.IsScalar())
                throw YAML::TypedBadConversion<std::string>(value.Mark());
        }
        return value.as<T>();
    } catch (const std::exception& e) {
        TV_CONSOLE_LOG_ERROR("{}", e.what());
        return fallback;
    }
}

// A property set stored as its graph value; anything that is not one reads as an empty set.
inline PropertySet ReadPropertySet(const YAML::Node& map, const char* key)
{
    return PropertySet::FromValue(Read<GraphValue::Value>(map, key, {}).GetView());
}

inline void WritePropertySet(YAML::Emitter& out, const char* key, const PropertySet& set)
{
    out << YAML::Key << key << YAML::Value << YAML::convert<GraphValue::Value>::encode(set.ToValue());
}

// Opens a sequence value; an empty one is written as [].
inline void BeginList(YAML::Emitter& out, const char* key, bool empty)
{
    out << YAML::Key << key << YAML::Value;
    if (empty)
        out << YAML::Flow;
    out << YAML::BeginSeq;
}

} // namespace Tovin::GraphDocumentFields
