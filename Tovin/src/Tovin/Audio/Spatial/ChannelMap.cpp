/*
 * Converts channel counts and layout masks into channel lists and azimuths by indexing tables and
 * scanning bits.
 */
#include "Tovin/Audio/Spatial/ChannelMap.h"

#include <bit>

namespace JPL {

ChannelMap ChannelMap::FromChannelCount(uint32_t channels)
{
    // Indexed by count: 6 gives 783, bits 0 to 3, 8 and 9, which are the front pair, centre, LFE
    // and back pair.
    static constexpr uint32_t Layouts[] = {0, 4, 3, 7, 771, 779, 783, 1807, 831};
    return ChannelMap(channels < std::size(Layouts) ? Layouts[channels] : 0);
}

uint32_t ChannelMap::GetNumChannels() const
{
    return uint32_t(std::popcount(m_Mask));
}

std::vector<EChannel> ChannelMap::GetChannels() const
{
    std::vector<EChannel> channels;
    for (uint32_t bit = 0; bit < 32; ++bit)
        if (m_Mask & (1u << bit))
            channels.push_back(EChannel(1u << bit));
    return channels;
}

float GetChannelAzimuth(EChannel channel)
{
    static constexpr float Azimuths[ChannelBitCount] = {
        -0.785398f, 0.785398f, 0.0f,      0.0f,     -1.5708f,   1.5708f,  -0.321719f, 0.321719f,
        -2.35619f,  2.35619f,  3.14159f,  -1.0472f, 1.0472f,    3.14159f, -0.785398f, 0.0f,
        0.785398f,  -1.5708f,  1.5708f,   -2.35619f, 3.14159f,  2.35619f};
    // The lowest set bit picks the angle. A zero channel counts 32 trailing zeros, falls outside
    // the table and gives 0.
    const uint32_t bit = uint32_t(std::countr_zero(uint32_t(channel)));
    return bit < ChannelBitCount ? Azimuths[bit] : 0.0f;
}

} // namespace JPL
