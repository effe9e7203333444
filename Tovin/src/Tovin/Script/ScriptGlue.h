#pragma once

#include <cstdint>
#include <string_view>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Core/UUID.h"

namespace Brenn {
class ManagedAssembly;
}

namespace Tovin {

class CharacterController;
class Entity;
class MaterialAsset;
class MaterialTable;
class PhysicsBody;
class PhysicsScene;
struct ScriptEntityCacheEntry;

// The native side that C# scripts reach: registration of the component types and internal calls on the
// core assembly, and the lookups the internal calls share. Every function reads the script engine's scene
// context and runs on the main thread.
class ScriptGlue {
public:
    // Once per runtime start: the component registry, then the internal calls, then their upload.
    static void RegisterGlue(Brenn::ManagedAssembly& coreAssembly);
    // The 555 entries of "Tovin.InternalCalls", in table order.
    static void RegisterInternalCalls(Brenn::ManagedAssembly& coreAssembly);

    // The scene context's entity of that UUID, or the null Entity. Fatal without a scene context.
    static Entity GetEntity(UUID entityID);
    // Null unless the scene context plays and has a physics scene.
    static Ref<PhysicsScene> GetPhysicsScene();
    // The entity's body while the scene context plays; null for an unknown UUID, no physics scene or no body.
    static Ref<PhysicsBody> GetPhysicsBody(UUID entityID);
    // The entity's character controller in the scene context's physics scene (playing or not); may be null.
    static Ref<CharacterController> GetCharacterController(Entity entity);
    // The material, when the mesh (entity 0) or the entity's submesh or static mesh component uses it in one
    // of its slots, or when the mesh handle is no valid asset; otherwise null. caller names the operation.
    static Ref<MaterialAsset> GetMaterialTableEntry(std::string_view caller, UUID entityID, AssetHandle mesh,
                                                    AssetHandle material);
    // The material table of a Mesh or StaticMesh asset; null for any other asset, none, or a mesh without one.
    static Ref<MaterialTable> GetMeshMaterialTable(AssetHandle mesh);
    // After a script moved the entity: its world pose into its rigid body, else its character controller,
    // else the MuJoCo body its first MuJoCo component names, in every MuJoCo scene instance of its scene.
    static void SyncTransformToPhysics(Entity entity);
    // As above, for a body that found the entity through the script calls' cache (ScriptEntityCache), by
    // that entry (or null): an entity found to hold no body is marked HoldsNoBody there, and a body that
    // sees the mark skips the call until the entry ends.
    static void SyncTransformToPhysics(Entity entity, ScriptEntityCacheEntry* cached);
    static constexpr uint32_t HoldsNoBody = 1u << 0;
    template <typename T>
    static void SyncTransformToMujoco(Entity entity, const T& component);

private:
    static void RegisterComponentTypes(Brenn::ManagedAssembly& coreAssembly);
    // SyncTransformToPhysics for an entity that holds a body component.
    static void SyncBodyTransform(Entity entity);
};

} // namespace Tovin
