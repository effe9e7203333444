#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Tovin::Parquet {

// Reads values of the RLE / bit-packed hybrid encoding (levels, dictionary indices, booleans) from a byte
// range without a length prefix. Bit widths up to 32.
class HybridDecoder {
public:
    HybridDecoder(const uint8_t* data, size_t size, uint32_t bitWidth) : m_Data(data), m_Size(size), m_BitWidth(bitWidth) {}

    // Writes count values; false (with Error) when the runs end early or run past the range.
    template <typename T> bool Decode(T* out, size_t count);
    // True, with its value, when the first run is an RLE run of count values or more, so the next count
    // values are all that value. Reads nothing past the range; changes nothing.
    bool StartsWithRunOf(size_t count, uint32_t& value) const;
    // Reads count repetition levels of lists (maxLevel 1, bit width 1) or lists of lists (maxLevel 2, bit
    // width 2) for where rows and inner lists start, without keeping the levels. An entry i of level 0 starts
    // a row: it appends first + i to rows (lists) or the count of inners so far (lists of lists). An entry of
    // level 0 or 1 of a list of lists starts an inner list: it appends first + i to inners. level is entry 0's;
    // false with Error when the runs end early, or with level the first over maxLevel and Error empty.
    bool DecodeListStarts(size_t count, uint32_t maxLevel, uint64_t first, std::vector<uint64_t>& rows,
                          std::vector<uint64_t>& inners, uint32_t& level);
    const std::string& Error() const { return m_Error; }

private:
    bool NextRun();

    const uint8_t* m_Data;
    size_t m_Size;
    uint32_t m_BitWidth;
    size_t m_Position = 0;
    uint64_t m_RunLeft = 0;
    bool m_Packed = false;
    uint32_t m_RunValue = 0;
    uint64_t m_PackedBit = 0; // the next packed value's first bit, from the start of the range
    std::string m_Error;
};

// The bits a value of maxValue needs: 0 for 0, 1 for 1, 2 for 2 and 3, ...
uint32_t BitWidthOf(uint32_t maxValue);

// Reads an unsigned LEB128 varint at position, advancing it; false when it runs past size or 64 bits.
bool ReadVarInt(const uint8_t* data, size_t size, size_t& position, uint64_t& value);
// Reads width (up to 64) bits starting at bit, least significant first; the caller has checked the range.
uint64_t ReadBitsAt(const uint8_t* data, size_t size, uint64_t bit, uint32_t width);

} // namespace Tovin::Parquet
