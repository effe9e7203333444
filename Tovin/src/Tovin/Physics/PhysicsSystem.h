#pragma once

#include <cstdint>

#include "Tovin/Asset/MeshColliderAsset.h"

namespace Tovin {

class Entity;
class PhysicsAPI;
class PhysicsScene;
class Scene;
struct MeshColliderComponent;

// The cooked shapes of mesh collider assets, by collider handle. Main thread or asset thread.
class MeshColliderCache {
public:
    static bool Exists(AssetHandle collider);
};

// Cooks a mesh collider asset into physics shapes for the active backend and enters them in the cache.
class MeshCookingFactory {
public:
    static void CookMeshByHandle(AssetHandle collider, bool invalidateOld);
};

// The physics system's static facade: the back end's start and stop around a project, the worlds of
// starting scenes and mesh-collider cooking. Main thread.
class PhysicsSystem {
public:
    // Creates the back end the API value selects (PhysicsAPI::Create) and starts it.
    static void Init();
    // Stops and deletes the back end; nothing happens without one.
    static void Shutdown();

    // The running back end; null outside Init .. Shutdown.
    static PhysicsAPI* GetAPI();

    // The physics back end setting; 0 at start. The editor's activation copies the project's choice into it.
    static uint32_t GetPhysicsAPIType();
    static void SetPhysicsAPIType(uint32_t type);

    // The collider asset for the entity's mesh collider, cooked when missing.
    static Ref<MeshColliderAsset> GetOrCreateMeshColliderAsset(Entity entity, MeshColliderComponent& component);

    // The physics world of a starting scene, which it keeps as a plain pointer. Null when no back end
    // runs (no project is active): such a scene plays without rigid bodies.
    static Ref<PhysicsScene> CreatePhysicsScene(Scene* scene);
};

} // namespace Tovin
