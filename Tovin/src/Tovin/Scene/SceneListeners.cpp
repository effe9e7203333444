#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneMujoco.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Physics/PhysicsBody.h"
#include "Tovin/Physics/PhysicsSystem.h"

namespace Tovin {

namespace {

template <typename T>
ComponentSignal& ConstructSignal(Registry& registry) { return registry.OnConstruct<T>(); }
template <typename T>
ComponentSignal& DestroySignal(Registry& registry) { return registry.OnDestroy<T>(); }

} // namespace

// Connected in this order and disconnected in the same order.
struct Scene::ListenerRow {
    ComponentSignal& (*Signal)(Registry&);
    ComponentListenerFn Function;
    bool Physics = false;  // editor scenes never run, so they keep no physics world in step
    bool KeptToEnd = false; // stays until the registry goes; no signal fires after the entities are destroyed
};

const Scene::ListenerRow Scene::s_ListenerRows[] = {
    {ConstructSignal<MeshColliderComponent>, OnMeshColliderComponentConstruct},
    {ConstructSignal<MujocoMeshColliderComponent>, SceneMujoco::OnMeshColliderConstruct},
    {DestroySignal<ScriptComponent>, OnScriptComponentDestroy},
    {DestroySignal<PrefabComponent>, OnPrefabComponentDestroy, false, true},
    {ConstructSignal<MujocoSceneComponent>, SceneMujoco::OnSceneComponentConstruct, false, true},
    {DestroySignal<MujocoSceneComponent>, SceneMujoco::OnSceneComponentDestroy, false, true},
    {ConstructSignal<RigidBody2DComponent>, OnRigidBody2DComponentConstruct, true},
    {DestroySignal<RigidBody2DComponent>, OnRigidBody2DComponentDestroy, true},
    {ConstructSignal<BoxCollider2DComponent>, OnBoxCollider2DConstruct, true},
    {ConstructSignal<CircleCollider2DComponent>, OnCircleCollider2DConstruct, true},
    {ConstructSignal<RigidBodyComponent>, OnRigidBodyComponentConstruct, true},
    {DestroySignal<RigidBodyComponent>, OnRigidBodyComponentDestroy, true},
    {ConstructSignal<CharacterControllerComponent>, OnCharacterControllerComponentConstruct, true},
    {DestroySignal<CharacterControllerComponent>, OnCharacterControllerComponentDestroy, true},
};

void Scene::ConnectComponentListeners()
{
    for (const ListenerRow& row : s_ListenerRows) {
        if (!row.Physics || !m_IsEditorScene)
            row.Signal(m_Registry).Connect(row.Function, this);
    }
}

// Disconnecting a listener that was never connected changes nothing.
void Scene::DisconnectComponentListeners()
{
    for (const ListenerRow& row : s_ListenerRows) {
        if (!row.KeptToEnd)
            row.Signal(m_Registry).Disconnect(row.Function, this);
    }
}

void Scene::OnMeshColliderComponentConstruct(Scene* scene, Registry&, EntityHandle handle)
{
    Entity entity(handle, scene);
    MeshColliderComponent& component = entity.GetComponent<MeshColliderComponent>();
    if (AssetManager::IsAssetHandleValid(component.ColliderHandle))
        PhysicsSystem::GetOrCreateMeshColliderAsset(entity, component);
}

void Scene::OnScriptComponentDestroy(Scene* scene, Registry&, EntityHandle handle)
{
    Entity entity(handle, scene);
    const UUID id = entity.GetComponent<IDComponent>().ID;
    if (scene->m_ScriptStorage.Contains(id))
        scene->m_ScriptStorage.ShutdownEntityStorage(entity.GetComponent<ScriptComponent>().ScriptID, id);
}

void Scene::OnPrefabComponentDestroy(Scene* scene, Registry&, EntityHandle handle)
{
    Entity entity(handle, scene);
    const AssetHandle prefab = entity.GetComponent<PrefabComponent>().Prefab;
    scene->m_PrefabManager->RemoveInstance(prefab, entity.GetComponent<IDComponent>().ID);
}

void Scene::OnRigidBodyComponentConstruct(Scene* scene, Registry&, EntityHandle handle)
{
    if (!scene->m_IsPlaying)
        return;
    if (Ref<PhysicsScene> physics = scene->GetPhysicsScene())
        physics->CreateBody(Entity(handle, scene), 1);
}

void Scene::OnRigidBodyComponentDestroy(Scene* scene, Registry&, EntityHandle handle)
{
    if (!scene->m_IsPlaying)
        return;
    if (Ref<PhysicsScene> physics = scene->GetPhysicsScene())
        physics->DestroyBody(Entity(handle, scene));
}

void Scene::OnCharacterControllerComponentConstruct(Scene* scene, Registry&, EntityHandle handle)
{
    if (!scene->m_IsPlaying)
        return;
    if (Ref<PhysicsScene> physics = scene->GetPhysicsScene())
        physics->CreateCharacterController(Entity(handle, scene));
}

void Scene::OnCharacterControllerComponentDestroy(Scene* scene, Registry&, EntityHandle handle)
{
    if (!scene->m_IsPlaying)
        return;
    if (Ref<PhysicsScene> physics = scene->GetPhysicsScene())
        physics->DestroyCharacterController(Entity(handle, scene));
}

} // namespace Tovin
