/*
 * Connects C# scripts to the engine: it registers component types and internal calls on the core
 * assembly and supplies the lookups those calls share. The lookups start from the script engine's
 * scene context or, for materials, from the asset manager, and mostly answer null when something
 * is missing. The transform sync goes the other way, pushing a moved entity's pose into whichever
 * physics representation it holds, after a cheap component probe. The internal call table is
 * installed from outside through SetInternalCallTable and has to be in place before RegisterGlue
 * reads it.
 */
#include "Tovin/Script/ScriptGlue.h"

#include <unordered_map>
#include <utility>

#include "Brenn/Assembly.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Physics/Mujoco/MujocoSceneInstance.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/InternalCallTable.h"
#include "Tovin/Script/ScriptEntityCache.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Script/ScriptGlueHelpers.h"

namespace Tovin {

void ScriptGlue::RegisterGlue(Brenn::ManagedAssembly& coreAssembly)
{
    // Drops what an earlier registration left before the types are registered again. The add map
    // alone is tested, and the three are cleared together.
    if (!ComponentAddFunctions.empty()) {
        ComponentAddFunctions.clear();
        ComponentHasFunctions.clear();
        ComponentRemoveFunctions.clear();
    }
    RegisterComponentTypes(coreAssembly);
    RegisterInternalCalls(coreAssembly);
    coreAssembly.UploadInternalCalls();
}

void ScriptGlue::RegisterInternalCalls(Brenn::ManagedAssembly& coreAssembly)
{
    // With no table set the span is empty and nothing is added.
    for (const InternalCallEntry& entry : GetInternalCallTable())
        coreAssembly.AddInternalCall("Tovin.InternalCalls", entry.Name, entry.Function);
}

Entity ScriptGlue::GetEntity(UUID entityID)
{
    const Ref<Scene>& scene = ScriptEngine::GetInstance().GetSceneContext();
    // Only the scene context is verified here; callers check the returned entity with IsValid, as
    // GetMaterialTableEntry does.
    TV_CORE_VERIFY(scene, "No active scene!");
    // The scene's map read here, as TryGetEntityWithUUID does: every entity call of a script comes this way.
    return std::as_const(*scene).GetEntityMap().Get(entityID);
}

Ref<PhysicsScene> ScriptGlue::GetPhysicsScene()
{
    const Ref<Scene>& scene = ScriptEngine::GetInstance().GetSceneContext();
    if (!scene || !scene->IsPlaying())
        return nullptr;
    return scene->GetPhysicsScene();
}

// An id naming no entity gives null rather than reading the null entity's UUID.
Ref<PhysicsBody> ScriptGlue::GetPhysicsBody(UUID entityID)
{
    const Ref<Scene>& scene = ScriptEngine::GetInstance().GetSceneContext();
    if (!scene || !scene->IsPlaying())
        return nullptr;
    Entity entity = scene->TryGetEntityWithUUID(entityID);
    Ref<PhysicsScene> physicsScene = scene->GetPhysicsScene();
    // The entity has to be valid before its UUID is read below.
    if (!physicsScene || !entity.IsValid())
        return nullptr;
    return physicsScene->GetEntityBodyByID(entity.GetUUID());
}

Ref<CharacterController> ScriptGlue::GetCharacterController(Entity entity)
{
    const Ref<Scene>& scene = ScriptEngine::GetInstance().GetSceneContext();
    if (!scene)
        return nullptr;
    Ref<PhysicsScene> physicsScene = scene->GetPhysicsScene();
    if (!physicsScene)
        return nullptr;
    // The UUID is read without a validity check, so the caller passes a valid entity.
    return physicsScene->GetCharacterControllerByID(entity.GetUUID());
}

namespace {

// The asset as a material, or null when it is none.
Ref<MaterialAsset> LoadMaterial(AssetHandle handle)
{
    // Fetched as a plain Asset so that the type can be tested before the cast to MaterialAsset.
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
    if (!asset || asset->GetAssetType() != AssetType::Material)
        return nullptr;
    return asset.As<MaterialAsset>();
}

// The material table of a Mesh or StaticMesh asset; null for any other asset or none.
Ref<MaterialTable> MeshMaterials(AssetHandle mesh)
{
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(mesh);
    if (!asset)
        return nullptr;
    switch (asset->GetAssetType()) {
    case AssetType::Mesh: return asset.As<Mesh>()->GetMaterials();
    case AssetType::StaticMesh: return asset.As<StaticMesh>()->GetMaterials();
    default: return nullptr;
    }
}

} // namespace

Ref<MaterialTable> ScriptGlue::GetMeshMaterialTable(AssetHandle mesh) { return MeshMaterials(mesh); }

Ref<MaterialAsset> ScriptGlue::GetMaterialTableEntry(std::string_view, UUID entityID, AssetHandle mesh,
                                                     AssetHandle material)
{
    // Without a valid mesh there is no table to check against, so the material is returned whether
    // or not any slot uses it.
    if (!AssetManager::IsAssetHandleValid(mesh))
        return LoadMaterial(material);

    Ref<MaterialTable> table;
    if (entityID != 0) {
        Entity entity = GetEntity(entityID);
        if (!entity.IsValid())
            return nullptr;
        // For an entity, the table comes from its component and the mesh handle served only for
        // the check above. A submesh component wins over a static mesh component when both are
        // present.
        if (auto* submesh = entity.TryGetComponent<SubmeshComponent>())
            table = submesh->MaterialTable;
        else if (auto* staticMesh = entity.TryGetComponent<StaticMeshComponent>())
            table = staticMesh->MaterialTable;
        else
            return nullptr;
    } else {
        table = MeshMaterials(mesh);
    }
    if (!table || table->GetMaterialCount() == 0)
        return nullptr;
    // Compares the handle in each slot, not the slot number: with slots 0 and 1 holding handles A
    // and B, asking for B loads B, and asking for C falls through to null.
    for (const auto& [slot, handle] : table->GetMaterials())
        if (handle == material)
            return LoadMaterial(handle);
    return nullptr;
}

namespace {

// Whether a valid entity holds any of the components: the pools' own probes, with no check of the entity.
template <typename... T>
bool HoldsAny(Entity entity)
{
    const Registry& registry = entity.GetScene()->GetRegistry();
    // The fold over || stops at the first component found. The scene is dereferenced unchecked,
    // hence the need for a valid entity.
    return (registry.Has<T>(entity.GetHandle()) || ...);
}

// Gates both SyncTransformToPhysics overloads, so this list has to cover every component
// SyncBodyTransform handles: a kind left out here would never be synced, and the cached overload
// would mark its entity HoldsNoBody.
bool HoldsAnyBody(Entity entity)
{
    return HoldsAny<RigidBodyComponent, CharacterControllerComponent, MujocoBodyComponent, MujocoBoxColliderComponent,
                    MujocoSphereColliderComponent, MujocoCapsuleColliderComponent, MujocoCylinderColliderComponent,
                    MujocoMeshColliderComponent>(entity);
}

} // namespace

template <typename T>
void ScriptGlue::SyncTransformToMujoco(Entity entity, const T& component)
{
    Ref<Scene> scene = Scene::GetScene(entity.GetSceneUUID());
    TV_CORE_VERIFY(scene, "No scene active?");
    // The scene is the entity's own, found by its scene UUID, not the script engine's context.
    // Scene components without an instance are skipped.
    scene->GetAllEntitiesWith<MujocoSceneComponent>().Each([&](EntityHandle, MujocoSceneComponent& mujocoScene) {
        MujocoSceneInstance* instance = mujocoScene.Instance.Raw();
        if (!instance)
            return;
        if constexpr (std::is_same_v<T, MujocoBodyComponent>) {
            // The ID indexes the model's bodies, so it must lie in 0 to BodyCount - 1: with 5
            // bodies, 0 to 4 pass, while -1 and 5 are ignored.
            if (instance->Model && component.ID >= 0 && component.ID < instance->Model->BodyCount)
                instance->SetBodyPoseFromEntity(scene.Raw(), entity, component.ID);
        } else {
            instance->SyncColliderBody(scene.Raw(), entity, component);
        }
    });
}

void ScriptGlue::SyncTransformToPhysics(Entity entity)
{
    // Most entities a script moves have no body: one pool probe per kind of body tells, and nothing
    // more is read for them.
    TV_CORE_VERIFY(entity.IsValid());
    if (HoldsAnyBody(entity))
        SyncBodyTransform(entity);
}

void ScriptGlue::SyncTransformToPhysics(Entity entity, ScriptEntityCacheEntry* cached)
{
    TV_CORE_VERIFY(entity.IsValid());
    // The mark is set only after the probe finds nothing, never for an entity that holds a body
    // component, even if SyncBodyTransform then has no live body to move.
    if (HoldsAnyBody(entity))
        SyncBodyTransform(entity);
    else if (cached)
        cached->Marks |= HoldsNoBody;
}

void ScriptGlue::SyncBodyTransform(Entity entity)
{
    const Ref<Scene>& context = ScriptEngine::GetInstance().GetSceneContext();
    // Guards the rigid body and character controller branches, which need a running physics scene;
    // the MuJoCo branches don't consult it.
    const bool live = context && context->IsPlaying() && context->GetPhysicsScene();

    if (RigidBodyComponent* rigidBody = entity.TryGetComponent<RigidBodyComponent>()) {
        Ref<PhysicsBody> body = live ? context->GetPhysicsScene()->GetEntityBodyByID(entity.GetUUID()) : nullptr;
        // Returning here ends the sync: an entity with a rigid body component never falls through
        // to the controller or MuJoCo branches, even when no body exists yet.
        if (!body)
            return;
        Ref<Scene> scene = Scene::GetScene(entity.GetSceneUUID());
        TV_CORE_VERIFY(scene, "No scene active?");
        const TransformComponent world = scene->GetWorldSpaceTransform(entity);
        // Type 0 gets its pose set directly on the body, types 1 and 2 are moved through the
        // physics scene's Teleport, and any other value leaves the body alone.
        switch (rigidBody->BodyType) {
        case 0:
            body->SetTranslation(world.Translation);
            body->SetRotation(world.Rotation);
            break;
        case 1:
        case 2:
            if (Ref<PhysicsScene> physicsScene = GetPhysicsScene())
                physicsScene->Teleport(entity, world.Translation, world.Rotation, false);
            break;
        default: break;
        }
        return;
    }

    if (entity.TryGetComponent<CharacterControllerComponent>()) {
        Ref<CharacterController> controller =
            live ? context->GetPhysicsScene()->GetCharacterControllerByID(entity.GetUUID()) : nullptr;
        if (!controller)
            return;
        Ref<Scene> scene = Scene::GetScene(entity.GetSceneUUID());
        TV_CORE_VERIFY(scene, "No scene active?");
        const TransformComponent world = scene->GetWorldSpaceTransform(entity);
        // As for a rigid body, the world-space pose is handed over, so a parented entity's
        // controller lands where the entity stands in the scene.
        controller->SetTranslation(world.Translation);
        controller->SetRotation(world.Rotation);
        return;
    }

    // The first component found decides, and the body component is tried before the colliders: an
    // entity with both a body and a box is synced by body ID alone. The static type of the
    // argument selects the branch inside SyncTransformToMujoco.
    if (auto* body = entity.TryGetComponent<MujocoBodyComponent>())
        SyncTransformToMujoco(entity, *body);
    else if (auto* box = entity.TryGetComponent<MujocoBoxColliderComponent>())
        SyncTransformToMujoco(entity, *box);
    else if (auto* sphere = entity.TryGetComponent<MujocoSphereColliderComponent>())
        SyncTransformToMujoco(entity, *sphere);
    else if (auto* capsule = entity.TryGetComponent<MujocoCapsuleColliderComponent>())
        SyncTransformToMujoco(entity, *capsule);
    else if (auto* cylinder = entity.TryGetComponent<MujocoCylinderColliderComponent>())
        SyncTransformToMujoco(entity, *cylinder);
    else if (auto* mesh = entity.TryGetComponent<MujocoMeshColliderComponent>())
        SyncTransformToMujoco(entity, *mesh);
}

// ScriptGlue::RegisterComponentTypes is generated from ScriptComponents.list (ScriptComponents.g.cpp).

namespace {
// A view that owns nothing: the array handed to SetInternalCallTable must outlive its use here.
std::span<const InternalCallEntry> s_InternalCallTable;
}

std::span<const InternalCallEntry> GetInternalCallTable() { return s_InternalCallTable; }
void SetInternalCallTable(std::span<const InternalCallEntry> table) { s_InternalCallTable = table; }

void InternalCalls::ReportUnavailableInternalCall(std::atomic<bool>& reported, const char* name)
{
    // exchange returns the previous value, so even when several threads arrive together only one
    // sees false and logs; later calls with the same flag stay silent. Relaxed order is enough
    // because the flag guards no other data.
    if (!reported.exchange(true, std::memory_order_relaxed))
        TV_CORE_ERROR_TAG("Scripting", "Internal call {} is not available yet", name);
}

} // namespace Tovin
