/*
 * Converts single values between memory and YAML: vectors, quaternions, handles, sets of numbers,
 * bytes and enumerations. Emitter operators serve writing, while the convert specializations serve
 * yaml-cpp's as calls, where returning false makes the call raise or use the caller's fallback.
 * The free functions at the end throw by themselves or fall back to a current value.
 */
#include "Tovin/Scene/Serialization/YAMLValues.h"

#include <algorithm>
#include <vector>

#include <cstring>

#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Project/Project.h"

namespace YAML {

namespace {

// Flow style keeps a vector on one line: a vec3 of 1, 2, 3 comes out as [1, 2, 3].
template <typename Vec>
Emitter& EmitVector(Emitter& out, const Vec& value)
{
    out << Flow << BeginSeq;
    for (int i = 0; i < Vec::length(); i++)
        out << value[i];
    return out << EndSeq;
}

template <typename Vec>
Node EncodeVector(const Vec& value)
{
    Node node;
    for (int i = 0; i < Vec::length(); i++)
        node.push_back(value[i]);
    node.SetStyle(EmitterStyle::Flow);
    return node;
}

// Items are read without a fallback: a bad item raises even when the caller gave one for the whole value.
template <typename Vec>
bool DecodeVector(const Node& node, Vec& value)
{
    // The length must match exactly, so a sequence of three does not read as a vec4 with a default
    // last component.
    if (!node.IsSequence() || node.size() != size_t(Vec::length()))
        return false;
    for (int i = 0; i < Vec::length(); i++)
        value[i] = node[i].as<float>();
    return true;
}

} // namespace

Emitter& operator<<(Emitter& out, const glm::vec2& value) { return EmitVector(out, value); }
Emitter& operator<<(Emitter& out, const glm::vec3& value) { return EmitVector(out, value); }
Emitter& operator<<(Emitter& out, const glm::vec4& value) { return EmitVector(out, value); }

// A handle that the asset manager reports as a memory asset is written as 0. Without an asset
// manager the check is skipped and the handle is written as it stands.
Emitter& operator<<(Emitter& out, const Tovin::UUID& handle)
{
    Tovin::Ref<Tovin::AssetManagerBase> manager = Tovin::Project::GetAssetManager();
    const bool memoryOnly = handle != 0 && manager && manager->IsMemoryAsset(handle);
    uint64_t value = memoryOnly ? 0 : uint64_t(handle);
    return out << value;
}

Emitter& operator<<(Emitter& out, const std::unordered_set<Tovin::AssetHandle>& handles)
{
    if (handles.empty())
        return out << Flow << BeginSeq << EndSeq;
    // Ascending, so a read and a save give the same text whatever the set's order.
    std::vector<uint64_t> sorted(handles.begin(), handles.end());
    std::sort(sorted.begin(), sorted.end());
    out << BeginSeq;
    for (uint64_t handle : sorted)
        out << handle;
    return out << EndSeq;
}

// Goes through the node conversion below, so the text is the plain number in ID.
Emitter& operator<<(Emitter& out, const Tovin::Audio::CommandID& id) { return out << Node(id); }

Node convert<glm::vec2>::encode(const glm::vec2& value) { return EncodeVector(value); }
bool convert<glm::vec2>::decode(const Node& node, glm::vec2& value) { return DecodeVector(node, value); }
Node convert<glm::vec3>::encode(const glm::vec3& value) { return EncodeVector(value); }
bool convert<glm::vec3>::decode(const Node& node, glm::vec3& value) { return DecodeVector(node, value); }
Node convert<glm::vec4>::encode(const glm::vec4& value) { return EncodeVector(value); }
bool convert<glm::vec4>::decode(const Node& node, glm::vec4& value) { return DecodeVector(node, value); }

// The sequence runs w, x, y, z, so [1, 0, 0, 0] is the identity rotation. Reading it in vec4 order
// would mix up the components.
bool convert<glm::quat>::decode(const Node& node, glm::quat& value)
{
    if (!node.IsSequence() || node.size() != 4)
        return false;
    value.w = node[0].as<float>();
    value.x = node[1].as<float>();
    value.y = node[2].as<float>();
    value.z = node[3].as<float>();
    return true;
}

// Unlike the emitter operator, this does not ask the asset manager and keeps the number of a
// memory asset.
Node convert<Tovin::UUID>::encode(const Tovin::UUID& value) { return Node(uint64_t(value)); }

bool convert<Tovin::UUID>::decode(const Node& node, Tovin::UUID& value)
{
    if (!node.IsScalar())
        return false;
    // A scalar that is not an unsigned number raises here, even when the caller supplied a
    // fallback.
    value = node.as<uint64_t>();
    return true;
}

bool convert<std::unordered_set<Tovin::AssetHandle>>::decode(const Node& node,
                                                             std::unordered_set<Tovin::AssetHandle>& value)
{
    if (!node.IsSequence())
        return false;
    value.clear();
    for (const Node& item : node)
        value.insert(item.as<uint64_t>());
    return true;
}

Node convert<Tovin::Audio::CommandID>::encode(const Tovin::Audio::CommandID& value) { return Node(value.ID); }

bool convert<Tovin::Audio::CommandID>::decode(const Node& node, Tovin::Audio::CommandID& value)
{
    // Decoded into a local first, so a failed conversion leaves the caller's ID alone.
    uint32_t id = 0;
    if (!convert<uint32_t>::decode(node, id))
        return false;
    value.ID = id;
    return true;
}

} // namespace YAML

namespace Tovin {

namespace {

bool OnlySpaceFrom(const std::string& text, size_t position)
{
    for (size_t i = position; i < text.size(); i++) {
        // The cast matters: isspace is undefined for negative values, which a plain char can hold
        // for bytes from 0x80 up.
        if (!std::isspace(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

// Reads one character, not a number: "A" gives 65 and "7" gives 55. Trailing white space is
// allowed, a second character is not, and the value is written only on success.
bool TryDecodeByte(const YAML::Node& node, uint8_t& value)
{
    if (!node.IsScalar())
        return false;
    const std::string& text = node.Scalar();
    if (text.empty())
        return false;
    auto lead = static_cast<unsigned char>(text[0]);
    // U+0080..U+00FF arrive as the two UTF-8 bytes C2 or C3 and a continuation byte.
    if ((lead == 0xC2 || lead == 0xC3) && text.size() >= 2) {
        auto next = static_cast<unsigned char>(text[1]);
        if ((next & 0xC0) != 0x80 || !OnlySpaceFrom(text, 2))
            return false;
        // The lead byte supplies the top two bits and the continuation byte the low six. For C3 A9
        // that is 3 * 64 + 41 = 233, or E9.
        value = uint8_t(((lead & 0x03) << 6) | (next & 0x3F));
        return true;
    }
    if (lead >= 0x80 || !OnlySpaceFrom(text, 1))
        return false;
    value = lead;
    return true;
}

} // namespace

uint8_t DecodeByte(const YAML::Node& node)
{
    // Tested first so that a missing key raises a different error from a value that is present but
    // is not a single character.
    if (!node.IsDefined())
        throw YAML::InvalidNode("");
    uint8_t value = 0;
    if (!TryDecodeByte(node, value))
        throw YAML::TypedBadConversion<unsigned char>(node.Mark());
    return value;
}

void EmitU64Set(YAML::Emitter& out, const std::unordered_set<uint64_t>& values)
{
    if (values.empty()) {
        out << YAML::Flow << YAML::BeginSeq << YAML::EndSeq;
        return;
    }
    std::vector<uint64_t> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end()); // ascending: the text does not depend on the set's order
    out << YAML::BeginSeq;
    for (uint64_t value : sorted)
        out << value;
    out << YAML::EndSeq;
}

void DecodeU64Set(const YAML::Node& node, std::unordered_set<uint64_t>& values)
{
    if (!node.IsSequence())
        throw YAML::TypedBadConversion<std::unordered_set<uint64_t>>(node.Mark());
    // Cleared only after the type check, so a node of the wrong kind leaves the set intact; a bad
    // item later on leaves it partly filled.
    values.clear();
    for (const YAML::Node& item : node)
        values.insert(item.as<uint64_t>());
}

// Tries a number first and takes it as it stands, then an exact name. With the time mode names
// below, "2" gives 2, "FixedStepPerFrame" gives 3 and an unknown name gives the current value. A
// sequence or map raises at the string conversion.
int32_t DeserializeEnumValue(const YAML::Node& node, int32_t current, const char* const* names, size_t count)
{
    if (!node.IsDefined())
        return current;
    int32_t number = 0;
    if (YAML::convert<int32_t>::decode(node, number))
        return number;
    const std::string text = node.as<std::string>();
    for (size_t i = 0; i < count; i++) {
        if (text == names[i])
            return int32_t(i);
    }
    return current;
}

namespace {
// Positions are the enumerator values in both directions, so the order here must follow
// SceneTimeMode.
const char* const s_SceneTimeModeNames[] = {"RealtimeNonDeterministic", "LowPerformanceDeterministic",
                                            "HighPerformanceDeterministic", "FixedStepPerFrame"};
}

const char* SceneTimeModeToString(SceneTimeMode mode)
{
    // A negative mode becomes a huge index and fails the bound check like one that is too large.
    auto index = size_t(int32_t(mode));
    return index < std::size(s_SceneTimeModeNames) ? s_SceneTimeModeNames[index] : "";
}

template <>
SceneTimeMode DeserializeEnum<SceneTimeMode>(const YAML::Node& node, SceneTimeMode current)
{
    return SceneTimeMode(DeserializeEnumValue(node, int32_t(current), s_SceneTimeModeNames,
                                              std::size(s_SceneTimeModeNames)));
}

} // namespace Tovin

namespace YAML {

// Written as a character, the form TryDecodeByte expects: 65 comes out as A, not as 65.
Emitter& operator<<(Emitter& out, Tovin::ByteChar value) { return out << static_cast<unsigned char>(value.Value); }

bool convert<Tovin::ByteChar>::decode(const Node& node, Tovin::ByteChar& value)
{
    return Tovin::TryDecodeByte(node, value.Value);
}

} // namespace YAML
