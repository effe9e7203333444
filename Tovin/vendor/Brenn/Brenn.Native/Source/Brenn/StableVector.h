#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace Brenn {

// Append-only container whose elements never move: element i lives in slot i % 256 of page i / 256.
// An element's address stays valid until Clear or destruction. Readers on any thread may read the
// elements below GetElementCount() while one thread appends; old page tables are kept until
// destruction, so a reader holding one stays valid. Insert takes the growth lock, EmplaceBack does
// not and serves containers filled only on one thread.
template<typename T>
class StableVector
{
public:
    static constexpr uint32_t PageSize = 256;

    StableVector() = default;
    StableVector(const StableVector&) = delete;
    StableVector& operator=(const StableVector&) = delete;
    ~StableVector() { Clear(); }

    template<typename U>
    std::pair<uint32_t, T*> Insert(U&& value)
    {
        if (m_ElementCount.load(std::memory_order_relaxed) >= m_Capacity.load(std::memory_order_relaxed)) {
            std::unique_lock lock(m_GrowthLock);
            if (m_ElementCount.load(std::memory_order_relaxed) >= m_Capacity.load(std::memory_order_relaxed))
                AddPage();
        }
        const uint32_t index = m_ElementCount.load(std::memory_order_relaxed);
        T* element = SlotOf(index);
        *element = std::forward<U>(value);
        Publish(index);
        return {index, element};
    }

    std::pair<uint32_t, T*> EmplaceBack()
    {
        if (m_ElementCount.load(std::memory_order_relaxed) >= m_Capacity.load(std::memory_order_relaxed))
            AddPage();
        const uint32_t index = m_ElementCount.load(std::memory_order_relaxed);
        T* element = SlotOf(index);
        Publish(index);
        return {index, element};
    }

    // Any thread, for an index below a count this thread has read.
    T& operator[](uint32_t index) { return *SlotOf(index); }
    const T& operator[](uint32_t index) const { return *SlotOf(index); }

    uint32_t GetElementCount() const { return m_ElementCount.load(std::memory_order_acquire); }
    uint32_t GetCapacity() const { return m_Capacity.load(std::memory_order_acquire); }
    uint64_t GetPageTableCapacity() const { return m_PageTableCapacity; }

    // Destroys every element; no reader may hold an element or run concurrently.
    void Clear()
    {
        const uint32_t pageCount = m_Capacity.load(std::memory_order_relaxed) / PageSize;
        T** table = m_PageTable.load(std::memory_order_relaxed);
        for (uint32_t page = 0; page < pageCount; ++page) {
            for (uint32_t slot = 0; slot < PageSize; ++slot)
                table[page][slot].~T();
            ::operator delete(static_cast<void*>(table[page]), std::align_val_t(alignof(T)));
        }
        for (T** old : m_PageTables)
            delete[] old;
        m_PageTables.clear();
        m_PageTable.store(nullptr, std::memory_order_relaxed);
        m_PageTableCapacity = 0;
        m_Capacity.store(0, std::memory_order_relaxed);
        m_ElementCount.store(0, std::memory_order_relaxed);
    }

private:
    T* SlotOf(uint32_t index) const
    {
        return m_PageTable.load(std::memory_order_acquire)[index / PageSize] + index % PageSize;
    }

    // The element is complete before readers can see the new count.
    void Publish(uint32_t index) { m_ElementCount.store(index + 1, std::memory_order_release); }

    void AddPage()
    {
        void* memory = ::operator new(sizeof(T) * PageSize, std::align_val_t(alignof(T)));
        std::memset(memory, 0, sizeof(T) * PageSize);
        T* page = static_cast<T*>(memory);
        for (uint32_t slot = 0; slot < PageSize; ++slot)
            new (page + slot) T();

        const uint64_t pageIndex = m_ElementCount.load(std::memory_order_relaxed) / PageSize;
        T** table = m_PageTable.load(std::memory_order_relaxed);
        if (pageIndex >= m_PageTableCapacity) {
            const uint64_t newCapacity = m_PageTableCapacity * 2 < 18 ? 16 : m_PageTableCapacity * 2;
            T** grown = new T*[newCapacity]();
            if (table)
                std::memcpy(grown, table, sizeof(T*) * m_PageTableCapacity);
            m_PageTables.push_back(grown);
            m_PageTableCapacity = newCapacity;
            table = grown;
        }
        table[pageIndex] = page;
        m_PageTable.store(table, std::memory_order_release);
        m_Capacity.fetch_add(PageSize, std::memory_order_release);
    }

    std::shared_mutex m_GrowthLock;
    std::vector<T**> m_PageTables; // every table ever allocated, freed on Clear
    std::atomic<T**> m_PageTable = nullptr;
    std::atomic<uint32_t> m_ElementCount = 0;
    std::atomic<uint32_t> m_Capacity = 0;
    uint64_t m_PageTableCapacity = 0;
};

} // namespace Brenn
