#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Tovin::SoundGraph {

// A fixed ring for one producer thread and one consumer thread; neither side locks or allocates. Reset(n)
// makes room for n items (n + 1 slots, one always free to tell full from empty).
template <typename T>
class SampleQueue {
public:
    SampleQueue() { Reset(1); }

    // Not while either side is using the queue.
    void Reset(uint32_t capacity)
    {
        LastIndex = capacity;
        ReadPosition.store(0, std::memory_order_relaxed);
        WritePosition.store(0, std::memory_order_relaxed);
        Slots.assign(size_t(capacity) + 1, T());
    }

    // False, and the item is not stored, when the queue is full.
    bool Push(const T& item)
    {
        const uint32_t write = WritePosition.load(std::memory_order_relaxed);
        const uint32_t next = write == LastIndex ? 0 : write + 1;
        if (next == ReadPosition.load(std::memory_order_acquire))
            return false;
        Slots[write] = item;
        WritePosition.store(next, std::memory_order_release);
        return true;
    }

    // The oldest item, moved out, or nothing when the queue is empty.
    std::optional<T> Pop()
    {
        const uint32_t read = ReadPosition.load(std::memory_order_relaxed);
        if (read == WritePosition.load(std::memory_order_acquire))
            return std::nullopt;
        std::optional<T> item(std::move(Slots[read]));
        ReadPosition.store(read == LastIndex ? 0 : read + 1, std::memory_order_release);
        return item;
    }

    uint32_t GetCapacity() const { return LastIndex; }

    uint32_t LastIndex = 0;
    std::atomic<uint32_t> ReadPosition{0};
    std::atomic<uint32_t> WritePosition{0};
    std::vector<T> Slots;
};

} // namespace Tovin::SoundGraph
