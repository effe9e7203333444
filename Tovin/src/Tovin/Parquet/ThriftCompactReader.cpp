/*
 * Parses Thrift compact data by moving one position through a byte range. The reads end in
 * ReadByte or a check against the bytes left, and the first failure is kept in m_Failed, so
 * callers can read on and test once. Structs, lists and maps open a level with Enter, which bounds
 * the recursion of Skip.
 */
#include "Tovin/Parquet/ThriftCompactReader.h"

#include <utility>

namespace Tovin::Parquet {

// Level 64 is still accepted, level 65 fails. It also returns false when the reader had failed
// before.
bool ThriftCompactReader::Enter()
{
    ++m_Depth;
    if (m_Depth > kMaxNesting)
        Fail("nesting deeper than " + std::to_string(kMaxNesting));
    return !m_Failed;
}

void ThriftCompactReader::Fail(std::string message)
{
    // Keeps the first message, since later failures only follow from it.
    if (m_Failed)
        return;
    m_Failed = true;
    m_Error = std::move(message);
}

uint8_t ThriftCompactReader::ReadByte()
{
    if (m_Failed)
        return 0;
    if (m_Position >= m_Size) {
        Fail("runs past its end");
        return 0;
    }
    return m_Data[m_Position++];
}

uint64_t ThriftCompactReader::ReadVarInt()
{
    uint64_t value = 0;
    for (int shift = 0; shift < 70; shift += 7) {
        const uint8_t byte = ReadByte();
        if (m_Failed)
            return 0;
        // The tenth byte has room for bit 63 alone, so a value above 1 would overflow or continue
        // the varint.
        if (shift == 63 && byte > 1) {
            Fail("holds a varint longer than 64 bits");
            return 0;
        }
        value |= static_cast<uint64_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0)
            return value;
    }
    Fail("holds a varint longer than 64 bits");
    return 0;
}

int64_t ThriftCompactReader::ReadZigZag()
{
    const uint64_t value = ReadVarInt();
    // The low bit holds the sign: 4 gives 2, and 3 gives 1 ^ -1 = -2.
    return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

std::string_view ThriftCompactReader::ReadBinary()
{
    const uint64_t length = ReadVarInt();
    if (m_Failed)
        return {};
    // Comparing with the bytes left, rather than adding to the position, keeps a huge length from
    // wrapping.
    if (length > m_Size - m_Position) {
        Fail("binary of " + std::to_string(length) + " bytes runs past its end");
        return {};
    }
    // The view points into the reader's range and is valid only as long as those bytes are.
    std::string_view text(reinterpret_cast<const char*>(m_Data + m_Position), static_cast<size_t>(length));
    m_Position += static_cast<size_t>(length);
    return text;
}

bool ThriftCompactReader::ReadListHeader(uint8_t& elementType, uint32_t& count)
{
    const uint8_t header = ReadByte();
    elementType = header & 0x0f;
    uint64_t size = header >> 4;
    // The high four bits hold sizes up to 14, and 15 says that a varint follows. Header 0x35 is
    // three elements of type 5.
    if (size == 15)
        size = ReadVarInt();
    if (m_Failed)
        return false;
    if (size > m_Size - m_Position) {
        Fail("list of " + std::to_string(size) + " elements runs past its end");
        return false;
    }
    count = static_cast<uint32_t>(size);
    return true;
}

void ThriftCompactReader::Skip(uint8_t type)
{
    switch (static_cast<ThriftType>(type)) {
    case ThriftType::BoolTrue:
    case ThriftType::BoolFalse:
        return; // a field's bool is in its type
    case ThriftType::Byte:
        ReadByte();
        return;
    case ThriftType::I16:
    case ThriftType::I32:
    case ThriftType::I64:
        ReadVarInt();
        return;
    case ThriftType::Double:
        for (int i = 0; i < 8; ++i)
            ReadByte();
        return;
    case ThriftType::Binary:
        ReadBinary();
        return;
    case ThriftType::List:
    case ThriftType::Set:
        // In a list a bool takes a byte of its own, unlike a field's bool, so it can't go through
        // Skip.
        ReadList([&](uint32_t, uint8_t element) {
            if (element == static_cast<uint8_t>(ThriftType::BoolTrue) || element == static_cast<uint8_t>(ThriftType::BoolFalse))
                ReadByte();
            else
                Skip(element);
        });
        return;
    case ThriftType::Map: {
        if (!Enter()) {
            Leave();
            return;
        }
        const uint64_t size = ReadVarInt();
        // Counts a byte each for key and value: with 10 bytes left, at most 5 entries pass.
        if (!m_Failed && size > (m_Size - m_Position) / 2)
            Fail("map of " + std::to_string(size) + " entries runs past its end");
        // An empty map ends after its size and has no type byte.
        const uint8_t types = size > 0 ? ReadByte() : 0;
        for (uint64_t i = 0; i < size && !m_Failed; ++i) {
            Skip(types >> 4);
            Skip(types & 0x0f);
        }
        Leave();
        return;
    }
    case ThriftType::Struct:
        ReadStruct([&](int16_t, uint8_t field) { Skip(field); });
        return;
    }
    // Type numbers without a case, such as 0 or 13, leave the switch and fail the reader.
    Fail("holds an unknown type " + std::to_string(type));
}

} // namespace Tovin::Parquet
