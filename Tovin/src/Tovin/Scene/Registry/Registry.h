#pragma once

#include <array>
#include <memory>
#include <thread>
#include <vector>

#include "Tovin/Core/Assert.h"
#include "Tovin/Scene/Registry/RegistryStamp.h"
#include "Tovin/Scene/Registry/TypeIndex.h"
#include "Tovin/Scene/Registry/View.h"

#define TV_ASSERT_REGISTRY_OWNER() TV_CORE_ASSERT(IsOwnerThread(), "Registry used off the thread that created it")

namespace Tovin {

// Entity slots and one component pool per type. Only the thread that created the registry (its owner:
// the main thread for the application's scenes, the asset thread for what it builds) may use it; no
// locks, no exceptions. Builds with asserts on check the owner where entities and components are made and
// destroyed. Pools are created on first use and live as long as the registry; destroying the registry
// destroys every remaining record without raising any signal.
class Registry {
public:
    Registry() = default;
    // Pools go in type-index order.
    ~Registry()
    {
        for (std::unique_ptr<PoolBase>& pool : m_Pools)
            pool.reset();
    }
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Reuses the most recently freed slot (its version already raised), else appends one.
    EntityHandle Create();
    // Removes the entity from every pool holding it (newest pool first, destroy listeners
    // running), then frees its slot. The entity must be valid.
    void Destroy(EntityHandle entity);
    // The slot at the entity's index holds exactly this handle.
    bool Valid(EntityHandle entity) const
    {
        const uint32_t index = EntityIndex(entity);
        return index < m_Slots.size() && m_Slots[index] == entity;
    }
    size_t SlotCount() const { return m_Slots.size(); }
    // Changes whenever an entity is made or destroyed or a pool's records may have moved (a record added
    // or removed, a pool grown or sorted), and on Touch, to a RegistryStamp no registry of the process has
    // shown before, so a cache that keeps a handle or a record's address with the stamp it was found under
    // holds exactly while this registry's stamp is the same.
    uint64_t Stamp() const { return m_Stamp.Value(); }
    // For an owner that changes what its caches of this registry map to (the scene's UUID map).
    void Touch() { m_Stamp.Advance(); }
    // Keeps that registry's stamp (none: null) where WatchedStamp reads it, until another is watched or the
    // registry goes. A cache entry found in it holds while WatchedStamp equals the stamp the entry kept.
    static void Watch(const Registry* registry) { RegistryStampCell::Watch(registry ? &registry->m_Stamp : nullptr); }
    // The watched registry's Stamp, or 0 (no registry's) while none is watched; one load.
    static uint64_t WatchedStamp() { return RegistryStampCell::WatchedValue(); }
    bool IsOwnerThread() const { return std::this_thread::get_id() == m_Owner; }
    // Makes the calling thread the owner. For the one thread left holding a registry whose builder has let
    // go of it: a prefab scene built on the asset thread is released on the main thread.
    void AdoptByCurrentThread() { m_Owner = std::this_thread::get_id(); }
    size_t AliveCount() const;

    // fn(entity) for each live slot, from the last slot to the first.
    template <typename Fn>
    void EachLiveSlot(Fn&& fn) const
    {
        for (size_t index = m_Slots.size(); index > 0; index--) {
            const EntityHandle entity = m_Slots[index - 1];
            if (EntityIndex(entity) == index - 1)
                fn(entity);
        }
    }

    template <typename T>
    Pool<T>& Storage()
    {
        const uint32_t type = ComponentTypeIndex<T>();
        if (!m_Pools[type]) {
            m_Pools[type] = std::make_unique<Pool<T>>(*this, m_Stamp);
            m_PoolOrder.push_back(m_Pools[type].get());
        }
        return static_cast<Pool<T>&>(*m_Pools[type]);
    }
    // Null when T's pool was never created.
    template <typename T>
    Pool<T>* FindStorage() const
    {
        const uint32_t type = PeekComponentTypeIndex<T>();
        return type < MaxComponentTypes ? static_cast<Pool<T>*>(m_Pools[type].get()) : nullptr;
    }

    // Room in T's pool for `count` more records (the pool is created when missing).
    template <typename T>
    void ReserveMore(size_t count)
    {
        TV_ASSERT_REGISTRY_OWNER();
        Storage<T>().ReserveMore(count);
    }

    template <typename T, typename... Args>
    T& Emplace(EntityHandle entity, Args&&... args)
    {
        TV_ASSERT_REGISTRY_OWNER();
        TV_CORE_VERIFY(Valid(entity), "Invalid entity {:#x}", entity);
        return Storage<T>().Emplace(entity, std::forward<Args>(args)...);
    }
    // Emplace for a caller that has checked the entity is valid and holds no T.
    template <typename T, typename... Args>
    T& EmplaceAbsent(EntityHandle entity, Args&&... args)
    {
        TV_ASSERT_REGISTRY_OWNER();
        return Storage<T>().EmplaceAbsent(entity, std::forward<Args>(args)...);
    }
    template <typename T, typename... Args>
    T& EmplaceOrReplace(EntityHandle entity, Args&&... args)
    {
        TV_ASSERT_REGISTRY_OWNER();
        TV_CORE_VERIFY(Valid(entity), "Invalid entity {:#x}", entity);
        return Storage<T>().EmplaceOrReplace(entity, std::forward<Args>(args)...);
    }
    // Runs T's destroy listeners and removes the record; false when the entity has no T.
    template <typename T>
    bool Remove(EntityHandle entity)
    {
        TV_ASSERT_REGISTRY_OWNER();
        Pool<T>* pool = FindStorage<T>();
        return pool && pool->Remove(entity);
    }

    template <typename T>
    bool Has(EntityHandle entity) const
    {
        const Pool<T>* pool = FindStorage<T>();
        return pool && pool->Contains(entity);
    }
    // Unchecked: the entity must hold a T.
    template <typename T>
    T& Get(EntityHandle entity) { return FindStorage<T>()->Get(entity); }
    template <typename T>
    const T& Get(EntityHandle entity) const { return FindStorage<T>()->Get(entity); }
    template <typename T>
    T* TryGet(EntityHandle entity) const
    {
        Pool<T>* pool = FindStorage<T>();
        return pool ? pool->TryGet(entity) : nullptr;
    }

    // Walks the smallest listed pool (the first listed on a tie).
    template <typename... Ts>
    RegistryView<Ts...> View()
    {
        std::array<PoolBase*, sizeof...(Ts)> pools{&Storage<Ts>()...};
        PoolBase* lead = pools[0];
        for (PoolBase* pool : pools)
            if (pool->Size() < lead->Size())
                lead = pool;
        return RegistryView<Ts...>(lead, &Storage<Ts>()...);
    }
    // Walks the first listed pool, in its order; no pool is reordered.
    template <typename Lead, typename... Others>
    RegistryView<Lead, Others...> Group()
    {
        return RegistryView<Lead, Others...>(&Storage<Lead>(), &Storage<Lead>(), &Storage<Others>()...);
    }

    template <typename T, typename Compare>
    void Sort(Compare compare) { Storage<T>().Sort(compare); }

    template <typename T>
    ComponentSignal& OnConstruct() { return Storage<T>().OnConstruct(); }
    template <typename T>
    ComponentSignal& OnDestroy() { return Storage<T>().OnDestroy(); }
    template <typename T>
    ComponentSignal& OnUpdate() { return Storage<T>().OnUpdate(); }

private:
    // A live slot holds its entity's handle; a free slot holds the next free index (or the null
    // index) with the version its next entity will get.
    std::vector<EntityHandle> m_Slots;
    uint32_t m_FreeList = NullEntityIndex;
    // By component type index; a fixed table, so a look-up reads no table size.
    std::array<std::unique_ptr<PoolBase>, MaxComponentTypes> m_Pools;
    std::vector<PoolBase*> m_PoolOrder;             // in creation order
    std::thread::id m_Owner = std::this_thread::get_id();
    RegistryStampCell m_Stamp;
};

} // namespace Tovin
