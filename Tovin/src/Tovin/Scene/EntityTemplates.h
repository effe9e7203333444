#pragma once

// Checked component access of Entity, included at the end of Scene.h: every check is a fatal Verify.
//
// Every access checks validity first (AddComponent and GetComponent through HasComponent), so a stale entity
// fails at that check rather than at the access's own. A destroyed entity whose slot index was reused by a
// newer entity is stale too, since the slot's version no longer matches. IsValid itself never fails: it is
// the one check callers may make on an entity they are unsure of.
namespace Tovin {

template <typename T, typename... Args>
T& Entity::AddComponent(Args&&... args)
{
    TV_CORE_VERIFY(!HasComponent<T>(), "Entity already has component!");
    return m_Scene->m_Registry.EmplaceAbsent<T>(m_EntityHandle, std::forward<Args>(args)...);
}

// One pool probe on success; the failure path asks again to tell a stale entity from a missing T.
template <typename T>
T& Entity::GetComponent()
{
    T* component = FindComponent<T>();
    if (!component) [[unlikely]]
        TV_CORE_VERIFY(HasComponent<T>(), "Entity doesn't have component!");
    return *component;
}

template <typename T>
const T& Entity::GetComponent() const
{
    const T* component = FindComponent<T>();
    if (!component) [[unlikely]]
        TV_CORE_VERIFY(HasComponent<T>(), "Entity doesn't have component!");
    return *component;
}

inline bool Entity::IsValid() const
{
    return EntityIndex(m_EntityHandle) != NullEntityIndex && m_Scene && m_Scene->m_Registry.Valid(m_EntityHandle);
}

template <typename T>
T* Entity::TryGetComponent()
{
    TV_CORE_VERIFY(IsValid());
    return m_Scene->m_Registry.TryGet<T>(m_EntityHandle);
}

template <typename T>
bool Entity::HasComponent()
{
    TV_CORE_VERIFY(IsValid());
    return m_Scene->m_Registry.Has<T>(m_EntityHandle);
}

template <typename T>
bool Entity::HasComponent() const
{
    TV_CORE_VERIFY(IsValid());
    return m_Scene->m_Registry.Has<T>(m_EntityHandle);
}

template <typename... T>
bool Entity::HasAny()
{
    TV_CORE_VERIFY(IsValid());
    return (m_Scene->m_Registry.Has<T>(m_EntityHandle) || ...);
}

// Removal runs the destroy listeners while the record still exists, then moves the pool's last record into
// its place, so the pool's dense order changes and references into the pool go stale. Destroying an entity
// removes each of its components the same way.
//
// Listeners that need other components of the entity read them through the checked accessors; those stay
// usable during the listener because the entity itself is not yet destroyed. A listener must not remove the
// component it is called for: removal of that record is the caller's next step.
//
// The validity check applies even when the entity has no T: removing from a stale entity would otherwise
// silently act on whatever entity now holds the slot index, or on none. A pool matches the whole handle, so a
// record it removes proves the entity valid; only when there is none is the entity itself checked. Main thread
// only, like every access of the scene's registry.
template <typename T>
void Entity::RemoveComponentIfExists()
{
    if (m_Scene && m_Scene->m_Registry.Remove<T>(m_EntityHandle))
        return;
    TV_CORE_VERIFY(IsValid());
}

// A pool never holds a destroyed entity, and its probe matches the whole handle, so finding the record
// proves the entity valid without reading the slot table.
template <typename T>
T* Entity::FindComponent() const
{
    return m_Scene ? m_Scene->m_Registry.TryGet<T>(m_EntityHandle) : nullptr;
}

} // namespace Tovin
