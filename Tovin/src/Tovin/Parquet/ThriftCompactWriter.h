#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Tovin::Parquet {

// Compact protocol element types.
enum class ThriftType : uint8_t {
    BoolTrue = 1,
    BoolFalse = 2,
    Byte = 3,
    I16 = 4,
    I32 = 5,
    I64 = 6,
    Double = 7,
    Binary = 8,
    List = 9,
    Set = 10,
    Map = 11,
    Struct = 12,
};

// Appends structures in the Thrift compact protocol to a byte vector. Fields of a struct must be written in
// ascending id order; every Begin has its End.
class ThriftCompactWriter {
public:
    explicit ThriftCompactWriter(std::vector<uint8_t>& out) : m_Out(out) {}

    void BeginStruct() { m_LastIds.push_back(0); }
    void EndStruct(); // writes the stop byte

    void FieldI16(int16_t id, int16_t value);
    void FieldI32(int16_t id, int32_t value);
    void FieldI64(int16_t id, int64_t value);
    void FieldBool(int16_t id, bool value);
    void FieldBinary(int16_t id, std::string_view value);
    void BeginFieldStruct(int16_t id); // followed by the struct's fields and EndStruct
    void BeginFieldList(int16_t id, ThriftType elementType, uint32_t size);

    // List elements, after BeginFieldList; struct elements use BeginStruct / EndStruct.
    void ElementI32(int32_t value) { VarInt(ZigZag(value)); }
    void ElementBinary(std::string_view value);

private:
    static uint64_t ZigZag(int64_t value) { return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63); }
    void VarInt(uint64_t value);
    void FieldHeader(int16_t id, ThriftType type);

    std::vector<uint8_t>& m_Out;
    std::vector<int16_t> m_LastIds;
};

} // namespace Tovin::Parquet
