#include "Tovin/Parquet/LevelEncoding.h"

namespace Tovin::Parquet {

void AppendVarInt(uint64_t value, std::vector<uint8_t>& out)
{
    while (value >= 0x80) {
        out.push_back(static_cast<uint8_t>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<uint8_t>(value));
}

namespace {
void AppendBitPackedRun(const uint8_t* values, size_t count, uint32_t bitWidth, std::vector<uint8_t>& out)
{
    if (count == 0)
        return;
    uint64_t groups = (count + 7) / 8;
    AppendVarInt((groups << 1) | 1, out);
    AppendBitPacked(values, count, bitWidth, out);
    // A run holds whole groups of eight values; only the last run of a page may end in padding.
    size_t written = (count * bitWidth + 7) / 8;
    out.insert(out.end(), groups * bitWidth - written, 0);
}
} // namespace

void AppendBitPacked(const uint8_t* values, size_t count, uint32_t bitWidth, std::vector<uint8_t>& out)
{
    uint32_t buffer = 0;
    uint32_t bits = 0;
    for (size_t i = 0; i < count; ++i) {
        buffer |= static_cast<uint32_t>(values[i]) << bits;
        bits += bitWidth;
        while (bits >= 8) {
            out.push_back(static_cast<uint8_t>(buffer));
            buffer >>= 8;
            bits -= 8;
        }
    }
    if (bits > 0)
        out.push_back(static_cast<uint8_t>(buffer));
}

void AppendHybridLevels(const uint8_t* levels, size_t count, uint32_t bitWidth, std::vector<uint8_t>& out)
{
    size_t literalStart = 0;
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && levels[i + run] == levels[i])
            ++run;
        if (run < 8) {
            i += run;
            continue;
        }
        // The bit-packed part before the run must be whole groups: the run lends it the missing levels.
        size_t pad = (8 - (i - literalStart) % 8) % 8;
        AppendBitPackedRun(levels + literalStart, i + pad - literalStart, bitWidth, out);
        AppendVarInt(static_cast<uint64_t>(run - pad) << 1, out);
        out.push_back(levels[i]); // levels are at most 8 bits wide: one byte per RLE value
        i += run;
        literalStart = i;
    }
    AppendBitPackedRun(levels + literalStart, count - literalStart, bitWidth, out);
}

} // namespace Tovin::Parquet
