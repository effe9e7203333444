#pragma once

#include <cstdint>
#include <vector>

namespace JPL {

// One loudspeaker position per bit. Bits from TopCentre up are top channels, which 2D panning leaves out.
enum EChannel : uint32_t {
    FrontLeft = 1u << 0,
    FrontRight = 1u << 1,
    FrontCenter = 1u << 2,
    LFE = 1u << 3,
    SideLeft = 1u << 4,
    SideRight = 1u << 5,
    FrontLeftCenter = 1u << 6,
    FrontRightCenter = 1u << 7,
    BackLeft = 1u << 8,
    BackRight = 1u << 9,
    BackCenter = 1u << 10,
    WideLeft = 1u << 11,
    WideRight = 1u << 12,
    TopCenter = 1u << 13,
    TopFrontLeft = 1u << 14,
    TopFrontCenter = 1u << 15,
    TopFrontRight = 1u << 16,
    TopSideLeft = 1u << 17,
    TopSideRight = 1u << 18,
    TopBackLeft = 1u << 19,
    TopBackCenter = 1u << 20,
    TopBackRight = 1u << 21,
};

constexpr uint32_t ChannelBitCount = 22;
constexpr uint32_t TopChannelMask = ~(TopCenter - 1u);

// A set of loudspeaker positions. Interleaved channel i is the i-th set bit, counted from bit 0.
class ChannelMap {
public:
    ChannelMap() = default;
    explicit ChannelMap(uint32_t mask) : m_Mask(mask) {}

    // The layout of a channel count (1 to 8); 0 (invalid) for any other count.
    static ChannelMap FromChannelCount(uint32_t channels);

    uint32_t GetMask() const { return m_Mask; }
    bool IsValid() const { return m_Mask != 0; }
    bool HasTopChannels() const { return (m_Mask & TopChannelMask) != 0; }
    uint32_t GetNumChannels() const;
    // The channels' bits in interleaved order.
    std::vector<EChannel> GetChannels() const;

    bool operator==(const ChannelMap&) const = default;

private:
    uint32_t m_Mask = 0;
};

// Radians, 0 straight ahead, positive to the right.
float GetChannelAzimuth(EChannel channel);

} // namespace JPL
