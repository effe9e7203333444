/*
 * Converts half-float colours to bytes through a table with one entry for each of the 65536 bit
 * patterns, so no index needs a check. The table is built on first use, and alpha is mapped like
 * the colours.
 */
#include "Tovin/Recording/HalfToRgba8.h"

#include <array>
#include <cmath>

namespace Tovin {

namespace {
float HalfToFloat(uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    const float sign = (half & 0x8000) ? -1.0f : 1.0f;
    if (exponent == 0x1F)
        return mantissa ? NAN : sign * INFINITY;
    if (exponent == 0)
        return sign * std::ldexp(float(mantissa), -24);
    // Adds the implicit leading bit: 0x3C00 has exponent 15 and mantissa 0, so 1024 * 2^-10 = 1.0.
    return sign * std::ldexp(float(mantissa | 0x400), exponent - 25);
}

std::array<uint8_t, 65536> MakeTable()
{
    std::array<uint8_t, 65536> table {};
    for (uint32_t half = 0; half < 65536; ++half) {
        const float value = HalfToFloat(uint16_t(half));
        // Clamps to 0..1, then truncates: 0.5 gives 127.995 and so 127, 1.0 gives 255, infinity
        // also 255, and negatives 0.
        table[half] = std::isnan(value) ? 0 : uint8_t(std::trunc(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255.99f));
    }
    return table;
}

const std::array<uint8_t, 65536>& Table()
{
    static const std::array<uint8_t, 65536> s_Table = MakeTable();
    return s_Table;
}
} // namespace

uint8_t HalfToByte(uint16_t half) { return Table()[half]; }

void HalfToRgba8(const void* halves, void* bytes, size_t pixels)
{
    const std::array<uint8_t, 65536>& table = Table();
    const uint16_t* in = static_cast<const uint16_t*>(halves);
    uint8_t* out = static_cast<uint8_t*>(bytes);
    for (size_t i = 0; i < pixels; ++i, in += 4, out += 4) {
        const uint16_t r = in[0], g = in[1], b = in[2], a = in[3];
        out[0] = table[r];
        out[1] = table[g];
        out[2] = table[b];
        out[3] = table[a];
    }
}

} // namespace Tovin
