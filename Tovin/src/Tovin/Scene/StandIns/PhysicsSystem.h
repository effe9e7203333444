#pragma once

#include <vector>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Scene/Registry/EntityHandle.h"

namespace Tovin {

class Entity;
struct MeshColliderComponent;

class MeshColliderAsset : public Asset {};

// Stand-in for the physics system's mesh-collider cooking: records the entities it was asked for
// and returns null.
class PhysicsSystem {
public:
    static Ref<MeshColliderAsset> GetOrCreateMeshColliderAsset(Entity entity, MeshColliderComponent& component);

    static std::vector<EntityHandle>& GetMeshColliderRequests();
};

} // namespace Tovin
