#pragma once

#include <cstdint>

#include "Tovin/Asset/MeshColliderAsset.h"
#include "Tovin/Physics/MeshColliderCache.h"

namespace Tovin {

class Entity;
class PhysicsAPI;
class PhysicsScene;
class Scene;
struct MeshColliderComponent;

// The physics system's static facade: the back end's start and stop around a project, the worlds of
// starting scenes and mesh-collider cooking. Main thread.
class PhysicsSystem {
public:
    // Creates the back end the API value selects (PhysicsAPI::Create), starts it and makes the cache's
    // debug meshes.
    static void Init();
    // Empties the mesh collider cache, then stops and deletes the back end; nothing happens without one.
    static void Shutdown();

    // The running back end; null outside Init .. Shutdown.
    static PhysicsAPI* GetAPI();

    // The physics back end setting; 0 at start. The editor's activation copies the project's choice into it.
    static uint32_t GetPhysicsAPIType();
    static void SetPhysicsAPIType(uint32_t type);

    // The collider asset the component names; without one, a new memory-only asset over the entity's
    // submesh or static mesh, whose handle the component takes (null when the entity has neither). A
    // collider the cache does not hold yet is cooked.
    static Ref<MeshColliderAsset> GetOrCreateMeshColliderAsset(Entity entity, MeshColliderComponent& component);
    // The cooked colliders of the active project; emptied at Shutdown.
    static MeshColliderCache& GetMeshCache();
    // The back end's cooking factory; null without a running back end.
    static MeshCookingFactory* GetMeshCookingFactory();

    // The physics world of a starting scene, which it keeps as a plain pointer. Null when no back end
    // runs (no project is active): such a scene plays without rigid bodies.
    static Ref<PhysicsScene> CreatePhysicsScene(Scene* scene);
};

} // namespace Tovin
