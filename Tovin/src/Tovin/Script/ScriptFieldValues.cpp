/*
 * Converts script field values between FieldStorage and YAML. The field's type is known only at
 * run time, so both public functions pass a generic lambda to WithValueType, which calls it with
 * the matching C++ type, and that type then picks the storage accessor and the emit or decode
 * helper. Each function handles a scalar first and returns, then treats an array element by
 * element. Reads and writes go through FieldStorage, so a field bound to a live object is
 * converted from and to that object.
 */
#include "Tovin/Script/ScriptFieldValues.h"

#include <stdexcept>

#include "Tovin/Scene/Serialization/YAMLValues.h"

namespace Tovin {

namespace {

// Calls fn(T{}) with the value type of the field type; references are u64.
template <typename Fn>
void WithValueType(DataType type, Fn&& fn)
{
    // There is no default case: a value outside the enumeration never calls fn, so writing emits
    // nothing and reading leaves the storage as it was.
    switch (type) {
    case DataType::SByte: fn(int8_t{}); break;
    case DataType::Byte: fn(uint8_t{}); break;
    case DataType::Short: fn(int16_t{}); break;
    case DataType::UShort: fn(uint16_t{}); break;
    case DataType::Int: fn(int32_t{}); break;
    case DataType::UInt: fn(uint32_t{}); break;
    case DataType::Long: fn(int64_t{}); break;
    case DataType::ULong: fn(uint64_t{}); break;
    case DataType::Float: fn(float{}); break;
    case DataType::Double: fn(double{}); break;
    case DataType::Vector2: fn(glm::vec2{}); break;
    case DataType::Vector3: fn(glm::vec3{}); break;
    case DataType::Vector4: fn(glm::vec4{}); break;
    case DataType::Bool: fn(bool{}); break;
    case DataType::String: fn(std::string{}); break;
    case DataType::Entity:
    case DataType::Prefab:
    case DataType::Mesh:
    case DataType::StaticMesh:
    case DataType::Material:
    case DataType::Texture2D:
    case DataType::Scene: fn(uint64_t{}); break;
    }
}

template <typename T>
void EmitValue(YAML::Emitter& out, const T& value)
{
    // Widened to int32_t so that -5 is written as the number -5 and not as a character.
    if constexpr (std::is_same_v<T, int8_t>)
        out << int32_t(value);
    else
        out << value; // a byte goes through the emitter's one-character form
}

template <typename T>
T DecodeValue(YAML::Node node)
{
    // Counterpart of the one-character form EmitValue uses for a byte; the other types go through
    // the library's own conversion.
    if constexpr (std::is_same_v<T, uint8_t>)
        return DecodeByte(node);
    else
        return node.as<T>();
}

} // namespace

void SerializeFieldValue(YAML::Emitter& out, const FieldStorage& storage, DataType type)
{
    // The lambda's unnamed argument serves only to deduce T.
    WithValueType(type, [&]<typename T>(T) {
        if (!storage.IsArray()) {
            EmitValue(out, storage.GetValue<T>());
            return;
        }
        if constexpr (std::is_same_v<T, std::string>) {
            throw std::runtime_error("String array fields not currently supported");
        } else {
            const uint64_t length = storage.GetLength();
            if (length == 0) {
                out << YAML::Flow << YAML::BeginSeq << YAML::EndSeq;
                return;
            }
            out << YAML::BeginSeq;
            // The length is taken once, while GetValue checks each index against the length at
            // that moment.
            for (uint32_t i = 0; i < length; i++)
                EmitValue(out, storage.GetValue<T>(i));
            out << YAML::EndSeq;
        }
    });
}

void DeserializeFieldValue(YAML::Node node, FieldStorage& storage, DataType type)
{
    WithValueType(type, [&]<typename T>(T) {
        if (!storage.IsArray()) {
            // Decoding comes first, so a conversion error leaves the old value in place.
            storage.SetValue<T>(DecodeValue<T>(node));
            return;
        }
        if constexpr (std::is_same_v<T, std::string>) {
            throw std::runtime_error("String array fields not currently supported");
        } else {
            // Checked before Resize, so a node of the wrong form changes nothing.
            if (!node.IsSequence())
                throw YAML::TypedBadConversion<std::vector<T>>(node.Mark());
            // Sizing comes before the writes, which go to index times element size: in a Bool
            // array, at 4 bytes each, element 3 lands at byte 12. An empty sequence still resizes
            // to zero. If an element fails to decode, those before it are already written.
            storage.Resize(uint32_t(node.size()));
            for (uint32_t i = 0; i < node.size(); i++)
                storage.SetValue<T>(i, DecodeValue<T>(node[i]));
        }
    });
}

} // namespace Tovin
