#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Tovin/Scene/GraphEvent.h"

namespace Tovin::NodeGraph {

// A fixed ring of the events a graph (motion or animation) sends out, for one pushing and one draining thread: the pusher stores
// only WriteIndex (after the slot), the drainer only ReadIndex (after reading the slot). Holds at most
// Capacity entries; a push into a full queue is dropped. Allocated once, never grows.
class EventQueue {
public:
    static constexpr int32_t Capacity = 1024;

    EventQueue() : m_Slots(std::make_unique<GraphEvent[]>(Capacity + 1)) {}

    // False when the queue was full and the event dropped.
    bool Push(const GraphEvent& event)
    {
        const uint32_t write = WriteIndex.load();
        const uint32_t next = Advance(write);
        if (next == ReadIndex.load())
            return false;
        m_Slots[write] = event;
        WriteIndex.store(next);
        return true;
    }
    // False when empty.
    bool Pop(GraphEvent& event)
    {
        const uint32_t read = ReadIndex.load();
        if (read == WriteIndex.load())
            return false;
        event = m_Slots[read];
        ReadIndex.store(Advance(read));
        return true;
    }
    bool IsEmpty() const { return ReadIndex.load() == WriteIndex.load(); }

    // Pops every event oldest first, also what the callback pushes meanwhile; a null callback discards them.
    using Handler = void (*)(void* context, const GraphEvent& event);
    void Drain(void* context, Handler callback)
    {
        GraphEvent event;
        while (Pop(event)) {
            if (callback)
                callback(context, event);
        }
    }

    std::atomic<uint32_t> ReadIndex = 0;
    std::atomic<uint32_t> WriteIndex = 0;

private:
    static uint32_t Advance(uint32_t index) { return index == uint32_t(Capacity) ? 0 : index + 1; }

    std::unique_ptr<GraphEvent[]> m_Slots;
};

} // namespace Tovin::NodeGraph
