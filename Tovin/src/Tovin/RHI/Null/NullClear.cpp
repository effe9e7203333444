/*
 * Turns a floating-point clear colour into the bytes of one texel. EncodeClearColor picks the
 * conversion by format: 8-bit normalized channels go through Unorm8, after LinearToSrgb for sRGB
 * formats, while integer and 32-bit float channels go through Store.
 */
#include "Tovin/RHI/Null/NullClear.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace rhi::null {

namespace {

// Clamping first keeps the result within 0 to 255; 0.5 gives 127.5, which rounds to 128.
uint8_t Unorm8(float value) { return uint8_t(std::lround(std::clamp(value, 0.f, 1.f) * 255.f)); }

// The sRGB curve: a straight line near black, a power above it. Linear 0.5 becomes about 0.735,
// stored as 188.
float LinearToSrgb(float value)
{
    value = std::clamp(value, 0.f, 1.f);
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.f / 2.4f) - 0.055f;
}

template <typename T>
void Store(uint8_t* texel, const float* channels, int count)
{
    for (int i = 0; i < count; ++i) {
        // Integers drop the fraction and go through int64_t, because converting a negative float
        // straight to an unsigned type is undefined; -1 becomes 4294967295 in a uint32_t.
        const T value = std::is_floating_point_v<T> ? T(channels[i]) : T(int64_t(channels[i]));
        std::memcpy(texel + i * sizeof(T), &value, sizeof(T));
    }
}

} // namespace

bool EncodeClearColor(Format format, const Color& color, uint8_t* texel)
{
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    // Alpha is never sRGB encoded, so it passes through as it is.
    const float srgb[4] = {LinearToSrgb(color.r), LinearToSrgb(color.g), LinearToSrgb(color.b), color.a};
    switch (format) {
    case Format::R8_UNORM: texel[0] = Unorm8(color.r); return true;
    case Format::RG8_UNORM:
        texel[0] = Unorm8(color.r);
        texel[1] = Unorm8(color.g);
        return true;
    case Format::RGBA8_UNORM:
    case Format::SRGBA8_UNORM: {
        const float* values = format == Format::SRGBA8_UNORM ? srgb : rgba;
        for (int i = 0; i < 4; ++i)
            texel[i] = Unorm8(values[i]);
        return true;
    }
    case Format::BGRA8_UNORM:
    case Format::SBGRA8_UNORM: {
        const float* values = format == Format::SBGRA8_UNORM ? srgb : rgba;
        // Maps each byte to its source channel: byte 0 takes blue (2), byte 2 takes red (0).
        const int order[4] = {2, 1, 0, 3};
        for (int i = 0; i < 4; ++i)
            texel[i] = Unorm8(values[order[i]]);
        return true;
    }
    case Format::R8_UINT: Store<uint8_t>(texel, rgba, 1); return true;
    case Format::RGBA8_UINT: Store<uint8_t>(texel, rgba, 4); return true;
    case Format::R16_UINT: Store<uint16_t>(texel, rgba, 1); return true;
    case Format::R32_UINT: Store<uint32_t>(texel, rgba, 1); return true;
    case Format::R32_SINT: Store<int32_t>(texel, rgba, 1); return true;
    case Format::RG32_SINT: Store<int32_t>(texel, rgba, 2); return true;
    case Format::RGB32_SINT: Store<int32_t>(texel, rgba, 3); return true;
    case Format::RGBA32_SINT: Store<int32_t>(texel, rgba, 4); return true;
    case Format::RG32_UINT: Store<uint32_t>(texel, rgba, 2); return true;
    case Format::RGBA32_UINT: Store<uint32_t>(texel, rgba, 4); return true;
    case Format::R32_FLOAT: Store<float>(texel, rgba, 1); return true;
    case Format::RG32_FLOAT: Store<float>(texel, rgba, 2); return true;
    case Format::RGB32_FLOAT: Store<float>(texel, rgba, 3); return true;
    case Format::RGBA32_FLOAT: Store<float>(texel, rgba, 4); return true;
    // The SNORM formats also end here.
    default: return false;
    }
}

} // namespace rhi::null
