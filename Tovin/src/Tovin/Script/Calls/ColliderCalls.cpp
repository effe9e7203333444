/*
 * Reads and writes collider surface materials for scripts, and answers questions about the mesh a
 * mesh collider uses. The material calls are thin wrappers over two templates, which take the
 * component type, the call's name for messages and, for writing, the shape types to update.
 * Reading needs just the component and so works without a physics body, while writing requires
 * one. The mesh calls go from the component's handle to the collider asset and from there to the
 * mesh handle stored in it; asset types are then looked up by handle.
 */
#include <fmt/format.h>

#include "InternalCalls.g.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/MeshColliderAsset.h"
#include "Tovin/Physics/PhysicsBody.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptGlue.h"

// The collider rows with hand-written bodies: the surface material, kept in the components as a friction
// and a restitution, and the mesh behind a mesh collider. A material change reaches the live shapes of the
// entity's body first, then the component; without a body (the scene is not playing) it changes nothing.
namespace Tovin::InternalCalls {

namespace {

// T has to be a component with Friction and Restitution members. A return of 0 means the material
// was not written, so the caller must not read it as a result.
template <typename T>
int32_t GetMaterial(const char* name, uint64_t entityID, ColliderMaterial* material)
{
    ScriptCall call(name);
    const T* collider = call.Component<T>(entityID);
    if (!collider || !call.NotNull(material, "material"))
        return 0;
    *material = {collider->Friction, collider->Restitution};
    return 1;
}

// Everything that can fail is tested before the first write, so a refused call leaves both the
// shapes and the component as they were.
template <typename T>
void SetMaterial(const char* name, uint64_t entityID, const ColliderMaterial* material,
                 std::initializer_list<ShapeType> shapeTypes)
{
    ScriptCall call(name);
    Entity entity = call.Entity(entityID);
    if (!entity.IsValid())
        return;
    Ref<PhysicsBody> body = ScriptGlue::GetPhysicsBody(entity.GetUUID());
    // A missing body is reported, whereas the character controller calls stay silent when they
    // find no controller.
    if (!body) {
        call.ReportBroken(fmt::format("entity {} has no physics body (the scene is not playing)", entityID));
        return;
    }
    T* collider = call.Component<T>(entity);
    if (!collider || !call.NotNull(material, "material"))
        return;
    // A body may hold several shapes of one type, and each of them gets the call. A listed type
    // without shapes adds no work, so the mesh collider can name both of its types without knowing
    // which one the body holds.
    for (ShapeType type : shapeTypes)
        for (const Ref<PhysicsShape>& shape : body->GetShapes().Get(type))
            shape->SetMaterial(*material);
    // Keeping the component in step lets a later GetMaterial, which looks only here, return the
    // values just set.
    collider->Friction = material->Friction;
    collider->Restitution = material->Restitution;
}

// The collider asset of the entity's mesh collider, or null (no asset of that kind, silently).
Ref<MeshColliderAsset> FindColliderAsset(ScriptCall& call, uint64_t entityID)
{
    const auto* collider = call.Component<MeshColliderComponent>(entityID);
    if (!collider || !AssetManager::IsAssetHandleValid(collider->ColliderHandle))
        return nullptr;
    // Fetched as a plain Asset because a valid handle may belong to another kind of asset; the
    // type is compared before the cast below relies on it.
    Ref<Asset> asset = AssetManager::GetAsset<Asset>(collider->ColliderHandle);
    if (!asset || asset->GetAssetType() != AssetType::MeshCollider)
        return nullptr;
    return asset.As<MeshColliderAsset>();
}

// The asset type of a valid handle; None for an invalid one.
AssetType TypeOfAsset(AssetHandle handle)
{
    if (handle == 0 || !AssetManager::IsAssetHandleValid(handle))
        return AssetType::None;
    // The manager is asked for the type by handle, so the asset itself is not fetched here.
    // Without a manager the answer is None, which callers treat as not static.
    Ref<AssetManagerBase> manager = Project::GetAssetManager();
    return manager ? manager->GetAssetType(handle) : AssetType::None;
}

} // namespace

int32_t BoxColliderComponent_GetMaterial(uint64_t entityID, ColliderMaterial* material)
{
    return GetMaterial<BoxColliderComponent>("BoxColliderComponent_GetMaterial", entityID, material);
}

int32_t SphereColliderComponent_GetMaterial(uint64_t entityID, ColliderMaterial* material)
{
    return GetMaterial<SphereColliderComponent>("SphereColliderComponent_GetMaterial", entityID, material);
}

int32_t CapsuleColliderComponent_GetMaterial(uint64_t entityID, ColliderMaterial* material)
{
    return GetMaterial<CapsuleColliderComponent>("CapsuleColliderComponent_GetMaterial", entityID, material);
}

int32_t MeshColliderComponent_GetMaterial(uint64_t entityID, ColliderMaterial* material)
{
    return GetMaterial<MeshColliderComponent>("MeshColliderComponent_GetMaterial", entityID, material);
}

void BoxColliderComponent_SetMaterial(uint64_t entityID, ColliderMaterial* material)
{
    SetMaterial<BoxColliderComponent>("BoxColliderComponent_SetMaterial", entityID, material, {ShapeType::Box});
}

void SphereColliderComponent_SetMaterial(uint64_t entityID, ColliderMaterial* material)
{
    SetMaterial<SphereColliderComponent>("SphereColliderComponent_SetMaterial", entityID, material,
                                         {ShapeType::Sphere});
}

void CapsuleColliderComponent_SetMaterial(uint64_t entityID, ColliderMaterial* material)
{
    SetMaterial<CapsuleColliderComponent>("CapsuleColliderComponent_SetMaterial", entityID, material,
                                          {ShapeType::Capsule});
}

// Mesh shapes keep the material they were cooked with; the component takes the new one.
void MeshColliderComponent_SetMaterial(uint64_t entityID, ColliderMaterial* material)
{
    SetMaterial<MeshColliderComponent>("MeshColliderComponent_SetMaterial", entityID, material,
                                       {ShapeType::ConvexMesh, ShapeType::TriangleMesh});
}

int32_t MeshColliderComponent_GetColliderMesh(uint64_t entityID, uint64_t* mesh)
{
    ScriptCall call("MeshColliderComponent_GetColliderMesh");
    Ref<MeshColliderAsset> asset = FindColliderAsset(call, entityID);
    // Leaving here does not touch the output, unlike the case below where the asset exists but its
    // mesh handle is zero or invalid: that one writes 0 and also returns 0.
    if (!asset || !call.NotNull(mesh, "mesh"))
        return 0;
    const bool valid = asset->ColliderMesh != 0 && AssetManager::IsAssetHandleValid(asset->ColliderMesh);
    *mesh = valid ? uint64_t(asset->ColliderMesh) : 0;
    return valid ? 1 : 0;
}

int32_t MeshColliderComponent_IsColliderMeshValid(uint64_t entityID, uint64_t mesh)
{
    ScriptCall call("MeshColliderComponent_IsColliderMeshValid");
    Ref<MeshColliderAsset> asset = FindColliderAsset(call, entityID);
    // The test is equality with the handle stored in the collider asset; the asset manager is not
    // asked about the mesh passed in.
    return asset && uint64_t(asset->ColliderMesh) == mesh ? 1 : 0;
}

int32_t MeshColliderComponent_IsMeshStatic(uint64_t entityID)
{
    ScriptCall call("MeshColliderComponent_IsMeshStatic");
    Ref<MeshColliderAsset> asset = FindColliderAsset(call, entityID);
    // A collider asset with no mesh has handle 0, which maps to None and so gives 0.
    return asset && TypeOfAsset(asset->ColliderMesh) == AssetType::StaticMesh ? 1 : 0;
}

// Takes a mesh handle rather than an entity, so it needs neither a collider component nor a
// collider asset.
int32_t MeshCollider_IsStaticMesh(uint64_t mesh)
{
    ScriptCall call("MeshCollider_IsStaticMesh");
    return TypeOfAsset(mesh) == AssetType::StaticMesh ? 1 : 0;
}

} // namespace Tovin::InternalCalls
