#include "Tovin/Physics/PhysicsSystem.h"

#include <fmt/format.h>

#include "Tovin/Core/StandIns/StandInRecorder.h"
#include "Tovin/Scene/Entity.h"

namespace Tovin {

using StandIns::StandInRecorder;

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

} // namespace Tovin
