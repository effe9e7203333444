/*
 * Pans a direction onto the two neighbouring loudspeakers around it and fills one gain per target
 * channel. Initialize sorts the loudspeakers by azimuth and prepares each neighbouring pair's arc
 * and panning data; PanDirection looks up the pair holding the direction, and PanSpread sums the
 * power of several PanDirection results. Initialize has to succeed first: without pairs, both pans
 * yield only zero gains.
 */
#include "Tovin/Audio/Spatial/VBAPanner2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "Tovin/Audio/Spatial/JPLTrace.h"
#include "Tovin/Audio/Spatial/PanMath.h"

namespace JPL {

namespace {
constexpr float Pi = std::numbers::pi_v<float>;
constexpr float TwoPi = 2.0f * Pi;
constexpr uint32_t SpreadDirections = 8;

// Into [0, 2 pi). A difference of two azimuths lies within one turn either way, so it takes at most one
// step, which compiles to selects rather than branches.
float WrapPositive(float angle)
{
    // The two selects below cover -2 pi up to 4 pi; only angles beyond that need fmod.
    if (angle < -TwoPi || angle >= 2.0f * TwoPi) [[unlikely]] {
        angle = std::fmod(angle, TwoPi);
        while (angle < 0.0f)
            angle += TwoPi;
    }
    angle = angle < 0.0f ? angle + TwoPi : angle;
    // A tiny negative angle plus TwoPi can round to exactly TwoPi; this select turns it into 0 and
    // keeps the range half open.
    return angle >= TwoPi ? angle - TwoPi : angle;
}
} // namespace

PanDirection2D PanDirection2D::FromAzimuth(float azimuth)
{
    return {azimuth, std::sin(azimuth), std::cos(azimuth)};
}

bool VBAPanner2D::Initialize(ChannelMap target)
{
    // Cleared before the checks, so a refused map cannot leave the pairs of an earlier layout in
    // use.
    m_PairCount = 0;
    m_NumChannels = 0;
    m_Target = target;
    if (!target.IsValid()) {
        Trace("VBAPannerBase", "Channel map is invalid.");
        return false;
    }
    if (target.HasTopChannels()) {
        Trace("VBAPannerBase", "Channel map has top channels, cannob be handles by 2D panner.");
        return false;
    }
    if (target.GetNumChannels() == 1) {
        Trace("VBAPannerBase", "Trying to initialize with single target channel, panning is not possible.");
        return false;
    }

    struct Speaker {
        float Azimuth;
        uint32_t Index;
    };
    std::vector<Speaker> speakers;
    const std::vector<EChannel> channels = target.GetChannels();
    for (uint32_t i = 0; i < channels.size(); ++i)
        if (channels[i] != LFE)
            speakers.push_back({GetChannelAzimuth(channels[i]), i});
    m_NumChannels = uint32_t(channels.size());
    // A map of one loudspeaker plus LFE passes the single-channel check above but is refused here.
    if (speakers.size() < 2) {
        Trace("VBAPannerBase", "Trying to initialize with single target channel, panning is not possible.");
        return false;
    }
    std::sort(speakers.begin(), speakers.end(), [](const Speaker& a, const Speaker& b) { return a.Azimuth < b.Azimuth; });

    // The modulo closes the circle with a pair from the last loudspeaker to the first.
    // Loudspeakers at -30 and 30 degrees give two pairs, with arcs of 60 and 300 degrees.
    for (size_t i = 0; i < speakers.size(); ++i) {
        const Speaker& a = speakers[i];
        const Speaker& b = speakers[(i + 1) % speakers.size()];
        Pair pair{};
        pair.First = a.Index;
        pair.Second = b.Index;
        pair.Start = a.Azimuth;
        pair.Arc = WrapPositive(b.Azimuth - a.Azimuth);
        if (pair.Arc == 0.0f)
            pair.Arc = TwoPi;
        pair.QuarterPerArc = Pi * 0.5f / pair.Arc;
        pair.Crossfade = pair.Arc > Pi;
        const float m00 = std::sin(a.Azimuth), m01 = std::sin(b.Azimuth);
        const float m10 = std::cos(a.Azimuth), m11 = std::cos(b.Azimuth);
        // Equals -sin(Arc), so it vanishes for opposite loudspeakers; they have no inverse and use
        // the crossfade, as do arcs above 180 degrees.
        const float det = m00 * m11 - m01 * m10;
        if (!pair.Crossfade && std::abs(det) > 1e-6f) {
            pair.Inverse[0] = m11 / det;
            pair.Inverse[1] = -m01 / det;
            pair.Inverse[2] = -m10 / det;
            pair.Inverse[3] = m00 / det;
        } else {
            pair.Crossfade = true;
        }
        m_Pairs[m_PairCount++] = pair;
    }
    return true;
}

void VBAPanner2D::PanDirection(const PanDirection2D& direction, float* gains) const
{
    const float azimuth = direction.Azimuth;
    uint32_t first = m_NumChannels, second = m_NumChannels; // none: every gain 0
    float g1 = 0.0f, g2 = 0.0f;
    for (uint32_t p = 0; p < m_PairCount; ++p) {
        const Pair& pair = m_Pairs[p];
        // Measured from the pair's start, so an arc crossing the point where azimuths wrap needs
        // just one comparison. A direction exactly on a loudspeaker fits the pairs on both sides,
        // and the first found is used.
        const float offset = WrapPositive(azimuth - pair.Start);
        if (offset > pair.Arc)
            continue;
        if (pair.Crossfade) {
            // The angle runs from 0 at Start to pi / 2 at the arc's end: 150 degrees into a 300
            // degree arc gives 45 degrees, about 0.707 for both gains.
            QuarterSinCos(offset * pair.QuarterPerArc, g2, g1);
        } else {
            const float px = direction.Sine, py = direction.Cosine;
            // Solves for the weights of the two loudspeaker vectors that add up to the direction.
            // Straight ahead between -30 and 30 degrees both are 0.577, and the normalisation
            // makes them 0.707. The clamp removes small negatives from rounding at the arc's ends.
            g1 = std::max(0.0f, pair.Inverse[0] * px + pair.Inverse[1] * py);
            g2 = std::max(0.0f, pair.Inverse[2] * px + pair.Inverse[3] * py);
            const float norm = std::sqrt(g1 * g1 + g2 * g2);
            if (norm > 0.0f) {
                const float scale = 1.0f / norm;
                g1 *= scale;
                g2 *= scale;
            }
        }
        first = pair.First;
        second = pair.Second;
        break;
    }
    // One pass that writes the pair's two gains and zeroes the rest (a handful of channels: no call).
    for (uint32_t c = 0; c < m_NumChannels; ++c)
        gains[c] = c == first ? g1 : (c == second ? g2 : 0.0f);
}

void VBAPanner2D::PanSpread(const PanDirection2D& direction, float spread, float* gains) const
{
    const float azimuth = direction.Azimuth;
    if (spread <= 0.0f) {
        PanDirection(direction, gains);
        return;
    }
    // Both arrays are indexed by channel, so m_NumChannels must not exceed 32.
    float power[32] = {};
    float single[32];
    const float arc = std::min(spread, 1.0f) * TwoPi;
    for (uint32_t k = 0; k < SpreadDirections; ++k) {
        // Centres of eight equal slices, from -0.4375 to 0.4375 of the arc. At full spread the
        // directions lie 45 degrees apart and none falls twice on the seam.
        const float fraction = (float(k) + 0.5f) / float(SpreadDirections) - 0.5f;
        PanDirection(PanDirection2D::FromAzimuth(azimuth + fraction * arc), single);
        for (uint32_t c = 0; c < m_NumChannels; ++c)
            power[c] += single[c] * single[c];
    }
    float total = 0.0f;
    for (uint32_t c = 0; c < m_NumChannels; ++c)
        total += power[c];
    // A total of 0, as when there are no pairs, gives silence instead of a division by zero.
    const float scale = total > 0.0f ? 1.0f / std::sqrt(total) : 0.0f;
    for (uint32_t c = 0; c < m_NumChannels; ++c)
        gains[c] = std::sqrt(power[c]) * scale;
}

} // namespace JPL
