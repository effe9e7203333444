#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>

#include "Tovin/Core/UUID.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

// The scene's UUID -> Entity map: open addressing over a power-of-two table at most half full, the home
// slot taken from the top bits of a multiplicative hash, entries kept in Robin Hood order (along a run,
// no entry is further from its home than the one after it, plus one). A look-up is one multiplication
// and, mostly, one cache line; a UUID not in the map stops as soon as it passes entries nearer their
// homes than it would be, so a miss costs about what a hit does wherever the UUID lands. Removal
// shifts the entries after it back, so no slot is ever a tombstone.
//
// The members are those of std::unordered_map the engine uses. Iteration order is the table's; an insertion
// invalidates every iterator and reference, a removal those at and after the removed slot.
class EntityIDMap {
public:
    using key_type = UUID;
    using mapped_type = Entity;
    using value_type = std::pair<const UUID, Entity>;
    using size_type = size_t;

private:
    struct Slot {
        value_type Value{UUID(0), Entity()};
        uint32_t Distance = 0; // 0: free; else 1 + how far the entry sits after its home slot
        bool Used() const { return Distance != 0; }
    };

    template <typename SlotType, typename ValueType>
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = EntityIDMap::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = ValueType*;
        using reference = ValueType&;

        Iterator() = default;
        Iterator(SlotType* slot, SlotType* end) : m_Slot(slot), m_End(end) { SkipFree(); }
        // const_iterator from iterator
        template <typename OtherSlot, typename OtherValue>
        Iterator(const Iterator<OtherSlot, OtherValue>& other) : m_Slot(other.m_Slot), m_End(other.m_End)
        {
        }

        reference operator*() const { return m_Slot->Value; }
        pointer operator->() const { return &m_Slot->Value; }
        Iterator& operator++()
        {
            ++m_Slot;
            SkipFree();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        template <typename OtherSlot, typename OtherValue>
        bool operator==(const Iterator<OtherSlot, OtherValue>& other) const
        {
            return m_Slot == other.m_Slot;
        }

    private:
        template <typename, typename>
        friend class Iterator;
        friend class EntityIDMap;

        void SkipFree()
        {
            while (m_Slot != m_End && !m_Slot->Used())
                ++m_Slot;
        }

        SlotType* m_Slot = nullptr;
        SlotType* m_End = nullptr;
    };

public:
    using iterator = Iterator<Slot, value_type>;
    using const_iterator = Iterator<const Slot, const value_type>;

    EntityIDMap() = default;
    EntityIDMap(const EntityIDMap& other);
    EntityIDMap& operator=(const EntityIDMap& other);
    EntityIDMap(EntityIDMap&& other) noexcept;
    EntityIDMap& operator=(EntityIDMap&& other) noexcept;

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    void clear();
    // Room for `count` entries without growing the table.
    void reserve(size_t count);

    iterator begin() { return {m_Slots.get(), m_Slots.get() + m_Capacity}; }
    iterator end() { return {m_Slots.get() + m_Capacity, m_Slots.get() + m_Capacity}; }
    const_iterator begin() const { return {m_Slots.get(), m_Slots.get() + m_Capacity}; }
    const_iterator end() const { return {m_Slots.get() + m_Capacity, m_Slots.get() + m_Capacity}; }

    iterator find(UUID id) { return SlotIterator(FindSlot(id)); }
    const_iterator find(UUID id) const { return SlotIterator(FindSlot(id)); }
    bool contains(UUID id) const { return FindSlot(id) != nullptr; }
    size_t count(UUID id) const { return contains(id) ? 1 : 0; }
    // std::out_of_range for a UUID not in the map, as the standard map throws.
    Entity& at(UUID id);
    const Entity& at(UUID id) const;
    // The entity of that UUID, a null one made for it first when absent.
    Entity& operator[](UUID id) { return try_emplace(id).first->second; }

    // Inserts only when absent; the iterator names the entry either way.
    std::pair<iterator, bool> try_emplace(UUID id, Entity entity = Entity());
    std::pair<iterator, bool> insert(const value_type& value) { return try_emplace(value.first, value.second); }
    size_t erase(UUID id);
    void erase(const_iterator position);

    // The entity of that UUID, or the null Entity: the scene's look-up, inline.
    Entity Get(UUID id) const
    {
        const Slot* slot = FindSlot(id);
        return slot ? slot->Value.second : Entity();
    }

private:
    static constexpr uint64_t HashFactor = 0x9E3779B97F4A7C15ull; // 2^64 / golden ratio

    size_t Home(UUID id) const { return size_t((uint64_t(id) * HashFactor) >> m_Shift); }

    const Slot* FindSlot(UUID id) const
    {
        if (m_Size == 0)
            return nullptr;
        const size_t mask = m_Capacity - 1;
        size_t index = Home(id);
        for (uint32_t distance = 1;; distance++, index = (index + 1) & mask) {
            const Slot& slot = m_Slots[index];
            if (slot.Distance < distance) // free, or an entry nearer its home: the UUID would sit before it
                return nullptr;
            if (slot.Value.first == id)
                return &slot;
        }
    }
    Slot* FindSlot(UUID id) { return const_cast<Slot*>(std::as_const(*this).FindSlot(id)); }

    iterator SlotIterator(Slot* slot) { return slot ? iterator(slot, m_Slots.get() + m_Capacity) : end(); }
    const_iterator SlotIterator(const Slot* slot) const
    {
        return slot ? const_iterator(slot, m_Slots.get() + m_Capacity) : end();
    }
    // Makes a table of `capacity` slots (a power of two) and enters the current entries into it.
    void Rehash(size_t capacity);
    // Enters an entry known to be absent into a table with room; returns its slot.
    Slot& Place(const value_type& value);
    void EraseSlot(size_t index);

    std::unique_ptr<Slot[]> m_Slots;
    size_t m_Capacity = 0; // 0 or a power of two
    size_t m_Size = 0;
    uint32_t m_Shift = 64; // 64 - log2(capacity)
};

} // namespace Tovin
