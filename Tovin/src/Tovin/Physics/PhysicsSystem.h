#pragma once

#include <cstdint>

#include "Tovin/Asset/MeshColliderAsset.h"

namespace Tovin {

class Entity;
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

// The physics system's static facade: its start and stop around a project and its mesh-collider cooking.
// Main thread.
class PhysicsSystem {
public:
    // Creates the backend the setting selects: 0 is the only one; any other value ends the process
    // ("Unknown PhysicsAPI").
    static void Init();
    static void Shutdown();

    // The physics backend setting; 0 at start. The editor's activation copies the project's choice into it.
    static uint32_t GetPhysicsAPIType();
    static void SetPhysicsAPIType(uint32_t type);

    // The collider asset for the entity's mesh collider, cooked when missing.
    static Ref<MeshColliderAsset> GetOrCreateMeshColliderAsset(Entity entity, MeshColliderComponent& component);

    // The physics world of a starting scene. It keeps the scene as a plain pointer.
    static Ref<PhysicsScene> CreatePhysicsScene(Scene* scene);
};

} // namespace Tovin
