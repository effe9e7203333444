#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Tovin/Parquet/ThriftCompactWriter.h"

namespace Tovin::Parquet {

// Reads structures in the Thrift compact protocol from a byte range, without allocating. Every read is
// checked against the range's end; the first fault (truncated bytes, a bad type, nesting deeper than
// kMaxNesting) fails the reader for good and later reads return zeros. Fields a caller does not know are
// skipped with Skip.
class ThriftCompactReader {
public:
    static constexpr int kMaxNesting = 64;

    ThriftCompactReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    // Calls onField(id, type) for each field of the struct at the position; the handler reads the value
    // with the Read calls or skips it. False once the reader has failed.
    template <typename OnField> bool ReadStruct(OnField&& onField)
    {
        if (!Enter())
            return false;
        int16_t last = 0;
        while (!m_Failed) {
            const uint8_t header = ReadByte();
            if (m_Failed || header == 0)
                break;
            const uint8_t type = header & 0x0f;
            const int16_t delta = static_cast<int16_t>(header >> 4);
            const int16_t id = delta != 0 ? static_cast<int16_t>(last + delta) : static_cast<int16_t>(ReadZigZag());
            last = id;
            if (type == static_cast<uint8_t>(ThriftType::BoolTrue) || type == static_cast<uint8_t>(ThriftType::BoolFalse))
                m_FieldBool = type == static_cast<uint8_t>(ThriftType::BoolTrue);
            if (!m_Failed)
                onField(id, type);
        }
        Leave();
        return !m_Failed;
    }

    // The element type and count of the list or set at the position. The count is never more than the
    // bytes left, since every element takes one byte at least.
    bool ReadListHeader(uint8_t& elementType, uint32_t& count);
    // Calls onElement(index, elementType) for each element of the list at the position.
    template <typename OnElement> bool ReadList(OnElement&& onElement)
    {
        uint8_t type = 0;
        uint32_t count = 0;
        if (!Enter() || !ReadListHeader(type, count)) {
            Leave();
            return false;
        }
        for (uint32_t i = 0; i < count && !m_Failed; ++i)
            onElement(i, type);
        Leave();
        return !m_Failed;
    }

    int64_t ReadI64() { return ReadZigZag(); }
    int32_t ReadI32() { return static_cast<int32_t>(ReadZigZag()); }
    // A bool field's value (it travels in the field's type); a bool list element reads its byte.
    bool ReadFieldBool() const { return m_FieldBool; }
    bool ReadElementBool() { return ReadByte() == 1; }
    std::string_view ReadBinary();
    // Skips one value of the type, nested values included.
    void Skip(uint8_t type);

    bool Failed() const { return m_Failed; }
    // What failed, e.g. "runs past its end" or "nesting deeper than 64".
    const std::string& Error() const { return m_Error; }
    size_t Position() const { return m_Position; }

private:
    bool Enter();
    void Leave() { --m_Depth; }
    void Fail(std::string message);
    uint8_t ReadByte();
    uint64_t ReadVarInt();
    int64_t ReadZigZag();

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
    int m_Depth = 0;
    bool m_Failed = false;
    bool m_FieldBool = false;
    std::string m_Error;
};

} // namespace Tovin::Parquet
