/*
 * Describes script field types by name and byte size, and keeps a field's value as raw bytes in
 * Value. Array lengths are derived from the byte count and the element size, while text is stored
 * with a closing zero byte.
 */
#include "Tovin/Script/FieldStorage.h"

#include <algorithm>
#include <iterator>

namespace Tovin {

namespace {
struct DataTypeInfo {
    const char* Name;
    uint32_t Size;
};

// Indexed by the numeric value of DataType, so the order must follow the enum.
constexpr DataTypeInfo s_DataTypes[] = {
    {"SByte", 1},   {"Byte", 1},    {"Short", 2},   {"UShort", 2},     {"Int", 4},      {"UInt", 4},
    {"Long", 8},    {"ULong", 8},   {"Float", 4},   {"Double", 8},     {"Vector2", 8},  {"Vector3", 12},
    {"Vector4", 16}, {"Bool", 4},   {"String", 16}, {"Entity", 8},     {"Prefab", 8},   {"Mesh", 8},
    {"StaticMesh", 8}, {"Material", 8}, {"Texture2D", 8}, {"Scene", 8},
};

const DataTypeInfo* FindInfo(DataType type)
{
    // A negative type becomes a huge size_t, so the single bound check below rejects it too.
    auto index = size_t(int32_t(type));
    return index < std::size(s_DataTypes) ? &s_DataTypes[index] : nullptr;
}
} // namespace

const char* DataTypeToString(DataType type)
{
    const DataTypeInfo* info = FindInfo(type);
    return info ? info->Name : "";
}

uint32_t GetDataTypeSize(DataType type)
{
    const DataTypeInfo* info = FindInfo(type);
    return info ? info->Size : 0;
}

uint64_t FieldStorage::GetLength() const
{
    if (Array)
        return Value.Size / GetDataTypeSize(Type);
    TV_CORE_VERIFY(Type == DataType::String, "Invalid field type for `GetLength()`");
    return Value.Size;
}

void FieldStorage::Resize(uint32_t length)
{
    // Widened before multiplying, so a large length cannot wrap at 32 bits.
    uint64_t size = uint64_t(length) * GetDataTypeSize(Type);
    Buffer resized;
    resized.Allocate(size);
    // Growing a Float array from 2 to 3 copies 8 bytes and leaves the last 4 zero; shrinking cuts
    // the tail.
    resized.ZeroInitialize();
    if (Value.Data)
        std::memcpy(resized.Data, Value.Data, std::min(size, Value.Size));
    Value.Release();
    Value = resized;
}

template <>
std::string FieldStorage::GetValue<std::string>() const
{
    if (!Value.Data || Value.Size == 0)
        return {};
    // Drops the terminator that SetValue appends: "abc" is held as 4 bytes and read back as 3.
    return std::string(reinterpret_cast<const char*>(Value.Data), Value.Size - 1);
}

template <>
void FieldStorage::SetValue<std::string>(const std::string& value)
{
    Value.Release();
    Value.Allocate(value.size() + 1);
    std::memcpy(Value.Data, value.data(), value.size());
    Value.Data[value.size()] = 0;
}

} // namespace Tovin
