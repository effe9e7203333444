#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Tovin/Audio/Spatial/PanningGains.h"
#include "Tovin/Audio/Spatial/SourceLayout.h"
#include "Tovin/Audio/Spatial/VBAPanner2D.h"

namespace JPL {

// Panners per target layout and source layouts per (source, target) pair, made on first use and kept;
// and per source its panning entry: the gains of each of its targets. Failures are traced with the tag
// "PanningService". Audio thread.
class PanningService {
public:
    // Null when the map cannot be panned onto.
    const VBAPanner2D* GetOrCreatePanner(ChannelMap target);
    const SourceLayout* GetOrCreateSourceLayout(ChannelMap source, ChannelMap target);

    // An entry for the source without targets; false when its layout is refused for the target.
    bool CreatePanningEntry(int32_t source, ChannelMap sourceMap, ChannelMap target);
    bool HasPanningEntry(int32_t source) const { return Find(source) != nullptr; }
    void ReleasePanningEntry(int32_t source);

    // Fills every target of the source's entry for the direction; nothing without an entry.
    void EvaluatePanning(int32_t source, const PanDirection2D& direction, float spread, float focus);
    // Null without an entry for that target.
    const PanningGains* GetPanningGains(int32_t source, ChannelMap target) const;

private:
    struct Target {
        const SourceLayout* Layout;
        uint32_t Mask; // the layout's target map
        PanningGains Gains;
    };
    struct Entry {
        ChannelMap Source;
        std::vector<Target> Targets;
    };

    bool AddSourceTargets(int32_t source, ChannelMap target);
    const Entry* Find(int32_t source) const;
    Entry* Find(int32_t source) { return const_cast<Entry*>(std::as_const(*this).Find(source)); }

    std::map<uint32_t, std::unique_ptr<VBAPanner2D>> m_Panners; // null: refused
    std::map<std::pair<uint32_t, uint32_t>, std::unique_ptr<SourceLayout>> m_Layouts;
    std::vector<std::optional<Entry>> m_Entries; // by source handle (small, dense)
};

} // namespace JPL
