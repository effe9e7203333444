#pragma once

#include <algorithm>
#include <memory>
#include <numeric>
#include <type_traits>
#include <utility>
#include <vector>

#include "Tovin/Core/Verify.h"
#include "Tovin/Scene/Registry/RegistryStamp.h"
#include "Tovin/Scene/Registry/Signal.h"

namespace Tovin {

// Sparse set of entities of one component type: a dense entity array and one flat sparse index from
// entity slot index to dense position, so a probe is two dependent reads. Type-independent part of every
// pool.
class PoolBase {
public:
    // The sparse index grows to the highest slot index held, a page of 4 KiB of positions at a time: a scene
    // of a few dozen entities (a prefab's copy) allocates and clears 4 KiB per component type.
    static constexpr uint32_t PageSize = 1024;
    static constexpr uint32_t NullPosition = 0xFFFFFFFF;

    // ownerStamp: the owner's Stamp, given the next RegistryStamp at every change that may move a record.
    PoolBase(Registry& owner, RegistryStampCell& ownerStamp) : m_Owner(owner), m_OwnerStamp(ownerStamp) {}
    virtual ~PoolBase() = default;
    PoolBase(const PoolBase&) = delete;
    PoolBase& operator=(const PoolBase&) = delete;

    // Dense position of the entity, or NullPosition. Matches the whole handle, version included.
    uint32_t Find(EntityHandle entity) const
    {
        const uint32_t index = EntityIndex(entity);
        if (index >= m_Sparse.size())
            return NullPosition;
        const uint32_t position = m_Sparse[index];
        return position != NullPosition && m_Entities[position] == entity ? position : NullPosition;
    }
    bool Contains(EntityHandle entity) const { return Find(entity) != NullPosition; }

    size_t Size() const { return m_Entities.size(); }
    bool Empty() const { return m_Entities.empty(); }
    EntityHandle At(size_t position) const { return m_Entities[position]; }
    const std::vector<EntityHandle>& Entities() const { return m_Entities; }

    // Runs the destroy listeners while the record still exists, then moves the last record into
    // its place. Returns false (and runs nothing) when the entity is not held.
    bool Remove(EntityHandle entity)
    {
        uint32_t position = Find(entity);
        if (position == NullPosition)
            return false;
        if (!m_OnDestroy.Empty()) {
            m_OnDestroy.Publish(m_Owner, entity);
            // A listener may have moved the record, or removed it already.
            position = Find(entity);
            if (position == NullPosition)
                return true;
        }
        SwapRemove(position);
        return true;
    }

    ComponentSignal& OnConstruct() { return m_OnConstruct; }
    ComponentSignal& OnDestroy() { return m_OnDestroy; }
    ComponentSignal& OnUpdate() { return m_OnUpdate; }

protected:
    void Append(EntityHandle entity)
    {
        m_OwnerStamp.Advance();
        const uint32_t index = EntityIndex(entity);
        if (index >= m_Sparse.size())
            m_Sparse.resize((index / PageSize + 1) * PageSize, NullPosition);
        m_Sparse[index] = uint32_t(m_Entities.size());
        m_Entities.push_back(entity);
    }

    void SetPosition(EntityHandle entity, uint32_t position)
    {
        m_Sparse[EntityIndex(entity)] = position;
    }

    virtual void MoveRecord(uint32_t from, uint32_t to) = 0;
    virtual void PopRecord() = 0;

    void SwapRemove(uint32_t position)
    {
        m_OwnerStamp.Advance();
        const uint32_t last = uint32_t(m_Entities.size() - 1);
        const EntityHandle removed = m_Entities[position];
        if (position != last) {
            MoveRecord(last, position);
            m_Entities[position] = m_Entities[last];
            SetPosition(m_Entities[position], position);
        }
        PopRecord();
        m_Entities.pop_back();
        SetPosition(removed, NullPosition);
    }

    Registry& m_Owner;
    RegistryStampCell& m_OwnerStamp;
    std::vector<EntityHandle> m_Entities;
    std::vector<uint32_t> m_Sparse; // by entity slot index; NullPosition: not held
    ComponentSignal m_OnConstruct;
    ComponentSignal m_OnDestroy;
    ComponentSignal m_OnUpdate;
};

// Records of one component type, packed in the order of the entity array. References into the
// pool stay valid only until the next insertion into or removal from it.
template <typename T>
class Pool final : public PoolBase {
public:
    using PoolBase::PoolBase;

    template <typename... Args>
    T& Emplace(EntityHandle entity, Args&&... args)
    {
        TV_CORE_VERIFY(!Contains(entity), "Entity already holds this component");
        return EmplaceAbsent(entity, std::forward<Args>(args)...);
    }

    // Emplace for a caller that has made sure the entity holds no T.
    template <typename... Args>
    T& EmplaceAbsent(EntityHandle entity, Args&&... args)
    {
        if constexpr (std::is_constructible_v<T, Args...>)
            m_Records.emplace_back(std::forward<Args>(args)...);
        else
            m_Records.push_back(T{std::forward<Args>(args)...});
        Append(entity);
        if (m_OnConstruct.Empty())
            return m_Records.back();
        m_OnConstruct.Publish(m_Owner, entity);
        return m_Records[Find(entity)]; // listeners may have grown or reordered the pool
    }

    // Assigns and raises update when the entity holds a T, else appends and raises construct.
    template <typename... Args>
    T& EmplaceOrReplace(EntityHandle entity, Args&&... args)
    {
        const uint32_t position = Find(entity);
        if (position == NullPosition)
            return EmplaceAbsent(entity, std::forward<Args>(args)...);
        if constexpr (std::is_constructible_v<T, Args...>)
            m_Records[position] = T(std::forward<Args>(args)...);
        else
            m_Records[position] = T{std::forward<Args>(args)...};
        if (m_OnUpdate.Empty())
            return m_Records[position];
        m_OnUpdate.Publish(m_Owner, entity);
        return m_Records[Find(entity)];
    }

    // Unchecked: the entity must be held.
    T& Get(EntityHandle entity) { return m_Records[Find(entity)]; }
    const T& Get(EntityHandle entity) const { return m_Records[Find(entity)]; }
    T* TryGet(EntityHandle entity)
    {
        const uint32_t position = Find(entity);
        return position == NullPosition ? nullptr : &m_Records[position];
    }

    // Room for `count` more records without reallocation; the capacity at least doubles when it grows, so
    // repeated calls stay amortised.
    void ReserveMore(size_t count)
    {
        const size_t needed = m_Records.size() + count;
        if (m_Records.capacity() >= needed)
            return;
        const size_t capacity = std::max(needed, 2 * m_Records.capacity());
        m_OwnerStamp.Advance();
        m_Records.reserve(capacity);
        m_Entities.reserve(capacity);
    }

    T& RecordAt(size_t position) { return m_Records[position]; }
    const std::vector<T>& Records() const { return m_Records; }

    // Orders entities and records together by the comparator over records. A pool already in order
    // costs one pass.
    template <typename Compare>
    void Sort(Compare compare)
    {
        if (std::is_sorted(m_Records.begin(), m_Records.end(), compare))
            return;
        SortPositions([&](uint32_t a, uint32_t b) { return compare(m_Records[a], m_Records[b]); });
    }

    // Stable reorder by a comparator over current dense positions, for keys kept outside the records.
    template <typename Compare>
    void SortPositions(Compare compare)
    {
        m_OwnerStamp.Advance();
        std::vector<uint32_t> order(m_Records.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(), compare);
        std::vector<T> records;
        std::vector<EntityHandle> entities;
        records.reserve(order.size());
        entities.reserve(order.size());
        for (uint32_t from : order) {
            records.push_back(std::move(m_Records[from]));
            entities.push_back(m_Entities[from]);
        }
        m_Records = std::move(records);
        m_Entities = std::move(entities);
        for (uint32_t position = 0; position < m_Entities.size(); position++)
            SetPosition(m_Entities[position], position);
    }

private:
    void MoveRecord(uint32_t from, uint32_t to) override { m_Records[to] = std::move(m_Records[from]); }
    void PopRecord() override { m_Records.pop_back(); }

    std::vector<T> m_Records;
};

} // namespace Tovin
