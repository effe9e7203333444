/*
 * Pans the channels of a source layout around one direction. Initialization checks the map and
 * stores an azimuth per channel; panning scales those azimuths by the focus, adds them to the
 * source direction and lets the panner fill one gain row per channel.
 */
#include "Tovin/Audio/Spatial/SourceLayout.h"

#include <algorithm>

#include "Tovin/Audio/Spatial/JPLTrace.h"
#include "Tovin/Audio/Spatial/VBAPanner2D.h"

namespace JPL {

bool SourceLayout::Initialize(ChannelMap source, const VBAPanner2D& panner)
{
    m_Source = source;
    // Kept as a plain pointer, so the panner must outlive this layout.
    m_Panner = &panner;
    m_Azimuths.clear();
    if (!source.IsValid()) {
        Trace("Panning2D", "Failed to initialize SourceLayout, provided invalid channel map.");
        return false;
    }
    if (source.HasTopChannels()) {
        Trace("Panning2D", "Failed to initialize SourceLayout for VBAPPanner, provided channel map has top channels "
                           "that don't participate in panning.");
        return false;
    }
    const std::vector<EChannel> channels = source.GetChannels();
    // A lone channel sits at 0 whatever its bit, so a mono source is panned exactly at the source
    // direction.
    for (EChannel channel : channels)
        m_Azimuths.push_back(channels.size() == 1 ? 0.0f : GetChannelAzimuth(channel));
    return true;
}

void SourceLayout::Pan(const PanDirection2D& direction, float spread, float focus, PanningGains& gains) const
{
    const uint32_t targets = m_Panner->GetNumChannels();
    // Focus 0.5 halves the offsets: front left at -0.785 is panned 0.393 to the left of the
    // direction.
    const float pull = 1.0f - std::clamp(focus, 0.0f, 1.0f);
    gains.Resize(uint32_t(m_Azimuths.size()), targets);
    for (uint32_t c = 0; c < m_Azimuths.size(); ++c) {
        float* row = gains.Row(c);
        // Full focus points every channel the same way.
        if (c > 0 && pull == 0.0f) {
            // Row 0 was filled in the first pass and would come out the same here, so it is
            // copied.
            const float* first = gains.Row(0);
            for (uint32_t t = 0; t < targets; ++t)
                row[t] = first[t];
        }
        else if (const float offset = pull * m_Azimuths[c]; offset == 0.0f)
            m_Panner->PanSpread(direction, spread, row);
        else
            m_Panner->PanSpread(PanDirection2D::FromAzimuth(direction.Azimuth + offset), spread, row);
    }
}

} // namespace JPL
