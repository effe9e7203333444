/*
 * Re-encodes PLAIN bytes and appends the result behind whatever the output vector already holds.
 * The delta encoder works a block at a time: it takes differences, subtracts their minimum and has
 * AppendMiniblock pack the remainders at the narrowest width that fits. The byte-split encoder
 * only reorders bytes, so its output is as long as its input.
 */
#include "Tovin/Parquet/ValueEncoding.h"

#include "Tovin/Parquet/LevelEncoding.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace Tovin::Parquet {

namespace {
constexpr size_t kBlockValues = 128;
constexpr size_t kMiniblocks = 4;
constexpr size_t kMiniblockValues = kBlockValues / kMiniblocks;

// Maps small magnitudes of either sign to small unsigned numbers, which keeps the varints short:
// -1 gives 1, 1 gives 2, -2 gives 3. The right shift yields all ones for a negative value.
uint64_t ZigZag(int64_t value) { return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63); }

// The 32 values of one miniblock at width bits each, least significant bit first; missing values are 0.
void AppendMiniblock(const uint64_t* values, size_t count, uint32_t width, std::vector<uint8_t>& out)
{
    if (width == 0)
        return;
    const size_t start = out.size();
    // Always sized for 32 values and zeroed: the loop below only ORs bits in, and a short last
    // miniblock needs its padding.
    out.resize(start + kMiniblockValues * width / 8, 0);
    uint8_t* bytes = out.data() + start;
    size_t bit = 0;
    for (size_t i = 0; i < count; ++i, bit += width) {
        uint64_t value = values[i];
        size_t at = bit;
        // Cuts a value at byte boundaries. At width 5 the second value starts at bit 5, so 3 bits
        // go into byte 0 and the other 2 into byte 1.
        for (uint32_t left = width; left > 0;) {
            const uint32_t offset = static_cast<uint32_t>(at % 8);
            const uint32_t take = std::min(left, 8 - offset);
            bytes[at / 8] |= static_cast<uint8_t>((value & ((1u << take) - 1)) << offset);
            value >>= take;
            at += take;
            left -= take;
        }
    }
}
} // namespace

void AppendDeltaBinaryPacked(const uint8_t* plain, size_t count, std::vector<uint8_t>& out)
{
    auto valueAt = [&](size_t i) {
        int64_t value;
        std::memcpy(&value, plain + i * 8, 8);
        return value;
    };
    AppendVarInt(kBlockValues, out);
    AppendVarInt(kMiniblocks, out);
    // The count includes the first value, which lives in the header and in no block; with count 0
    // or 1 the header is the whole output.
    AppendVarInt(count, out);
    AppendVarInt(ZigZag(count > 0 ? valueAt(0) : 0), out);
    // Deltas wrap as the format's two's-complement arithmetic does.
    uint64_t deltas[kBlockValues];
    uint64_t previous = count > 0 ? static_cast<uint64_t>(valueAt(0)) : 0;
    for (size_t first = 1; first < count; first += kBlockValues) {
        const size_t n = std::min(kBlockValues, count - first);
        int64_t minimum = INT64_MAX;
        for (size_t i = 0; i < n; ++i) {
            const uint64_t value = static_cast<uint64_t>(valueAt(first + i));
            deltas[i] = value - previous;
            previous = value;
            minimum = std::min(minimum, static_cast<int64_t>(deltas[i]));
        }
        // Leaves unsigned remainders: values 10, 12, 11 have deltas 2 and -1, minimum -1,
        // remainders 3 and 0, and so width 2.
        for (size_t i = 0; i < n; ++i)
            deltas[i] -= static_cast<uint64_t>(minimum);
        AppendVarInt(ZigZag(minimum), out);
        // Every miniblock has its width byte; those past the last value are 0 and have no body.
        uint32_t widths[kMiniblocks] = {};
        for (size_t m = 0; m * kMiniblockValues < n; ++m) {
            // The OR of the remainders has the same top bit as the largest one, so its bit width
            // fits them all.
            uint64_t bits = 0;
            for (size_t i = m * kMiniblockValues; i < std::min(n, (m + 1) * kMiniblockValues); ++i)
                bits |= deltas[i];
            widths[m] = static_cast<uint32_t>(std::bit_width(bits));
        }
        for (uint32_t width : widths)
            out.push_back(static_cast<uint8_t>(width));
        for (size_t m = 0; m * kMiniblockValues < n; ++m)
            AppendMiniblock(deltas + m * kMiniblockValues, std::min(kMiniblockValues, n - m * kMiniblockValues), widths[m], out);
    }
}

// Byte k of value i lands at k * count + i: with 3 values of 4 bytes, byte 2 of value 1 goes to 7.
void AppendByteStreamSplit(const uint8_t* plain, size_t count, size_t width, std::vector<uint8_t>& out)
{
    const size_t start = out.size();
    out.resize(start + count * width);
    uint8_t* streams = out.data() + start;
    for (size_t i = 0; i < count; ++i)
        for (size_t k = 0; k < width; ++k)
            streams[k * count + i] = plain[i * width + k];
}

} // namespace Tovin::Parquet
