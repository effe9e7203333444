/*
 * Turns physics requests into records: body and controller calls append their kind and the
 * entity's handle to the scene's own list, while mesh-collider requests go to one process-wide
 * list. The creating calls return null, so callers must cope without an object.
 */
#include "Tovin/Scene/Entity.h"
#include "Tovin/Scene/StandIns/PhysicsScene.h"
#include "Tovin/Scene/StandIns/PhysicsSystem.h"

namespace Tovin {

Ref<PhysicsBody> NullPhysicsScene::CreateBody(Entity entity, uint32_t mode)
{
    m_Calls.push_back({Call::CreateBody, entity.GetHandle(), mode});
    return nullptr;
}

void NullPhysicsScene::DestroyBody(Entity entity) { m_Calls.push_back({Call::DestroyBody, entity.GetHandle(), 0}); }

Ref<CharacterController> NullPhysicsScene::CreateCharacterController(Entity entity)
{
    m_Calls.push_back({Call::CreateCharacterController, entity.GetHandle(), 0});
    return nullptr;
}

void NullPhysicsScene::DestroyCharacterController(Entity entity)
{
    m_Calls.push_back({Call::DestroyCharacterController, entity.GetHandle(), 0});
}

Ref<MeshColliderAsset> PhysicsSystem::GetOrCreateMeshColliderAsset(Entity entity, MeshColliderComponent&)
{
    GetMeshColliderRequests().push_back(entity.GetHandle());
    return nullptr;
}

std::vector<EntityHandle>& PhysicsSystem::GetMeshColliderRequests()
{
    // Built on first use and shared by all callers, so entries stay until someone clears them
    // through the returned reference.
    static std::vector<EntityHandle> s_Requests;
    return s_Requests;
}

} // namespace Tovin
