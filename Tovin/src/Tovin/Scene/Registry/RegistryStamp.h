#pragma once

#include <atomic>
#include <cstdint>

namespace Tovin {

// The values registries take as their stamps: every change of every registry takes the next, so no value is
// ever shown twice in the process, by one registry or two, and a cache that holds an entry while a
// registry's stamp equals the one it kept needs no other proof that the registry is the one it was found in.
// Each thread takes values from a block of its own, so a change costs no locked instruction; 64 bits do not
// run out.
class RegistryStamp {
public:
    static uint64_t Next()
    {
        if (t_Next == t_End) [[unlikely]]
            TakeBlock();
        return t_Next++;
    }

private:
    static constexpr uint64_t kBlock = 4096;
    static void TakeBlock(); // the next kBlock values of the process for this thread

    static inline constinit thread_local uint64_t t_Next = 0;
    static inline constinit thread_local uint64_t t_End = 0;
};

// A registry's stamp, which every change advances to the next RegistryStamp. One cell at a time may be
// watched (the registry of the scene the scripts run in): its value is then kept beside the watch too, so a
// cache of that registry checks an entry with one load and no pointer to the registry. While no cell is
// watched the watched value is 0, which no registry shows.
class RegistryStampCell {
public:
    RegistryStampCell() : m_Value(RegistryStamp::Next()) {}
    ~RegistryStampCell()
    {
        if (s_Watched.load(std::memory_order_relaxed) == this)
            Watch(nullptr);
    }
    RegistryStampCell(const RegistryStampCell&) = delete;
    RegistryStampCell& operator=(const RegistryStampCell&) = delete;

    uint64_t Value() const { return m_Value; }
    void Advance()
    {
        m_Value = RegistryStamp::Next();
        if (s_Watched.load(std::memory_order_relaxed) == this)
            s_WatchedValue.store(m_Value, std::memory_order_relaxed);
    }

    // Watches that cell (null: none) from now on. The watched cell's owner thread changes it.
    static void Watch(const RegistryStampCell* cell)
    {
        s_Watched.store(cell, std::memory_order_relaxed);
        s_WatchedValue.store(cell ? cell->m_Value : 0, std::memory_order_relaxed);
    }
    static uint64_t WatchedValue() { return s_WatchedValue.load(std::memory_order_relaxed); }

private:
    uint64_t m_Value;
    static inline constinit std::atomic<const RegistryStampCell*> s_Watched{nullptr};
    static inline constinit std::atomic<uint64_t> s_WatchedValue{0};
};

} // namespace Tovin
