#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tovin::Parquet {

// Appends levels in the RLE / bit-packed hybrid encoding, without the length prefix: runs of at least
// eight equal levels become RLE runs, everything between them bit-packed groups of eight.
void AppendHybridLevels(const uint8_t* levels, size_t count, uint32_t bitWidth, std::vector<uint8_t>& out);

// Appends the value as an unsigned LEB128 varint (seven bits a byte, the low bits first).
void AppendVarInt(uint64_t value, std::vector<uint8_t>& out);

// Appends values of bitWidth bits, least significant bit first, padded to whole bytes.
void AppendBitPacked(const uint8_t* values, size_t count, uint32_t bitWidth, std::vector<uint8_t>& out);

} // namespace Tovin::Parquet
