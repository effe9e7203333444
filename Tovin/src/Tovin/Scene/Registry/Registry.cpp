/*
 * Hands out the numbers all registries share, component type numbers and stamp blocks, and makes
 * and destroys entities. Freed slots form a linked list threaded through the slot table: Destroy
 * pushes a slot, Create pops one.
 */
#include "Tovin/Scene/Registry/Registry.h"

#include <atomic>
#include <mutex>

namespace Tovin {

uint32_t ComponentTypeCounter::Assign(std::atomic<uint32_t>& slot)
{
    static std::mutex s_Mutex;
    static uint32_t s_Next = 0;
    std::lock_guard lock(s_Mutex);
    // Relaxed suffices because the lock orders this load after earlier stores.
    const uint32_t number = slot.load(std::memory_order_relaxed);
    if (number != UINT32_MAX)
        return number; // another thread numbered the type first
    TV_CORE_VERIFY(s_Next < MaxComponentTypes, "More than {} component types", MaxComponentTypes);
    slot.store(s_Next, std::memory_order_release);
    return s_Next++;
}

void RegistryStamp::TakeBlock()
{
    static std::atomic<uint64_t> s_Next{1}; // 0 is no registry's: an empty cache entry's
    // Blocks need only be disjoint, hence relaxed: the first is 1 to 4096, the next 4097 to 8192.
    t_Next = s_Next.fetch_add(kBlock, std::memory_order_relaxed);
    t_End = t_Next + kBlock;
}

EntityHandle Registry::Create()
{
    TV_ASSERT_REGISTRY_OWNER();
    m_Stamp.Advance();
    if (m_FreeList != NullEntityIndex) {
        const uint32_t index = m_FreeList;
        m_FreeList = EntityIndex(m_Slots[index]);
        // Slot 5, freed at version 0, holds version 1 and becomes handle 0x00100005.
        m_Slots[index] = MakeEntityHandle(index, EntityVersion(m_Slots[index]));
        return m_Slots[index];
    }
    TV_CORE_VERIFY(m_Slots.size() < NullEntityIndex, "Entity slot table is full ({} slots)", m_Slots.size());
    const EntityHandle entity = MakeEntityHandle(uint32_t(m_Slots.size()), 0);
    m_Slots.push_back(entity);
    return entity;
}

void Registry::Destroy(EntityHandle entity)
{
    TV_ASSERT_REGISTRY_OWNER();
    TV_CORE_VERIFY(Valid(entity), "Invalid entity {:#x}", entity);
    m_Stamp.Advance();
    // Indexed, so a listener that creates a pool does not invalidate the walk.
    for (size_t i = m_PoolOrder.size(); i > 0; i--)
        m_PoolOrder[i - 1]->Remove(entity);
    const uint32_t index = EntityIndex(entity);
    // Freed after the listeners, which therefore still see a valid entity. Version 4095 wraps to
    // 0.
    m_Slots[index] = MakeEntityHandle(m_FreeList, EntityVersion(entity) + 1);
    m_FreeList = index;
}

size_t Registry::AliveCount() const
{
    size_t count = 0;
    EachLiveSlot([&](EntityHandle) { count++; });
    return count;
}

} // namespace Tovin
