#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Tovin/Parquet/FileMetadata.h"

namespace Tovin::Parquet {

// Decoders of a page's values into 64-bit slots: integers and booleans into int64s, FLOAT and DOUBLE into
// doubles. Each reads at most size bytes and returns how many of the count values it decoded; a value
// count short of count is the caller's error. A malformed stream sets error and returns what came before.

// PLAIN values of INT32, INT64, FLOAT, DOUBLE or BOOLEAN (bit-packed).
size_t DecodePlain(PhysicalType type, const uint8_t* data, size_t size, size_t count, int64_t* ints, double* doubles);
// DELTA_BINARY_PACKED values of INT32 or INT64 (an INT32 column takes the low 32 bits of each).
size_t DecodeDeltaBinaryPacked(const uint8_t* data, size_t size, size_t count, int64_t* out, std::string& error);
// BYTE_STREAM_SPLIT values of FLOAT or DOUBLE.
size_t DecodeByteStreamSplit(PhysicalType type, const uint8_t* data, size_t size, size_t count, double* out);

// Bytes of one PLAIN value of the type; 0 for types these decoders do not read.
size_t PlainWidth(PhysicalType type);

} // namespace Tovin::Parquet
