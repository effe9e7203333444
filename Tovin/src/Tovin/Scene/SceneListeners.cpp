#include "Tovin/Scene/Scene.h"
#include "Tovin/Physics/SceneMujoco.h"
#include "Tovin/Physics/ScenePhysicsListeners.h"
#include "Tovin/Script/SceneScripts.h"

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
    {ConstructSignal<MeshColliderComponent>, ScenePhysicsListeners::OnMeshColliderConstruct},
    {ConstructSignal<MujocoMeshColliderComponent>, SceneMujoco::OnMeshColliderConstruct},
    {DestroySignal<ScriptComponent>, SceneScripts::OnComponentDestroy},
    {DestroySignal<PrefabComponent>, OnPrefabComponentDestroy, false, true},
    {ConstructSignal<MujocoSceneComponent>, SceneMujoco::OnSceneComponentConstruct, false, true},
    {DestroySignal<MujocoSceneComponent>, SceneMujoco::OnSceneComponentDestroy, false, true},
    {ConstructSignal<RigidBody2DComponent>, ScenePhysicsListeners::OnRigidBody2DConstruct, true},
    {DestroySignal<RigidBody2DComponent>, ScenePhysicsListeners::OnRigidBody2DDestroy, true},
    {ConstructSignal<BoxCollider2DComponent>, ScenePhysicsListeners::OnBoxCollider2DConstruct, true},
    {ConstructSignal<CircleCollider2DComponent>, ScenePhysicsListeners::OnCircleCollider2DConstruct, true},
    {ConstructSignal<RigidBodyComponent>, ScenePhysicsListeners::OnRigidBodyConstruct, true},
    {DestroySignal<RigidBodyComponent>, ScenePhysicsListeners::OnRigidBodyDestroy, true},
    {ConstructSignal<CharacterControllerComponent>, ScenePhysicsListeners::OnCharacterControllerConstruct, true},
    {DestroySignal<CharacterControllerComponent>, ScenePhysicsListeners::OnCharacterControllerDestroy, true},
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

void Scene::OnPrefabComponentDestroy(Scene* scene, Registry&, EntityHandle handle)
{
    Entity entity(handle, scene);
    const AssetHandle prefab = entity.GetComponent<PrefabComponent>().Prefab;
    scene->m_PrefabManager->RemoveInstance(prefab, entity.GetComponent<IDComponent>().ID);
}

} // namespace Tovin
