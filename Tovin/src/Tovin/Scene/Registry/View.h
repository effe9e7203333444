#pragma once

#include <array>
#include <tuple>

#include "Tovin/Scene/Registry/Pool.h"

namespace Tovin {

// Entities holding every listed component, walked from the lead pool's last record to its first.
// Removing the entity being visited is safe (only already visited records move); any other
// structural change to the listed pools during a walk is not.
template <typename... Ts>
class RegistryView {
public:
    RegistryView(PoolBase* lead, Pool<Ts>*... pools) : m_Lead(lead), m_Pools(pools...) {}

    bool Contains(EntityHandle entity) const
    {
        return std::apply([&](auto*... pools) { return (pools->Contains(entity) && ...); }, m_Pools);
    }

    // Upper bound of the entities visited: the lead pool's size.
    size_t SizeHint() const { return m_Lead->Size(); }

    template <typename... Us>
    decltype(auto) Get(EntityHandle entity) const
    {
        if constexpr (sizeof...(Us) == 1)
            return (std::get<Pool<Us>*>(m_Pools)->Get(entity), ...);
        else
            return std::tie(std::get<Pool<Us>*>(m_Pools)->Get(entity)...);
    }

    // fn(entity) or fn(entity, Ts&...).
    template <typename Fn>
    void Each(Fn&& fn) const
    {
        size_t remaining = m_Lead->Size();
        while (remaining > 0) {
            const EntityHandle entity = m_Lead->At(remaining - 1);
            std::array<uint32_t, sizeof...(Ts)> positions;
            if (Locate(entity, uint32_t(remaining - 1), positions, std::index_sequence_for<Ts...>{})) {
                if constexpr (std::is_invocable_v<Fn, EntityHandle, Ts&...>)
                    Invoke(fn, entity, positions, std::index_sequence_for<Ts...>{});
                else
                    fn(entity);
            }
            remaining = std::min(remaining - 1, m_Lead->Size());
        }
    }

    class Iterator {
    public:
        Iterator(const RegistryView* view, size_t remaining) : m_View(view), m_Remaining(remaining) { Skip(); }
        EntityHandle operator*() const { return m_View->m_Lead->At(m_Remaining - 1); }
        Iterator& operator++()
        {
            m_Remaining = std::min(m_Remaining - 1, m_View->m_Lead->Size());
            Skip();
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_Remaining == other.m_Remaining; }

    private:
        void Skip()
        {
            std::array<uint32_t, sizeof...(Ts)> positions;
            while (m_Remaining > 0 &&
                   !m_View->Locate(m_View->m_Lead->At(m_Remaining - 1), uint32_t(m_Remaining - 1), positions,
                                   std::index_sequence_for<Ts...>{}))
                m_Remaining--;
        }
        const RegistryView* m_View;
        size_t m_Remaining;
    };

    Iterator begin() const { return Iterator(this, m_Lead->Size()); }
    Iterator end() const { return Iterator(this, 0); }

private:
    // The entity's position in each pool, stopping at the first pool without it. The walked pool holds
    // it where the walk stands, so only the other pools are searched.
    template <size_t... Is>
    bool Locate(EntityHandle entity, uint32_t leadPosition, std::array<uint32_t, sizeof...(Ts)>& positions,
                std::index_sequence<Is...>) const
    {
        return ((positions[Is] = PositionIn(std::get<Is>(m_Pools), entity, leadPosition),
                 positions[Is] != PoolBase::NullPosition) &&
                ...);
    }
    uint32_t PositionIn(const PoolBase* pool, EntityHandle entity, uint32_t leadPosition) const
    {
        return pool == m_Lead ? leadPosition : pool->Find(entity);
    }

    template <typename Fn, size_t... Is>
    void Invoke(Fn& fn, EntityHandle entity, const std::array<uint32_t, sizeof...(Ts)>& positions,
                std::index_sequence<Is...>) const
    {
        fn(entity, std::get<Is>(m_Pools)->RecordAt(positions[Is])...);
    }

    PoolBase* m_Lead;
    std::tuple<Pool<Ts>*...> m_Pools;
};

} // namespace Tovin
