/*
 * Creates, finds, reparents and destroys the entities of a scene. Creation gives an entity its
 * basic components and enters it in m_EntityIDMap, through which parents reach their children,
 * since the hierarchy is stored as UUIDs. Destruction works from the children up and takes the map
 * entry out again. Both can mark the identity order stale, and both touch the registry when the
 * map changes. Destruction asked for during an update can wait in m_PostUpdateQueue until
 * RunPostUpdateQueue.
 */
#include "Tovin/Scene/Scene.h"

#include <algorithm>

#include "Tovin/Scene/SceneHooks.h"
#include "Tovin/Scene/SelectionManager.h"
#include "Tovin/Scene/TransformHierarchy.h"

namespace Tovin {

Entity Scene::CreateEntity(const std::string& name) { return CreateChildEntity({}, name); }

Entity Scene::CreateChildEntity(Entity parent, const std::string& name)
{
    Entity entity(m_Registry.Create(), this);
    const UUID id;
    entity.AddComponent<IDComponent>(id);
    entity.AddComponent<DomainComponent>(EntityDomain::Client);
    entity.AddComponent<TransformComponent>();
    if (!name.empty())
        entity.AddComponent<TagComponent>(name);
    entity.AddComponent<RelationshipComponent>();
    if (parent.IsValid())
        entity.SetParent(parent);
    EnterEntity(id, entity);
    m_IdentityOrderStale = true;
    return entity;
}

// Makes an entity under a given UUID and without a parent. If the UUID is in use, EnterEntity lets
// the new entity take it over.
Entity Scene::CreateEntityWithID(UUID id, EntityDomain domain, const std::string& name, bool sort)
{
    Entity entity(m_Registry.Create(), this);
    entity.AddComponent<IDComponent>(id);
    entity.AddComponent<DomainComponent>(domain);
    entity.AddComponent<TransformComponent>();
    if (!name.empty())
        entity.AddComponent<TagComponent>(name);
    entity.AddComponent<RelationshipComponent>();
    EnterEntity(id, entity);
    // With sort false the flag keeps its value, so this creation doesn't by itself mark the order
    // stale.
    if (sort)
        m_IdentityOrderStale = true;
    return entity;
}

// The map keeps one entity per UUID. Taking over a live entity's UUID leaves that entity without an
// entry of its own, so the identity sort can no longer assume identities map to themselves.
void Scene::EnterEntity(UUID id, Entity entity)
{
    m_Registry.Touch(); // a cached miss of this UUID would outlive its entry
    // try_emplace leaves an existing entry as it is and returns it, so the previous holder can
    // still be examined before it is replaced.
    auto [it, inserted] = m_EntityIDMap.try_emplace(id, entity);
    if (inserted)
        return;
    // An entry whose entity is dead, or is this same entity, is replaced without a warning and
    // doesn't count as a divergence.
    if (it->second.IsValid() && it->second != entity) {
        TV_CORE_WARN_TAG("Scene", "Entity UUID {} is already used by entity {:#x}; it now names entity {:#x}",
                         uint64_t(id), it->second.GetHandle(), entity.GetHandle());
        m_EntityMapDiverged = true;
    }
    it->second = entity;
}

Entity Scene::Instantiate(const Ref<Prefab>& prefab, const glm::vec3* translation, const glm::vec3* rotation,
                          const glm::vec3* scale)
{
    TV_CONSOLE_LOG_INFO("Scene::Instantiate called");
    return m_PrefabManager->Instantiate(prefab, {}, translation, rotation, scale);
}

Entity Scene::InstantiateChild(const Ref<Prefab>& prefab, Entity parent, const glm::vec3* translation,
                               const glm::vec3* rotation, const glm::vec3* scale)
{
    TV_CONSOLE_LOG_INFO("Scene::InstantiateChild called");
    return m_PrefabManager->Instantiate(prefab, parent, translation, rotation, scale);
}

void Scene::DestroyEntity(Entity entity, bool excludeChildren, bool first)
{
    DestroyEntity(entity, excludeChildren, first, true);
}

// Script calls and child destruction move pool records: components are fetched again after each.
void Scene::DestroyEntity(Entity entity, bool excludeChildren, bool first, bool sort)
{
    if (!entity.IsValid())
        return;
    if (first && !m_IsEditorScene) {
        for (SceneHooks::EntityDestroyingFn destroying : SceneHooks::GetEntityDestroying())
            destroying(*this, entity, !excludeChildren);
    }

    if (!excludeChildren) {
        // The children are destroyed with first = false, so they don't erase themselves from this
        // list and the index stays right. With children A and B, erasing A during the walk would
        // move B to index 0 and i = 1 would miss it.
        for (size_t i = 0; i < entity.GetComponent<RelationshipComponent>().Children.size(); i++) {
            const UUID childID = entity.GetComponent<RelationshipComponent>().Children[i];
            DestroyEntity(TryGetEntityWithUUID(childID), false, false, sort); // a missing child is skipped
        }
    }

    // Runs after the descendants are gone, while this entity still has its components; in a
    // subtree the deepest entities are therefore reported first.
    if (m_OnEntityDestroyedCallback)
        m_OnEntityDestroyedCallback(entity);

    // Copied now because the IDComponent goes with the entity, while the map entry is looked up
    // after that.
    const UUID id = entity.GetUUID();
    if (SelectionManager::IsSelected(id))
        SelectionManager::DeselectEverywhere(id);
    // Only the outermost entity leaves its parent's list; for a descendant, the parent is about to
    // be destroyed along with its list.
    if (first) {
        Entity parent = entity.GetParent();
        if (parent.IsValid()) {
            std::vector<UUID>& siblings = parent.GetComponent<RelationshipComponent>().Children;
            auto it = std::find(siblings.begin(), siblings.end(), id);
            if (it != siblings.end())
                siblings.erase(it);
        }
    }

    // Their destroy listeners release runtime state (script storage, bodies, audio, prefab records).
    entity.RemoveComponentIfExists<PrefabComponent>();
    entity.RemoveComponentIfExists<ScriptComponent>();
    entity.RemoveComponentIfExists<AudioComponent>();
    entity.RemoveComponentIfExists<RigidBody2DComponent>();
    entity.RemoveComponentIfExists<RigidBodyComponent>();
    entity.RemoveComponentIfExists<CharacterControllerComponent>();
    // Has to follow the removals above: OnPrefabComponentDestroy, for one, still reads the
    // entity's IDComponent.
    m_Registry.Destroy(entity.GetHandle());

    auto it = m_EntityIDMap.find(id);
    // The entry may name another entity by now. If A and B were both given UUID 7 and B took it
    // over, destroying A must leave 7 pointing to B.
    if (it != m_EntityIDMap.end() && it->second == entity) {
        m_EntityIDMap.erase(it);
        m_Registry.Touch();
    }
    if (sort)
        m_IdentityOrderStale = true;
}

void Scene::DestroyEntityByUUID(UUID id, bool excludeChildren, bool first)
{
    // An unknown UUID does nothing. The entity is passed by value, so erasing the map entry during
    // the destruction doesn't affect it.
    auto it = m_EntityIDMap.find(id);
    if (it != m_EntityIDMap.end())
        DestroyEntity(it->second, excludeChildren, first);
}

void Scene::SubmitToDestroyEntity(Entity entity)
{
    const EntityHandle handle = entity.GetHandle();
    // The index is checked against the slot count first, so Valid is asked only about handles
    // within the registry's range.
    if (EntityIndex(handle) < m_Registry.SlotCount() && m_Registry.Valid(handle)) {
        m_PostUpdateQueue.push_back(DeferredDestroy{this, entity});
        return;
    }
    TV_CORE_WARN_TAG("Scene", "Trying to destroy invalid entity! entt={0}", handle);
}

void Scene::RunPostUpdateQueue()
{
    std::vector<std::function<void()>> queue;
    // The queue is emptied before anything runs. A function that submits more work adds to the
    // member, not to the vector being walked, and that work waits for the next run.
    queue.swap(m_PostUpdateQueue);
    for (std::function<void()>& function : queue)
        function();
}

// Searches from the end of the pool, so among entities with equal tags the last one in pool order
// is returned.
Entity Scene::FindEntityByTag(const std::string& tag)
{
    if (Pool<TagComponent>* tags = m_Registry.FindStorage<TagComponent>())
        for (size_t i = tags->Size(); i > 0; i--)
            if (tags->RecordAt(i - 1).Tag == tag)
                return Entity(tags->At(i - 1), this);
    return {};
}

// Depth first, starting with the entity itself. If a root has the children Arm and Hand, in that
// order, and Arm has its own Hand, a search for "Hand" returns the one under Arm. A child UUID
// without an entity gives an invalid entity, which ends that branch.
Entity Scene::FindChildEntityWithName(Entity entity, const std::string& name)
{
    if (!entity.IsValid())
        return {};
    if (const TagComponent* tag = entity.TryGetComponent<TagComponent>(); tag && tag->Tag == name)
        return entity;
    for (size_t i = 0; i < entity.GetComponent<RelationshipComponent>().Children.size(); i++) {
        Entity child = TryGetEntityWithUUID(entity.GetComponent<RelationshipComponent>().Children[i]);
        Entity found = FindChildEntityWithName(child, name);
        if (found.IsValid())
            return found;
    }
    return {};
}

// If several cameras are primary, the last one in pool order wins.
Entity Scene::GetMainCameraEntity()
{
    if (Pool<CameraComponent>* cameras = m_Registry.FindStorage<CameraComponent>())
        for (size_t i = cameras->Size(); i > 0; i--)
            if (cameras->RecordAt(i - 1).Primary)
                return Entity(cameras->At(i - 1), this);
    return {};
}

void Scene::UnparentEntity(Entity entity, bool convertToWorldSpace)
{
    Entity parent = TryGetEntityWithUUID(entity.GetParentUUID());
    if (!parent.IsValid())
        return;
    const UUID id = entity.GetUUID();
    std::vector<UUID>& siblings = parent.GetComponent<RelationshipComponent>().Children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());

    if (convertToWorldSpace) {
        // Read while ParentHandle is still set, because the world transform depends on the parent.
        // With no rotation or scaling, a child at x = 2 under a parent at x = 5 is stored at x = 7
        // and so stays in place once unparented.
        const TransformTRS world = TransformHierarchy::GetWorldTRS(*this, entity);
        TransformComponent& transform = entity.GetComponent<TransformComponent>();
        transform.Translation = world.Translation;
        transform.SetRotation(world.Rotation);
        transform.Scale = world.Scale;
    }
    entity.GetComponent<RelationshipComponent>().ParentHandle = 0;
}

} // namespace Tovin
