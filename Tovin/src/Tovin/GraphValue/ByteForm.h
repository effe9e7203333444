#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "Tovin/GraphValue/Value.h"

namespace Tovin::GraphValue {

// The byte form of a value: its type descriptor, its packed data (absent for void) and, when the value
// stores any string, its dictionary as a string block. Little-endian throughout; varints carry at most 32
// bits in at most 5 bytes.
void Serialize(const ValueView& value, std::vector<uint8_t>& output); // appends
std::vector<uint8_t> Serialize(const ValueView& value);
// The byte count Serialize writes, computed without writing.
uint64_t GetSerializedSize(const ValueView& value);

// Exactly one value filling all of `bytes`. Anything else is "Malformed data": a short input, a varint of
// more than 32 bits, a tag outside 0 to 9, a vector of more than 256 elements or of a non-primitive kind,
// arrays of more than 1,048,576 elements, types nested more than 64 deep, a name without its 0 byte, data
// or a string block running past the end, a string block that is empty or does not end in 0, a string
// handle beyond the block, or bytes after the block. A repeated member name is "This object already
// contains a member with the given name".
Value Deserialize(std::span<const uint8_t> bytes);

inline constexpr uint32_t MaxArrayElements = 0x100000;
inline constexpr uint32_t MaxTypeDepth = 64;

} // namespace Tovin::GraphValue
