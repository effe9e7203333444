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

void SourceLayout::Pan(float azimuth, float spread, float focus, std::vector<std::vector<float>>& rows) const
{
    const uint32_t targets = m_Panner->GetNumChannels();
    const float pull = 1.0f - std::clamp(focus, 0.0f, 1.0f);
    rows.resize(m_Azimuths.size());
    for (size_t c = 0; c < m_Azimuths.size(); ++c) {
        rows[c].resize(targets);
        // Full focus points every channel the same way.
        if (c > 0 && pull == 0.0f)
            std::copy(rows[0].begin(), rows[0].end(), rows[c].begin());
        else
            m_Panner->PanSpread(azimuth + pull * m_Azimuths[c], spread, rows[c].data());
    }
}

} // namespace JPL
