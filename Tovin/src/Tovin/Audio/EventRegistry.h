#pragma once

#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "Tovin/Audio/AudioCommands.h"
#include "Tovin/Core/UUID.h"

namespace Tovin::Audio {

// A posted trigger; 0 means none. IDs come from one process-wide counter and are never reused.
using EventID = uint32_t;

// One playing event, copied in and out by value (the command is shared).
struct EventInfo {
    EventID ID = 0;
    CommandID TriggerID;
    UUID ObjectID = 0;                 // the game object the event plays on
    std::vector<uint32_t> Sources;     // voice slots, in the order they started
    SharedCommand Command;             // the event's own copy of its trigger
};

// The playing events. Any thread: the game thread registers events while the audio thread adds and
// removes their voices. No operation calls out while it holds the lock.
class EventRegistry {
public:
    EventRegistry();

    // Draws the next ID and writes it into `info` and the new entry.
    EventID AddEvent(EventInfo& info);
    // False, creating nothing, for an event that is not registered.
    bool AddSource(EventID event, uint32_t source);
    int32_t GetNumEvents() const;
    // A copy; empty when the event is not registered (it may have ended meanwhile).
    std::optional<EventInfo> GetEventInfo(EventID event) const;
    // 0 for an event that is not registered.
    int32_t GetNumSources(EventID event) const;
    // Removes the first occurrence; a source the event does not list is logged. True when the event has no
    // source left (also when it is not registered).
    bool RemoveSource(EventID event, uint32_t source);
    // False when the event was not registered.
    bool RemoveEvent(EventID event);

private:
    mutable std::shared_mutex m_Mutex;
    std::unordered_map<EventID, EventInfo> m_Events;
};

} // namespace Tovin::Audio
