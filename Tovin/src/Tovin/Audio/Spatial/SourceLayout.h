#pragma once

#include <vector>

#include "Tovin/Audio/Spatial/ChannelMap.h"
#include "Tovin/Audio/Spatial/PanningGains.h"

namespace JPL {

class VBAPanner2D;
struct PanDirection2D;

// How the channels of one source layout are panned onto one target layout: each source channel keeps its
// own azimuth in the source's layout (a mono source's is 0), which focus pulls onto the source direction.
class SourceLayout {
public:
    // Refuses (and traces, tag "Panning2D") an empty source map and a source map with top channels.
    bool Initialize(ChannelMap source, const VBAPanner2D& panner);

    ChannelMap GetSourceMap() const { return m_Source; }
    const VBAPanner2D* GetPanner() const { return m_Panner; }
    uint32_t GetNumSourceChannels() const { return uint32_t(m_Azimuths.size()); }

    // gains: one row per source channel, each the target's channel count of gains.
    void Pan(const PanDirection2D& direction, float spread, float focus, PanningGains& gains) const;

private:
    ChannelMap m_Source;
    const VBAPanner2D* m_Panner = nullptr;
    std::vector<float> m_Azimuths;
};

} // namespace JPL
