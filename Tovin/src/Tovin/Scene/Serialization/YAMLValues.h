#pragma once

// Value forms shared by every YAML document the engine reads and writes. Include from .cpp files only:
// it brings in yaml-cpp.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <yaml-cpp/yaml.h>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Scene/Components/AudioCommandID.h"
#include "Tovin/Core/TimeTypes.h"

namespace Tovin {

// A byte in its one-character file form (DecodeByte below): the stored type of byte keys in key tables.
struct ByteChar {
    uint8_t Value = 0;
    ByteChar() = default;
    ByteChar(uint8_t value) : Value(value) {}
    operator uint8_t() const { return Value; }
};

} // namespace Tovin

namespace YAML {

Emitter& operator<<(Emitter& out, const glm::vec2& value);
Emitter& operator<<(Emitter& out, const glm::vec3& value);
Emitter& operator<<(Emitter& out, const glm::vec4& value);
// 0 for a handle the active asset manager holds as memory-only.
Emitter& operator<<(Emitter& out, const Tovin::UUID& handle);
Emitter& operator<<(Emitter& out, const std::unordered_set<Tovin::AssetHandle>& handles);
Emitter& operator<<(Emitter& out, const Tovin::Audio::CommandID& id);
Emitter& operator<<(Emitter& out, Tovin::ByteChar value);

template <>
struct convert<glm::vec2> {
    static Node encode(const glm::vec2& value);
    static bool decode(const Node& node, glm::vec2& value);
};

template <>
struct convert<glm::vec3> {
    static Node encode(const glm::vec3& value);
    static bool decode(const Node& node, glm::vec3& value);
};

template <>
struct convert<glm::vec4> {
    static Node encode(const glm::vec4& value);
    static bool decode(const Node& node, glm::vec4& value);
};

// Read only; the order in the file is w, x, y, z.
template <>
struct convert<glm::quat> {
    static bool decode(const Node& node, glm::quat& value);
};

template <>
struct convert<Tovin::UUID> {
    static Node encode(const Tovin::UUID& value);
    static bool decode(const Node& node, Tovin::UUID& value);
};

template <>
struct convert<std::unordered_set<Tovin::AssetHandle>> {
    static bool decode(const Node& node, std::unordered_set<Tovin::AssetHandle>& value);
};

template <>
struct convert<Tovin::Audio::CommandID> {
    static Node encode(const Tovin::Audio::CommandID& value);
    static bool decode(const Node& node, Tovin::Audio::CommandID& value);
};

template <>
struct convert<Tovin::ByteChar> {
    static bool decode(const Node& node, Tovin::ByteChar& value);
};

} // namespace YAML

namespace Tovin {

// The one-character byte form. Besides what the emitter writes, takes "-" as 45 and a single code point
// U+0080..U+00FF as that byte, so every byte value reads back. Raises the library's conversion error.
uint8_t DecodeByte(const YAML::Node& node);

// Plain u64 sequences (sets of hashes): a block sequence, or [] when empty; reading clears the set.
void EmitU64Set(YAML::Emitter& out, const std::unordered_set<uint64_t>& values);
void DecodeU64Set(const YAML::Node& node, std::unordered_set<uint64_t>& values);

// An enumeration written by name: an integer is taken as the value without a range check, else the name
// is looked up in the table (exact); an absent node or an unknown name keeps the current value.
int32_t DeserializeEnumValue(const YAML::Node& node, int32_t current, const char* const* names, size_t count);

const char* SceneTimeModeToString(SceneTimeMode mode);

template <typename T>
T DeserializeEnum(const YAML::Node& node, T current);

template <>
SceneTimeMode DeserializeEnum<SceneTimeMode>(const YAML::Node& node, SceneTimeMode current);

} // namespace Tovin
