#pragma once

#include <cstddef>
#include <cstdint>

namespace Tovin {

// A half-precision value as a colour byte: trunc(clamp(v, 0, 1) x 255.99); NaN gives 0, subnormals and
// infinities are read as IEEE 754 says. One lookup in a 65,536-entry table.
uint8_t HalfToByte(uint16_t half);

// RGBA16F pixels into RGBA8. The two may be the same memory: the bytes then land over the first half of
// the input, which is read ahead of every write.
void HalfToRgba8(const void* halves, void* bytes, size_t pixels);

} // namespace Tovin
