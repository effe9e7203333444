#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tovin::Parquet {

// Appends count 64-bit integers, given as PLAIN bytes, in the DELTA_BINARY_PACKED encoding: blocks of 128
// deltas in four miniblocks, each miniblock bit-packed at the width its largest delta above the block's
// minimum needs. A run of equal or evenly spaced values packs at width 0.
void AppendDeltaBinaryPacked(const uint8_t* plain, size_t count, std::vector<uint8_t>& out);

// Appends count values of width bytes, given as PLAIN bytes, in the BYTE_STREAM_SPLIT encoding: the first
// byte of every value, then the second byte of every value, and so on. The bytes that rarely change
// (sign, exponent, high mantissa) then stand together for the codec.
void AppendByteStreamSplit(const uint8_t* plain, size_t count, size_t width, std::vector<uint8_t>& out);

} // namespace Tovin::Parquet
