/*
 * Keeps the table of registered events behind one shared mutex: queries take it shared, changes
 * take it exclusively, and event data leaves by value, so no reference into the map outlives a
 * lock. An event is added first and its voices are then listed and unlisted by ID. When
 * RemoveSource reports that no voice is left, the entry still stays in the map until RemoveEvent
 * erases it.
 */
#include "Tovin/Audio/EventRegistry.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "Tovin/Core/Log.h"

namespace Tovin::Audio {

namespace {
    // The last ID given out: the first event gets 0 + 1 = 1, which leaves 0 free to mean none.
    std::atomic<EventID> s_LastID = 0;
}

EventRegistry::EventRegistry() : m_Events(8)
{
    m_Events.max_load_factor(1.0f);
}

EventID EventRegistry::AddEvent(EventInfo& info)
{
    std::unique_lock lock(m_Mutex);
    // Set before the copy below, so the stored entry carries the same ID as the caller's struct.
    info.ID = s_LastID.fetch_add(1) + 1;
    m_Events[info.ID] = info;
    return info.ID;
}

bool EventRegistry::AddSource(EventID event, uint32_t source)
{
    std::unique_lock lock(m_Mutex);
    auto it = m_Events.find(event);
    if (it == m_Events.end())
        return false;
    it->second.Sources.push_back(source);
    return true;
}

int32_t EventRegistry::GetNumEvents() const
{
    std::shared_lock lock(m_Mutex);
    return int32_t(m_Events.size());
}

std::optional<EventInfo> EventRegistry::GetEventInfo(EventID event) const
{
    std::shared_lock lock(m_Mutex);
    auto it = m_Events.find(event);
    if (it == m_Events.end())
        return std::nullopt;
    return it->second;
}

int32_t EventRegistry::GetNumSources(EventID event) const
{
    std::shared_lock lock(m_Mutex);
    auto it = m_Events.find(event);
    return it != m_Events.end() ? int32_t(it->second.Sources.size()) : 0;
}

bool EventRegistry::RemoveSource(EventID event, uint32_t source)
{
    bool listed = false;
    bool empty = true;
    {
        std::unique_lock lock(m_Mutex);
        auto it = m_Events.find(event);
        if (it != m_Events.end()) {
            std::vector<uint32_t>& sources = it->second.Sources;
            auto found = std::find(sources.begin(), sources.end(), source);
            listed = found != sources.end();
            if (listed)
                sources.erase(found);
            empty = sources.empty();
        }
    }
    // Logged after the inner scope has released the mutex, so other threads do not wait on the
    // logger.
    if (!listed)
        TV_CORE_ERROR("Audio. EventRegistry. Attempted to remove source that's not associated to any Event in registry.");
    return empty;
}

bool EventRegistry::RemoveEvent(EventID event)
{
    std::unique_lock lock(m_Mutex);
    return m_Events.erase(event) > 0;
}

} // namespace Tovin::Audio
