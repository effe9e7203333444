/*
 * Computes and keeps the panning gains of sources, by source handle. Creating an entry looks up or
 * builds the panner and source layout it needs, evaluation has the layout write the gains, and a
 * getter then returns them. Entries point at the shared layouts, and layouts at the shared
 * panners, so both caches must outlive what refers to them.
 */
#include "Tovin/Audio/Spatial/PanningService.h"

#include "Tovin/Audio/Spatial/JPLTrace.h"

namespace JPL {

const VBAPanner2D* PanningService::GetOrCreatePanner(ChannelMap target)
{
    auto found = m_Panners.find(target.GetMask());
    if (found == m_Panners.end()) {
        auto panner = std::make_unique<VBAPanner2D>();
        // A refused map is stored as null, so later requests for it find that result without
        // initializing a panner again.
        if (!panner->Initialize(target))
            panner.reset();
        found = m_Panners.emplace(target.GetMask(), std::move(panner)).first;
    }
    return found->second.get();
}

const SourceLayout* PanningService::GetOrCreateSourceLayout(ChannelMap source, ChannelMap target)
{
    const auto key = std::make_pair(source.GetMask(), target.GetMask());
    if (auto found = m_Layouts.find(key); found != m_Layouts.end())
        return found->second.get();
    const VBAPanner2D* panner = GetOrCreatePanner(target);
    auto layout = std::make_unique<SourceLayout>();
    // Unlike a refused panner, a refused layout is not stored: asking for the pair again retries
    // and traces again.
    if (!panner || !layout->Initialize(source, *panner)) {
        Trace("PanningService", "Failed to initialize SourceLayout");
        return nullptr;
    }
    // The layout lives on the heap behind the map's pointer, so its address holds while the map
    // grows.
    return m_Layouts.emplace(key, std::move(layout)).first->second.get();
}

const PanningService::Entry* PanningService::Find(int32_t source) const
{
    if (source < 0 || size_t(source) >= m_Entries.size() || !m_Entries[size_t(source)])
        return nullptr;
    return &*m_Entries[size_t(source)];
}

void PanningService::ReleasePanningEntry(int32_t source)
{
    if (Find(source))
        m_Entries[size_t(source)].reset();
}

bool PanningService::CreatePanningEntry(int32_t source, ChannelMap sourceMap, ChannelMap target)
{
    // Checked before the entry is touched, so a refused pair leaves an earlier entry of this
    // source as it was.
    if (source < 0 || !GetOrCreateSourceLayout(sourceMap, target))
        return false;
    if (size_t(source) >= m_Entries.size())
        m_Entries.resize(size_t(source) + 1);
    // Replaces an earlier entry together with its targets and gains.
    m_Entries[size_t(source)] = Entry{sourceMap, {}};
    return AddSourceTargets(source, target);
}

bool PanningService::AddSourceTargets(int32_t source, ChannelMap target)
{
    Entry* entry = Find(source);
    if (!entry) {
        Trace("PanningService", "AddSoruceTargets failed because source handle wasn't initialized before adding source "
                                "targets. This is likely because the provided source handle was released previously "
                                "and is no longer valid.");
        return false;
    }
    const SourceLayout* layout = GetOrCreateSourceLayout(entry->Source, target);
    if (!layout)
        return false;
    // The gains start empty and get their shape at the first evaluation.
    entry->Targets.push_back({layout, target.GetMask(), {}});
    return true;
}

void PanningService::EvaluatePanning(int32_t source, const PanDirection2D& direction, float spread, float focus)
{
    Entry* entry = Find(source);
    if (!entry)
        return;
    for (Target& target : entry->Targets)
        target.Layout->Pan(direction, spread, focus, target.Gains);
}

const PanningGains* PanningService::GetPanningGains(int32_t source, ChannelMap target) const
{
    const Entry* entry = Find(source);
    if (!entry)
        return nullptr;
    // A target that was never evaluated gives null as well, so callers don't read a row that isn't
    // there.
    for (const Target& t : entry->Targets)
        if (t.Mask == target.GetMask())
            return t.Gains.Empty() ? nullptr : &t.Gains;
    return nullptr;
}

} // namespace JPL
