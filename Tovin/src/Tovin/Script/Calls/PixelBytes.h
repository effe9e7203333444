#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include <glm/glm.hpp>

namespace Tovin {

// A script's pixel channel as a byte: the low 8 bits of the integer part of 255 x the channel, truncated
// toward zero (1.2 gives 306, stored as 50). A channel that is not finite, or whose product leaves the int
// range, gives 0.
inline uint8_t ChannelByte(float channel)
{
    const float scaled = 255.0f * channel;
    if (!std::isfinite(scaled) || scaled <= float(std::numeric_limits<int32_t>::min()) ||
        scaled >= float(std::numeric_limits<int32_t>::max()))
        return 0;
    return uint8_t(uint32_t(int32_t(scaled)) & 0xFFu);
}

// count RGBA float pixels into 4 x count bytes.
inline void PixelsToRGBA8(const glm::vec4* pixels, uint64_t count, uint8_t* bytes)
{
    for (uint64_t i = 0; i < count; i++)
        for (int channel = 0; channel < 4; channel++)
            bytes[i * 4 + channel] = ChannelByte(pixels[i][channel]);
}

} // namespace Tovin
