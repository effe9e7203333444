#include "Tovin/Physics/PhysicsSystem.h"

#include <fmt/format.h>

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Physics/StandIns/NullPhysicsScene.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

using StandIns::StandInRecorder;

namespace {
    uint32_t s_PhysicsAPIType = 0;
}

void PhysicsSystem::Init()
{
    TV_CORE_VERIFY(s_PhysicsAPIType == 0, "Unknown PhysicsAPI");
    StandInRecorder::Record("PhysicsSystem::Init");
}

void PhysicsSystem::Shutdown() { StandInRecorder::Record("PhysicsSystem::Shutdown"); }

uint32_t PhysicsSystem::GetPhysicsAPIType() { return s_PhysicsAPIType; }

void PhysicsSystem::SetPhysicsAPIType(uint32_t type) { s_PhysicsAPIType = type; }

// Nothing is cooked yet: the request is recorded with the entity's handle and no collider comes back.
Ref<MeshColliderAsset> PhysicsSystem::GetOrCreateMeshColliderAsset(Entity entity, MeshColliderComponent&)
{
    StandInRecorder::Record(fmt::format("PhysicsSystem::GetOrCreateMeshColliderAsset {}", entity.GetHandle()));
    return nullptr;
}

// Nothing is cooked: every collider is uncached, and a request is recorded
// ("MeshCookingFactory::CookMeshByHandle <handle> <invalidateOld>").
bool MeshColliderCache::Exists(AssetHandle) { return false; }

void MeshCookingFactory::CookMeshByHandle(AssetHandle collider, bool invalidateOld)
{
    StandInRecorder::Record(fmt::format("MeshCookingFactory::CookMeshByHandle {} {}", uint64_t(collider), invalidateOld));
}

// A recording world that simulates nothing.
Ref<PhysicsScene> PhysicsSystem::CreatePhysicsScene(Scene*)
{
    StandInRecorder::Record("PhysicsSystem::CreatePhysicsScene");
    return Ref<StandIns::NullPhysicsScene>::Create();
}

} // namespace Tovin
