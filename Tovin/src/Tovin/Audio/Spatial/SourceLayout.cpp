#include "Tovin/Audio/Spatial/SourceLayout.h"

#include <algorithm>

#include "Tovin/Audio/Spatial/JPLTrace.h"
#include "Tovin/Audio/Spatial/VBAPanner2D.h"

namespace JPL {

bool SourceLayout::Initialize(ChannelMap source, const VBAPanner2D& panner)
{
    m_Source = source;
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
    for (EChannel channel : channels)
        m_Azimuths.push_back(channels.size() == 1 ? 0.0f : GetChannelAzimuth(channel));
    return true;
}

void SourceLayout::Pan(const PanDirection2D& direction, float spread, float focus,
                       std::vector<std::vector<float>>& rows) const
{
    const uint32_t targets = m_Panner->GetNumChannels();
    const float pull = 1.0f - std::clamp(focus, 0.0f, 1.0f);
    rows.resize(m_Azimuths.size());
    for (size_t c = 0; c < m_Azimuths.size(); ++c) {
        rows[c].resize(targets);
        // Full focus points every channel the same way.
        if (c > 0 && pull == 0.0f)
            for (uint32_t t = 0; t < targets; ++t)
                rows[c][t] = rows[0][t];
        else if (const float offset = pull * m_Azimuths[c]; offset == 0.0f)
            m_Panner->PanSpread(direction, spread, rows[c].data());
        else
            m_Panner->PanSpread(PanDirection2D::FromAzimuth(direction.Azimuth + offset), spread, rows[c].data());
    }
}

} // namespace JPL
