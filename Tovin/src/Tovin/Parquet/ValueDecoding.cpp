/*
 * Turns the encoded bytes of a page into integers or doubles in slots the caller provides. The
 * plain and byte-split decoders get the value width from PlainWidth, where 0 means "not handled",
 * and clamp the count once to what the input holds before looping. The delta decoder can't do
 * that, since its block layout is in the stream, so it checks each block and miniblock as it
 * reaches them. Values are copied in host byte order, which matches the format on little-endian
 * machines.
 */
#include "Tovin/Parquet/ValueDecoding.h"

#include <algorithm>
#include <cstring>

#include "Tovin/Parquet/LevelDecoding.h"

namespace Tovin::Parquet {

size_t PlainWidth(PhysicalType type)
{
    switch (type) {
    case PhysicalType::Int32:
    case PhysicalType::Float:
        return 4;
    case PhysicalType::Int64:
    case PhysicalType::Double:
        return 8;
    default:
        return 0;
    }
}

size_t DecodePlain(PhysicalType type, const uint8_t* data, size_t size, size_t count, int64_t* ints, double* doubles)
{
    if (type == PhysicalType::Boolean) {
        const size_t n = std::min<uint64_t>(count, static_cast<uint64_t>(size) * 8);
        // Bits are taken least significant first: value 10 is bit 2 of byte 1.
        for (size_t i = 0; i < n; ++i)
            ints[i] = (data[i >> 3] >> (i & 7)) & 1;
        return n;
    }
    const size_t width = PlainWidth(type);
    if (width == 0)
        return 0;
    // A partial value at the end is dropped: 10 bytes of INT32 hold 2 values.
    const size_t n = std::min(count, size / width);
    switch (type) {
    case PhysicalType::Int32:
        for (size_t i = 0; i < n; ++i) {
            int32_t value;
            // Copied rather than read through a cast pointer, because data need not be aligned for
            // the type.
            std::memcpy(&value, data + i * 4, 4);
            ints[i] = value;
        }
        break;
    case PhysicalType::Int64:
        if (n > 0) // an empty page may hand no buffer at all
            std::memcpy(ints, data, n * 8);
        break;
    case PhysicalType::Float:
        for (size_t i = 0; i < n; ++i) {
            float value;
            std::memcpy(&value, data + i * 4, 4);
            doubles[i] = value;
        }
        break;
    case PhysicalType::Double:
        if (n > 0)
            std::memcpy(doubles, data, n * 8);
        break;
    default:
        break;
    }
    return n;
}

// The header carries the first value; each block then gives a minimum delta, one width byte per
// miniblock and the packed remainders. The output is the running sum of minimum plus remainder.
size_t DecodeDeltaBinaryPacked(const uint8_t* data, size_t size, size_t count, int64_t* out, std::string& error)
{
    size_t position = 0;
    uint64_t blockSize = 0, miniblocks = 0, total = 0, firstRaw = 0;
    if (!ReadVarInt(data, size, position, blockSize) || !ReadVarInt(data, size, position, miniblocks) ||
        !ReadVarInt(data, size, position, total) || !ReadVarInt(data, size, position, firstRaw)) {
        error = "DELTA_BINARY_PACKED header runs past the page's end";
        return 0;
    }
    // At least 32 values per miniblock makes every body a whole number of bytes (32 values of 5
    // bits are 20 bytes), and the cap on the block keeps the size products below far from
    // overflow.
    if (blockSize == 0 || blockSize % 128 != 0 || blockSize > (1u << 20) || miniblocks == 0 ||
        blockSize % miniblocks != 0 || (blockSize / miniblocks) % 32 != 0) {
        error = "DELTA_BINARY_PACKED block of " + std::to_string(blockSize) + " values in " + std::to_string(miniblocks) +
                " miniblocks";
        return 0;
    }
    // The header's total counts the first value too, and may differ from count; the smaller of the
    // two rules, so out is never written past count.
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(count, total));
    if (wanted == 0)
        return 0;
    // Undoes zigzag: raw 4 gives 2, raw 3 gives 1 xor all ones, which is -2.
    uint64_t value = (firstRaw >> 1) ^ (~(firstRaw & 1) + 1);
    out[0] = static_cast<int64_t>(value);
    size_t done = 1;
    const uint64_t perMiniblock = blockSize / miniblocks;
    while (done < wanted) {
        uint64_t minRaw = 0;
        if (!ReadVarInt(data, size, position, minRaw) || miniblocks > size - position) {
            error = "DELTA_BINARY_PACKED block runs past the page's end";
            return done;
        }
        const uint64_t minDelta = (minRaw >> 1) ^ (~(minRaw & 1) + 1);
        const uint8_t* widths = data + position;
        position += static_cast<size_t>(miniblocks);
        // Stops as soon as enough values are out, so the widths of unused trailing miniblocks are
        // not looked at.
        for (uint64_t m = 0; m < miniblocks && done < wanted; ++m) {
            const uint32_t width = widths[m];
            if (width > 64) {
                error = "DELTA_BINARY_PACKED bit width " + std::to_string(width) + " is over 64";
                return done;
            }
            const uint64_t bytes = perMiniblock * width / 8;
            if (bytes > size - position) {
                error = "DELTA_BINARY_PACKED miniblock runs past the page's end";
                return done;
            }
            // The last miniblock may hold fewer wanted values than it has room for, yet its body
            // is stored, checked and skipped at full size.
            const uint64_t take = std::min<uint64_t>(perMiniblock, wanted - done);
            for (uint64_t i = 0; i < take; ++i) {
                const uint64_t delta = ReadBitsAt(data + position, static_cast<size_t>(bytes), i * width, width);
                value += minDelta + delta; // wraps as the format's arithmetic does
                out[done++] = static_cast<int64_t>(value);
            }
            position += static_cast<size_t>(bytes);
        }
    }
    return done;
}

size_t DecodeByteStreamSplit(PhysicalType type, const uint8_t* data, size_t size, size_t count, double* out)
{
    const size_t width = PlainWidth(type);
    if (width == 0)
        return 0;
    // The streams lie size / width bytes apart, so the stride must come from the data and not from
    // count. In 12 bytes of FLOAT the stride is 3, and value 1 is gathered from bytes 1, 4, 7 and
    // 10.
    const size_t streamLength = size / width;
    const size_t n = std::min(count, streamLength);
    uint8_t bytes[8];
    for (size_t i = 0; i < n; ++i) {
        for (size_t b = 0; b < width; ++b)
            bytes[b] = data[b * streamLength + i];
        if (width == 8) {
            std::memcpy(&out[i], bytes, 8);
        } else {
            float value;
            std::memcpy(&value, bytes, 4);
            out[i] = value;
        }
    }
    return n;
}

} // namespace Tovin::Parquet
