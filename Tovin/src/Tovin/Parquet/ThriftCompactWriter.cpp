/*
 * Writes Thrift compact data straight into the caller's vector. Field ids are stored as
 * differences, so m_LastIds keeps the last id of each open struct: BeginStruct pushes 0,
 * FieldHeader updates the top and EndStruct pops it, which lets the outer struct go on from its
 * own last id.
 */
#include "Tovin/Parquet/ThriftCompactWriter.h"

#include "Tovin/Core/Verify.h"

namespace Tovin::Parquet {

void ThriftCompactWriter::EndStruct()
{
    TV_CORE_VERIFY(!m_LastIds.empty());
    m_Out.push_back(0);
    m_LastIds.pop_back();
}

void ThriftCompactWriter::VarInt(uint64_t value)
{
    while (value >= 0x80) {
        m_Out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    m_Out.push_back(static_cast<uint8_t>(value));
}

void ThriftCompactWriter::FieldHeader(int16_t id, ThriftType type)
{
    TV_CORE_VERIFY(!m_LastIds.empty());
    int16_t& last = m_LastIds.back();
    int32_t delta = id - last;
    // A step of 1 to 15 shares a byte with the type: id 3 after 1 as I32 is 0x25. Id 20 after 1
    // writes 0x05, then zigzag 40.
    if (delta > 0 && delta <= 15) {
        m_Out.push_back(static_cast<uint8_t>((delta << 4) | static_cast<uint8_t>(type)));
    } else {
        m_Out.push_back(static_cast<uint8_t>(type));
        VarInt(ZigZag(id));
    }
    last = id;
}

void ThriftCompactWriter::FieldI16(int16_t id, int16_t value)
{
    FieldHeader(id, ThriftType::I16);
    VarInt(ZigZag(value));
}

void ThriftCompactWriter::FieldI32(int16_t id, int32_t value)
{
    FieldHeader(id, ThriftType::I32);
    VarInt(ZigZag(value));
}

void ThriftCompactWriter::FieldI64(int16_t id, int64_t value)
{
    FieldHeader(id, ThriftType::I64);
    VarInt(ZigZag(value));
}

void ThriftCompactWriter::FieldBool(int16_t id, bool value)
{
    // The type in the header carries the value, so no byte follows.
    FieldHeader(id, value ? ThriftType::BoolTrue : ThriftType::BoolFalse);
}

void ThriftCompactWriter::FieldBinary(int16_t id, std::string_view value)
{
    FieldHeader(id, ThriftType::Binary);
    ElementBinary(value);
}

void ThriftCompactWriter::ElementBinary(std::string_view value)
{
    VarInt(value.size());
    m_Out.insert(m_Out.end(), value.begin(), value.end());
}

void ThriftCompactWriter::BeginFieldStruct(int16_t id)
{
    // The header must come before BeginStruct, as it counts from the outer struct's last id.
    FieldHeader(id, ThriftType::Struct);
    BeginStruct();
}

void ThriftCompactWriter::BeginFieldList(int16_t id, ThriftType elementType, uint32_t size)
{
    FieldHeader(id, ThriftType::List);
    // Size 15 already takes the long form, because 15 in the high bits marks it: 20 I32 elements
    // give 0xF5 0x14.
    if (size < 15) {
        m_Out.push_back(static_cast<uint8_t>((size << 4) | static_cast<uint8_t>(elementType)));
    } else {
        m_Out.push_back(static_cast<uint8_t>(0xF0 | static_cast<uint8_t>(elementType)));
        VarInt(size);
    }
}

} // namespace Tovin::Parquet
