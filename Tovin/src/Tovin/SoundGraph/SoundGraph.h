#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "Tovin/Core/Ref.h"

namespace Tovin::SoundGraph {

// A single-reader single-writer queue: the device thread pushes, the audio thread pops.
template <typename T>
class SpscQueue {
public:
    explicit SpscQueue(size_t capacity = 1024) { Reset(capacity); }

    // Not while either side is using the queue.
    void Reset(size_t capacity)
    {
        m_Capacity = capacity;
        m_Read.store(0);
        m_Write.store(0);
        m_Storage.assign(capacity + 1, T());
    }

    bool Push(const T& item)
    {
        const size_t write = m_Write.load(std::memory_order_relaxed);
        const size_t next = (write + 1) % m_Storage.size();
        if (next == m_Read.load(std::memory_order_acquire))
            return false;
        m_Storage[write] = item;
        m_Write.store(next, std::memory_order_release);
        return true;
    }

    bool Pop(T& item)
    {
        const size_t read = m_Read.load(std::memory_order_relaxed);
        if (read == m_Write.load(std::memory_order_acquire))
            return false;
        item = m_Storage[read];
        m_Read.store((read + 1) % m_Storage.size(), std::memory_order_release);
        return true;
    }

    size_t GetCapacity() const { return m_Capacity; }
    size_t GetStorageSize() const { return m_Storage.size(); }
    size_t GetReadPosition() const { return m_Read.load(); }
    size_t GetWritePosition() const { return m_Write.load(); }

private:
    size_t m_Capacity = 0;
    std::atomic<size_t> m_Read{0};
    std::atomic<size_t> m_Write{0};
    std::vector<T> m_Storage;
};

// An event or a console message the graph posts from the device thread.
struct OutgoingEvent {
    uint32_t EndpointID = 0;
    float Value = 0.0f;
};
struct OutgoingMessage {
    uint32_t EndpointID = 0;
    std::string Text;
};

// A live sound graph, evaluated in the audio callback by the sound graph source that holds it.
class SoundGraph : public RefCounted {
public:
    SoundGraph();
    ~SoundGraph() override;

    SpscQueue<OutgoingEvent> OutgoingEvents;
    SpscQueue<OutgoingMessage> OutgoingMessages;
};

} // namespace Tovin::SoundGraph
