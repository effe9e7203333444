#include "Tovin/Scene/Scene.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Physics/PhysicsSystem.h"

namespace Tovin {

namespace {

struct ListenerRow {
    ComponentSignal& (*Signal)(Registry&);
    ComponentListenerFn Function;
};

template <typename T>
ComponentSignal& ConstructSignal(Registry& registry) { return registry.OnConstruct<T>(); }
template <typename T>
ComponentSignal& DestroySignal(Registry& registry) { return registry.OnDestroy<T>(); }

} // namespace

void Scene::ConnectComponentListeners()
{
    const ListenerRow always[] = {
        {ConstructSignal<MeshColliderComponent>, OnMeshColliderComponentConstruct},
        {ConstructSignal<MujocoMeshColliderComponent>, OnMujocoMeshColliderComponentConstruct},
        {DestroySignal<ScriptComponent>, OnScriptComponentDestroy},
        {DestroySignal<PrefabComponent>, OnPrefabComponentDestroy},
        {ConstructSignal<MujocoSceneComponent>, OnMujocoSceneComponentConstruct},
        {DestroySignal<MujocoSceneComponent>, OnMujocoSceneComponentDestroy},
    };
    // Editor scenes never run, so they keep no physics world in step.
    const ListenerRow physics[] = {
        {ConstructSignal<RigidBody2DComponent>, OnRigidBody2DComponentConstruct},
        {DestroySignal<RigidBody2DComponent>, OnRigidBody2DComponentDestroy},
        {ConstructSignal<BoxCollider2DComponent>, OnBoxCollider2DConstruct},
        {ConstructSignal<CircleCollider2DComponent>, OnCircleCollider2DConstruct},
        {ConstructSignal<RigidBodyComponent>, OnRigidBodyComponentConstruct},
        {DestroySignal<RigidBodyComponent>, OnRigidBodyComponentDestroy},
        {ConstructSignal<CharacterControllerComponent>, OnCharacterControllerComponentConstruct},
        {DestroySignal<CharacterControllerComponent>, OnCharacterControllerComponentDestroy},
    };
    for (const ListenerRow& row : always)
        row.Signal(m_Registry).Connect(row.Function, this);
    if (!m_IsEditorScene)
        for (const ListenerRow& row : physics)
            row.Signal(m_Registry).Connect(row.Function, this);
}

// The prefab and MuJoCo scene listeners stay until the registry goes; no signal fires after the
// entities are destroyed. Disconnecting a listener that was never connected changes nothing.
void Scene::DisconnectComponentListeners()
{
    const ListenerRow rows[] = {
        {ConstructSignal<MeshColliderComponent>, OnMeshColliderComponentConstruct},
        {ConstructSignal<MujocoMeshColliderComponent>, OnMujocoMeshColliderComponentConstruct},
        {DestroySignal<ScriptComponent>, OnScriptComponentDestroy},
        {ConstructSignal<RigidBody2DComponent>, OnRigidBody2DComponentConstruct},
        {DestroySignal<RigidBody2DComponent>, OnRigidBody2DComponentDestroy},
        {ConstructSignal<BoxCollider2DComponent>, OnBoxCollider2DConstruct},
        {ConstructSignal<CircleCollider2DComponent>, OnCircleCollider2DConstruct},
        {ConstructSignal<RigidBodyComponent>, OnRigidBodyComponentConstruct},
        {DestroySignal<RigidBodyComponent>, OnRigidBodyComponentDestroy},
        {ConstructSignal<CharacterControllerComponent>, OnCharacterControllerComponentConstruct},
        {DestroySignal<CharacterControllerComponent>, OnCharacterControllerComponentDestroy},
    };
    for (const ListenerRow& row : rows)
        row.Signal(m_Registry).Disconnect(row.Function, this);
}

void Scene::OnMeshColliderComponentConstruct(Scene* scene, Registry&, EntityHandle handle)
{
    Entity entity(handle, scene);
    MeshColliderComponent& component = entity.GetComponent<MeshColliderComponent>();
    if (AssetManager::IsAssetHandleValid(component.ColliderHandle))
        PhysicsSystem::GetOrCreateMeshColliderAsset(entity, component);
}

void Scene::OnMujocoMeshColliderComponentConstruct(Scene* scene, Registry&, EntityHandle handle)
{
    Entity entity(handle, scene);
    MujocoMeshColliderComponent& collider = entity.GetComponent<MujocoMeshColliderComponent>();
    if (AssetManager::IsAssetHandleValid(collider.StaticMesh) || !entity.HasComponent<StaticMeshComponent>())
        return;
    const AssetHandle mesh = entity.GetComponent<StaticMeshComponent>().AssetID;
    if (AssetManager::IsAssetHandleValid(mesh))
        collider.StaticMesh = mesh;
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

void Scene::OnMujocoSceneComponentConstruct(Scene* scene, Registry&, EntityHandle handle)
{
    Entity entity(handle, scene);
    MujocoSceneInstance* instance = entity.GetComponent<MujocoSceneComponent>().Instance.Raw();
    if (!instance)
        return;
    for (MujocoInstanceRecord& record : scene->m_MujocoSceneInstances) {
        if (record.Root.GetHandle() == handle) {
            record.Instance = instance;
            return;
        }
    }
    scene->m_MujocoSceneInstances.push_back({entity, instance});
}

// Only a matching record leaves the list; a root that never entered it must not take another
// root's record with it.
void Scene::OnMujocoSceneComponentDestroy(Scene* scene, Registry&, EntityHandle handle)
{
    std::vector<MujocoInstanceRecord>& records = scene->m_MujocoSceneInstances;
    for (MujocoInstanceRecord& record : records) {
        if (record.Root.GetHandle() == handle) {
            record = records.back();
            records.pop_back();
            return;
        }
    }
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
