#include "Tovin/Parquet/LevelDecoding.h"

#include <algorithm>
#include <cstring>

namespace Tovin::Parquet {

uint32_t BitWidthOf(uint32_t maxValue)
{
    uint32_t width = 0;
    while (width < 32 && (maxValue >> width) != 0)
        ++width;
    return width;
}

bool ReadVarInt(const uint8_t* data, size_t size, size_t& position, uint64_t& value)
{
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (position >= size)
            return false;
        const uint8_t byte = data[position++];
        value |= static_cast<uint64_t>(byte & 0x7f) << shift;
        if ((byte & 0x80) == 0)
            return true;
    }
    return false;
}

uint64_t ReadBitsAt(const uint8_t* data, size_t size, uint64_t bit, uint32_t width)
{
    uint64_t value = 0;
    uint32_t done = 0;
    size_t byte = static_cast<size_t>(bit >> 3);
    uint32_t shift = static_cast<uint32_t>(bit & 7);
    while (done < width && byte < size) {
        const uint64_t chunk = static_cast<uint64_t>(data[byte] >> shift);
        value |= chunk << done;
        done += 8 - shift;
        shift = 0;
        ++byte;
    }
    return width >= 64 ? value : value & ((uint64_t(1) << width) - 1);
}

bool HybridDecoder::NextRun()
{
    uint64_t header = 0;
    if (!ReadVarInt(m_Data, m_Size, m_Position, header)) {
        m_Error = "levels end before their values";
        return false;
    }
    if (header & 1) {
        const uint64_t groups = header >> 1;
        const uint64_t bytes = groups * m_BitWidth;
        if (groups == 0 || groups > m_Size || bytes > m_Size - m_Position) {
            m_Error = "a bit-packed run of " + std::to_string(groups) + " groups runs past the page's end";
            return false;
        }
        m_Packed = true;
        m_RunLeft = groups * 8;
        m_PackedBit = static_cast<uint64_t>(m_Position) * 8;
        m_Position += static_cast<size_t>(bytes);
        return true;
    }
    m_Packed = false;
    m_RunLeft = header >> 1;
    const uint32_t bytes = (m_BitWidth + 7) / 8;
    if (m_RunLeft == 0 || bytes > m_Size - m_Position) {
        m_Error = m_RunLeft == 0 ? "an empty run" : "an RLE run's value runs past the page's end";
        return false;
    }
    m_RunValue = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        m_RunValue |= static_cast<uint32_t>(m_Data[m_Position + i]) << (8 * i);
    m_Position += bytes;
    return true;
}

bool HybridDecoder::StartsWithRunOf(size_t count, uint32_t& value) const
{
    if (m_RunLeft != 0 || m_BitWidth > 32)
        return false;
    size_t position = m_Position;
    uint64_t header = 0;
    if (!ReadVarInt(m_Data, m_Size, position, header) || (header & 1) || (header >> 1) < count)
        return false;
    const uint32_t bytes = (m_BitWidth + 7) / 8;
    if (bytes > m_Size - position)
        return false;
    value = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(m_Data[position + i]) << (8 * i);
    return true;
}

template <typename T> bool HybridDecoder::Decode(T* out, size_t count)
{
    if (m_BitWidth > 32) {
        m_Error = "bit width " + std::to_string(m_BitWidth) + " is over 32";
        return false;
    }
    if (m_BitWidth == 0) { // every value is 0, with or without runs
        for (size_t i = 0; i < count; ++i)
            out[i] = 0;
        return true;
    }
    size_t done = 0;
    while (done < count) {
        if (m_RunLeft == 0 && !NextRun())
            return false;
        const size_t take = static_cast<size_t>(std::min<uint64_t>(m_RunLeft, count - done));
        if (m_Packed) {
            const uint64_t mask = (uint64_t(1) << m_BitWidth) - 1;
            size_t i = 0;
            // A group of eight values at most 8 bits wide fills its width in bytes: one load unpacks it.
            if (m_BitWidth <= 8) {
                for (; take - i >= 8 && (m_PackedBit & 7) == 0 && (m_PackedBit >> 3) + 8 <= m_Size; i += 8) {
                    uint64_t group;
                    std::memcpy(&group, m_Data + (m_PackedBit >> 3), 8);
                    for (uint32_t k = 0; k < 8; ++k)
                        out[done + i + k] = static_cast<T>((group >> (k * m_BitWidth)) & mask);
                    m_PackedBit += 8 * m_BitWidth;
                }
            }
            // While eight bytes lie ahead, one unaligned load holds the whole value (7 + 32 bits at most).
            for (; i < take && (m_PackedBit >> 3) + 8 <= m_Size; ++i, m_PackedBit += m_BitWidth) {
                uint64_t window;
                std::memcpy(&window, m_Data + (m_PackedBit >> 3), 8);
                out[done + i] = static_cast<T>((window >> (m_PackedBit & 7)) & mask);
            }
            for (; i < take; ++i, m_PackedBit += m_BitWidth)
                out[done + i] = static_cast<T>(ReadBitsAt(m_Data, m_Size, m_PackedBit, m_BitWidth));
        } else {
            for (size_t i = 0; i < take; ++i)
                out[done + i] = static_cast<T>(m_RunValue);
        }
        m_RunLeft -= take;
        done += take;
    }
    return true;
}

template bool HybridDecoder::Decode<uint8_t>(uint8_t*, size_t);
template bool HybridDecoder::Decode<uint32_t>(uint32_t*, size_t);

} // namespace Tovin::Parquet
