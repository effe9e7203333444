/*
 * Reacts to components being added or removed by passing the change on to the 3D physics side. The
 * body and controller listeners first check that the scene plays, then look up its PhysicsScene
 * and do nothing if there is none. The mesh collider listener skips both checks and goes straight
 * to PhysicsSystem.
 */
#include "Tovin/Physics/ScenePhysicsListeners.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Physics/PhysicsBody.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

void ScenePhysicsListeners::OnMeshColliderConstruct(Scene* scene, Registry&, EntityHandle handle)
{
    Entity entity(handle, scene);
    MeshColliderComponent& component = entity.GetComponent<MeshColliderComponent>();
    // A collider component may be added before an asset is chosen; without this test a request
    // would go out for an invalid handle.
    if (AssetManager::IsAssetHandleValid(component.ColliderHandle))
        PhysicsSystem::GetOrCreateMeshColliderAsset(entity, component);
}

void ScenePhysicsListeners::OnRigidBodyConstruct(Scene* scene, Registry&, EntityHandle handle)
{
    if (!scene->IsPlaying())
        return;
    // The returned body is not kept here; the destroy listener finds it again through the entity.
    if (Ref<PhysicsScene> physics = scene->GetPhysicsScene())
        physics->CreateBody(Entity(handle, scene), 1);
}

void ScenePhysicsListeners::OnRigidBodyDestroy(Scene* scene, Registry&, EntityHandle handle)
{
    if (!scene->IsPlaying())
        return;
    if (Ref<PhysicsScene> physics = scene->GetPhysicsScene())
        physics->DestroyBody(Entity(handle, scene));
}

void ScenePhysicsListeners::OnCharacterControllerConstruct(Scene* scene, Registry&, EntityHandle handle)
{
    if (!scene->IsPlaying())
        return;
    if (Ref<PhysicsScene> physics = scene->GetPhysicsScene())
        physics->CreateCharacterController(Entity(handle, scene));
}

void ScenePhysicsListeners::OnCharacterControllerDestroy(Scene* scene, Registry&, EntityHandle handle)
{
    if (!scene->IsPlaying())
        return;
    if (Ref<PhysicsScene> physics = scene->GetPhysicsScene())
        physics->DestroyCharacterController(Entity(handle, scene));
}

} // namespace Tovin
