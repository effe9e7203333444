#pragma once

// Plain blocks as one row per key: the key, the member, the reader's default and how the key is read.
// The writer emits every row in row order. Include from .cpp files only: it brings in yaml-cpp.
#include <tuple>

#include <yaml-cpp/yaml.h>

#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin::ComponentKeys {

enum class KeyRead : uint8_t {
    Default,   // absent, null or of the wrong form: the row's default
    Required,  // absent or of the wrong form: the conversion error
    IfPresent, // absent: the member keeps its value; present, required in form
};

template <typename C, typename T>
struct KeyRow {
    const char* Key;
    T C::*Member;
    T Default{};
    KeyRead Read = KeyRead::Default;
};

template <typename C, typename T>
KeyRow(const char*, T C::*, T, KeyRead = KeyRead::Default) -> KeyRow<C, T>;

// The one-character byte form: bytes are never read as numbers.
template <typename T>
T ReadKeyValue(const YAML::Node& node, KeyRead read, const T& fallback)
{
    if constexpr (std::is_same_v<T, uint8_t>) {
        if (read != KeyRead::Default)
            return DecodeByte(node);
        try {
            return DecodeByte(node);
        } catch (const YAML::Exception&) {
            return fallback;
        }
    } else {
        return read == KeyRead::Default ? node.as<T>(fallback) : node.as<T>();
    }
}

// A component may be read through the rows of its base.
template <typename Component, typename C, typename T>
void ReadKey(YAML::Node block, Component& component, const KeyRow<C, T>& row)
{
    YAML::Node node = block[row.Key];
    if (row.Read == KeyRead::IfPresent && !node.IsDefined())
        return;
    component.*row.Member = ReadKeyValue<T>(node, row.Read, row.Default);
}

template <typename C, typename... Rows>
void ReadKeys(YAML::Node block, C& component, const std::tuple<Rows...>& rows)
{
    std::apply([&](const auto&... row) { (ReadKey(block, component, row), ...); }, rows);
}

template <typename C, typename... Rows>
void WriteKeys(YAML::Emitter& out, const C& component, const std::tuple<Rows...>& rows)
{
    std::apply([&](const auto&... row) { ((out << YAML::Key << row.Key << YAML::Value << component.*row.Member), ...); },
               rows);
}

} // namespace Tovin::ComponentKeys
