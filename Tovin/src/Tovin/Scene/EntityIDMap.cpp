/*
 * Implements the growth, insertion, removal and copying behind the scene's UUID look-up.
 * try_emplace looks for the key first, grows the table if needed and then lets Place find the
 * slot; Rehash uses Place again to refill a larger table. Place and EraseSlot must both preserve
 * the order of distances, because FindSlot ends a search early by relying on it.
 */
#include "Tovin/Scene/EntityIDMap.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace Tovin {

namespace {
// The first insertion goes from no table at all straight to 16 slots.
constexpr size_t MinCapacity = 16;
}

EntityIDMap::EntityIDMap(const EntityIDMap& other)
{
    *this = other;
}

EntityIDMap& EntityIDMap::operator=(const EntityIDMap& other)
{
    // Without this test, clear would drop the entries before they could be copied.
    if (this == &other)
        return *this;
    clear();
    reserve(other.m_Size);
    for (const value_type& entry : other)
        try_emplace(entry.first, entry.second);
    return *this;
}

EntityIDMap::EntityIDMap(EntityIDMap&& other) noexcept
    : m_Slots(std::move(other.m_Slots)), m_Capacity(other.m_Capacity), m_Size(other.m_Size), m_Shift(other.m_Shift)
{
    // The source is left as an empty map with no table; a capacity that outlived its slots would
    // send later insertions through a null pointer.
    other.m_Capacity = 0;
    other.m_Size = 0;
    other.m_Shift = 64;
}

EntityIDMap& EntityIDMap::operator=(EntityIDMap&& other) noexcept
{
    if (this != &other) {
        m_Slots = std::move(other.m_Slots);
        m_Capacity = std::exchange(other.m_Capacity, 0);
        m_Size = std::exchange(other.m_Size, 0);
        m_Shift = std::exchange(other.m_Shift, 64u);
    }
    return *this;
}

void EntityIDMap::clear()
{
    m_Slots.reset();
    m_Capacity = 0;
    m_Size = 0;
    // A shift of 64 would be undefined in Home, but FindSlot returns early on an empty map and
    // insertion makes a table before Place runs.
    m_Shift = 64;
}

void EntityIDMap::reserve(size_t count)
{
    // At most half full.
    const size_t wanted = std::bit_ceil(std::max(MinCapacity, count * 2));
    if (wanted > m_Capacity)
        Rehash(wanted);
}

Entity& EntityIDMap::at(UUID id)
{
    Slot* slot = FindSlot(id);
    if (!slot)
        throw std::out_of_range("EntityIDMap::at: no entity with that UUID");
    return slot->Value.second;
}

const Entity& EntityIDMap::at(UUID id) const
{
    const Slot* slot = FindSlot(id);
    if (!slot)
        throw std::out_of_range("EntityIDMap::at: no entity with that UUID");
    return slot->Value.second;
}

std::pair<EntityIDMap::iterator, bool> EntityIDMap::try_emplace(UUID id, Entity entity)
{
    if (Slot* found = FindSlot(id))
        return {SlotIterator(found), false};
    // With 16 slots the eighth entry still fits, as 8 * 2 is 16; the ninth asks for 18, which
    // rounds up to 32 slots.
    if ((m_Size + 1) * 2 > m_Capacity)
        reserve(m_Size + 1);
    Slot& slot = Place({id, entity});
    // Counted here and not in Place, so that Rehash can re-enter entries without changing the
    // size.
    m_Size++;
    return {SlotIterator(&slot), true};
}

size_t EntityIDMap::erase(UUID id)
{
    Slot* slot = FindSlot(id);
    if (!slot)
        return 0;
    EraseSlot(size_t(slot - m_Slots.get()));
    return 1;
}

void EntityIDMap::erase(const_iterator position)
{
    // The position must name an entry, not end(). The next entry may be shifted into this very
    // slot, so a loop that erases and then advances can skip it.
    EraseSlot(size_t(position.m_Slot - m_Slots.get()));
}

namespace {
template <typename Slot, typename Value>
void Store(Slot& slot, const Value& value, uint32_t distance)
{
    // The key in the pair is const, so the pair cannot be assigned and is rebuilt in place. The
    // value must not live in the slot being written, since it is destroyed before the copy.
    std::destroy_at(&slot.Value);
    std::construct_at(&slot.Value, value);
    slot.Distance = distance;
}
} // namespace

// Walks from the home slot; an entry nearer its own home than the carried one is would be gives up its
// slot and is carried on in turn, until a free slot takes the last one carried.
EntityIDMap::Slot& EntityIDMap::Place(const value_type& value)
{
    // The capacity is a power of two, so masking wraps the index from the last slot to the first.
    // The loop ends because the table always has a free slot.
    const size_t mask = m_Capacity - 1;
    value_type carried = value;
    uint32_t distance = 1;
    Slot* placed = nullptr;
    for (size_t index = Home(value.first);; index = (index + 1) & mask, distance++) {
        Slot& slot = m_Slots[index];
        if (!slot.Used()) {
            Store(slot, carried, distance);
            return placed ? *placed : slot;
        }
        // A carried entry at distance 3 takes the slot of one at distance 1; the displaced entry
        // goes on from 1 and is tried in the next slot at 2.
        if (slot.Distance < distance) {
            const value_type displaced = slot.Value;
            const uint32_t displacedDistance = slot.Distance;
            Store(slot, carried, distance);
            std::destroy_at(&carried);
            std::construct_at(&carried, displaced);
            distance = displacedDistance;
            // Only the first swap stores the new entry; later ones move older entries, so the
            // returned slot must not follow them.
            if (!placed)
                placed = &slot;
        }
    }
}

void EntityIDMap::Rehash(size_t capacity)
{
    std::unique_ptr<Slot[]> previous = std::move(m_Slots);
    const size_t previousCapacity = m_Capacity;
    m_Slots = std::make_unique<Slot[]>(capacity);
    m_Capacity = capacity;
    // For 16 slots the shift is 64 - 4 = 60, which leaves the top four bits, an index from 0 to
    // 15. It must be set before Place calls Home.
    m_Shift = uint32_t(64 - std::countr_zero(capacity));
    for (size_t index = 0; index < previousCapacity; index++)
        if (previous[index].Used())
            Place(previous[index].Value);
}

// Backward shift: the entries after the hole that are not at their home move one slot back, so the
// order holds without tombstones.
void EntityIDMap::EraseSlot(size_t hole)
{
    const size_t mask = m_Capacity - 1;
    // Distances 1, 2, 2 with the first erased become 1, 1 and a free slot. The shift stops at a
    // free slot or at an entry already at its home, which would become unreachable if moved back.
    for (size_t next = (hole + 1) & mask; m_Slots[next].Distance > 1; next = (next + 1) & mask) {
        Store(m_Slots[hole], m_Slots[next].Value, m_Slots[next].Distance - 1);
        hole = next;
    }
    // Distance 0 is what frees the slot, not the zero key, so UUID 0 can still be stored as an
    // ordinary key.
    Store(m_Slots[hole], value_type{UUID(0), Entity()}, 0);
    m_Size--;
}

} // namespace Tovin
