/*
 * Unpacks small integers stored as a mix of RLE and bit-packed runs. NextRun parses one run header
 * and checks that the run's bytes fit; Decode and DecodeListStarts then consume the run through
 * the shared m_RunLeft, so a call may stop inside a run and the next call goes on from there.
 * m_Position already stands behind the current run, while m_PackedBit walks through a packed one.
 * StartsWithRunOf only peeks at the next header. After a failed decode the outputs may be partly
 * filled.
 */
#include "Tovin/Parquet/LevelDecoding.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Tovin::Parquet {

uint32_t BitWidthOf(uint32_t maxValue)
{
    // The width < 32 test comes first because shifting a 32-bit value by 32 is undefined. For 5
    // the shifts give 5, 2, 1, 0, so the width is 3.
    uint32_t width = 0;
    while (width < 32 && (maxValue >> width) != 0)
        ++width;
    return width;
}

// The bytes 0xAC 0x02 give 44 + (2 << 7) = 300. On failure position has still moved past the bytes
// read, so a caller that must not move passes a copy.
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
    // Only the first byte is shifted; later ones join whole and the final mask drops the excess.
    // Bit 6 with width 4 takes two bits of byte 0, then all of byte 1, of which two survive. Bits
    // past size read as 0.
    while (done < width && byte < size) {
        const uint64_t chunk = static_cast<uint64_t>(data[byte] >> shift);
        value |= chunk << done;
        done += 8 - shift;
        shift = 0;
        ++byte;
    }
    // Width 64 is returned unmasked, since a shift by 64 is undefined.
    return width >= 64 ? value : value & ((uint64_t(1) << width) - 1);
}

bool HybridDecoder::NextRun()
{
    uint64_t header = 0;
    if (!ReadVarInt(m_Data, m_Size, m_Position, header)) {
        m_Error = "levels end before their values";
        return false;
    }
    // An odd header is a bit-packed run counted in groups of eight, and a group takes m_BitWidth
    // bytes. Header 3 at width 2 means one group: eight values in two bytes.
    if (header & 1) {
        const uint64_t groups = header >> 1;
        const uint64_t bytes = groups * m_BitWidth;
        // Bounding groups by m_Size also rejects headers so large that the multiplication above
        // wrapped.
        if (groups == 0 || groups > m_Size || bytes > m_Size - m_Position) {
            m_Error = "a bit-packed run of " + std::to_string(groups) + " groups runs past the page's end";
            return false;
        }
        m_Packed = true;
        m_RunLeft = groups * 8;
        m_PackedBit = static_cast<uint64_t>(m_Position) * 8;
        // The position skips the whole run at once; its values are then read through m_PackedBit.
        m_Position += static_cast<size_t>(bytes);
        return true;
    }
    m_Packed = false;
    m_RunLeft = header >> 1;
    // An RLE value is stored in whole bytes, low byte first: width 1 to 8 takes one byte, width 9
    // takes two.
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
    // Inside an open run m_Position is already behind that run, so the next header would not
    // describe the next values.
    if (m_RunLeft != 0 || m_BitWidth > 32)
        return false;
    size_t position = m_Position;
    uint64_t header = 0;
    // False does not mean that the values differ: a bit-packed run, or two RLE runs of the same
    // value, are refused as well.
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
        // A run may hold more than is asked for, such as the padding of a last packed group. The
        // rest stays in m_RunLeft.
        const size_t take = static_cast<size_t>(std::min<uint64_t>(m_RunLeft, count - done));
        if (m_Packed) {
            const uint64_t mask = (uint64_t(1) << m_BitWidth) - 1;
            size_t i = 0;
            // A group of eight values at most 8 bits wide fills its width in bytes: one load unpacks it.
            if (m_BitWidth <= 8) {
                // The load needs a byte-aligned start and eight bytes inside the range. It may
                // pick up bytes after the group, which the mask drops. At width 3, value 2 sits in
                // bits 6 to 8.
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
            // Near the end of the range an eight-byte load would read past it, so the last values
            // are gathered byte by byte.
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

// With first = 10, the levels 0 2 1 0 of a list of lists append 10, 12, 13 to inners and 0, 2 to
// rows. Both vectors are appended to, not cleared, and may already hold entries when the result is
// false.
bool HybridDecoder::DecodeListStarts(size_t count, uint32_t maxLevel, uint64_t first, std::vector<uint64_t>& rows,
                                     std::vector<uint64_t>& inners, uint32_t& level)
{
    const bool nested = maxLevel == 2;
    level = 0;
    auto start = [&](size_t i, bool row) {
        if (!nested) {
            rows.push_back(first + i);
            return;
        }
        // The row must be recorded before its inner list is pushed, so that inners.size() is the
        // index of the row's first inner list.
        if (row)
            rows.push_back(inners.size());
        inners.push_back(first + i);
    };
    constexpr uint64_t kLowBits = 0x5555555555555555ull;
    size_t done = 0;
    while (done < count) {
        if (m_RunLeft == 0 && !NextRun())
            return false;
        const size_t take = static_cast<size_t>(std::min<uint64_t>(m_RunLeft, count - done));
        // An RLE run is judged once by its value; a run of maxLevel starts nothing and is passed
        // over without a loop.
        if (!m_Packed) {
            if (done == 0 || m_RunValue > maxLevel)
                level = m_RunValue;
            if (m_RunValue > maxLevel)
                return false;
            if (m_RunValue == 0 || (nested && m_RunValue == 1))
                for (size_t i = 0; i < take; ++i)
                    start(done + i, m_RunValue == 0);
        } else {
            // A word of the run at a time: 64 levels at width 1, 32 at width 2. The run's bytes lie inside
            // the range (NextRun checked them), so a word near the end takes only the bytes left.
            for (size_t i = 0; i < take;) {
                // A previous call may have stopped inside a byte, which costs the word up to seven
                // bits.
                const uint32_t shift = static_cast<uint32_t>(m_PackedBit & 7);
                const size_t n = std::min<size_t>((64 - shift) / m_BitWidth, take - i);
                const size_t byte = static_cast<size_t>(m_PackedBit >> 3);
                uint64_t word = 0;
                std::memcpy(&word, m_Data + byte, std::min<size_t>(8, m_Size - byte));
                word >>= shift;
                const uint32_t bits = static_cast<uint32_t>(n) * m_BitWidth;
                // Clears the bits behind the n levels, which belong to later levels or to the next
                // run. A full word needs no mask, and a shift by 64 would be undefined.
                if (bits < 64)
                    word &= (uint64_t(1) << bits) - 1;
                const size_t at = done + i;
                if (at == 0)
                    level = static_cast<uint32_t>(word & (nested ? 3 : 1));
                if (!nested) {
                    const uint64_t valid = bits < 64 ? (uint64_t(1) << bits) - 1 : ~uint64_t(0);
                    // At width 1 each zero bit is a row start. The loop visits the lowest set bit
                    // and clears it: the word 0110 with n = 4 gives entries 0 and 3.
                    for (uint64_t starts = ~word & valid; starts != 0; starts &= starts - 1)
                        start(at + size_t(std::countr_zero(starts)), true);
                } else {
                    // One flag per two-bit level is kept, at the level's low bit. Levels 0 2 1 0
                    // form the word 00011000; starts becomes 01010001, entries 0, 2 and 3, and
                    // rowStarts 01000001, entries 0 and 3.
                    const uint64_t valid = (bits < 64 ? (uint64_t(1) << bits) - 1 : ~uint64_t(0)) & kLowBits;
                    const uint64_t high = word >> 1;
                    // Both bits set is level 3, which is over maxLevel. This is tested before any
                    // entry of the word is appended.
                    if ((word & high & valid) != 0) {
                        level = 3;
                        return false;
                    }
                    const uint64_t rowStarts = ~(word | high) & valid;
                    for (uint64_t starts = ~high & valid; starts != 0; starts &= starts - 1) {
                        const uint32_t bit = uint32_t(std::countr_zero(starts));
                        start(at + (bit >> 1), (rowStarts >> bit) & 1);
                    }
                }
                m_PackedBit += bits;
                i += n;
            }
        }
        m_RunLeft -= take;
        done += take;
    }
    return true;
}

// The template's body is in this file, so other files can link only against the types instantiated
// here.
template bool HybridDecoder::Decode<uint8_t>(uint8_t*, size_t);
template bool HybridDecoder::Decode<uint32_t>(uint32_t*, size_t);

} // namespace Tovin::Parquet
