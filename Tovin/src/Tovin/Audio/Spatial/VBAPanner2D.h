#pragma once

#include <array>
#include <cstdint>

#include "Tovin/Audio/Spatial/ChannelMap.h"

namespace JPL {

// A direction in the horizontal plane: its azimuth (radians, 0 straight ahead, positive to the right) with
// its sine and cosine, which a caller holding the direction vector already has.
struct PanDirection2D {
    float Azimuth = 0.0f;
    float Sine = 0.0f;
    float Cosine = 1.0f;

    static PanDirection2D FromAzimuth(float azimuth);
};

// Pairwise 2D vector base amplitude panning over the loudspeakers of one target layout. The layout's
// channels without the low-frequency one, sorted by azimuth, form adjacent pairs around the circle; a
// direction is panned onto the pair whose arc holds it (unit power), every other channel gets 0.
class VBAPanner2D {
public:
    // Refuses (and traces, tag "VBAPannerBase") an empty map, top channels and a single channel.
    bool Initialize(ChannelMap target);
    ChannelMap GetTargetMap() const { return m_Target; }
    uint32_t GetNumChannels() const { return m_NumChannels; }

    // gains: one per target channel, in interleaved order.
    void PanDirection(const PanDirection2D& direction, float* gains) const;
    // The direction spread over an arc of spread x 360 degrees (8 directions, spread 0: just the one),
    // as the root-mean-square of their gains at unit power.
    void PanSpread(const PanDirection2D& direction, float spread, float* gains) const;

private:
    struct Pair {
        uint32_t First, Second; // channel indices
        float Start, Arc;       // radians; the arc runs from Start to Start + Arc
        float QuarterPerArc;    // (pi / 2) / Arc: an offset into the arc times this is the crossfade angle
        bool Crossfade;         // wider than 180 degrees: a cos/sin crossfade over the arc
        float Inverse[4];       // of [sin a1, sin a2; cos a1, cos a2], row-major
    };

    // One pair per loudspeaker: the channels below the top ones, less the low-frequency one.
    static constexpr uint32_t MaxPairs = 12;
    static_assert(TopCenter == 1u << 13, "12 loudspeakers lie below the top channels, less the low-frequency one");

    ChannelMap m_Target;
    uint32_t m_NumChannels = 0;
    std::array<Pair, MaxPairs> m_Pairs{}; // inline: a pan reads them beside the panner
    uint32_t m_PairCount = 0;
};

} // namespace JPL
