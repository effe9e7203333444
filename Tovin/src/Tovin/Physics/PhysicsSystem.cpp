/*
 * Holds the single physics back end, the API setting and the mesh collider cache as file-level
 * state behind static functions. Init makes and starts the back end; until then, and again after
 * Shutdown, worlds and the cooking factory come back null.
 */
#include "Tovin/Physics/PhysicsSystem.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Physics/Bullet/BulletAPI.h"
#include "Tovin/Physics/PhysicsAPI.h"
#include "Tovin/Physics/PhysicsScene.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin {

namespace {
    uint32_t s_PhysicsAPIType = 0;
    std::unique_ptr<PhysicsAPI> s_API;
    PhysicsAPI::Factory s_FactoryOverride;
    MeshColliderCache s_MeshCache;
}

std::unique_ptr<PhysicsAPI> PhysicsAPI::Create()
{
    // An installed override wins before the API value is looked at, so it serves with any value.
    if (s_FactoryOverride)
        return s_FactoryOverride();
    TV_CORE_VERIFY(s_PhysicsAPIType == 0, "Unknown PhysicsAPI");
    return std::make_unique<BulletAPI>();
}

void PhysicsAPI::SetFactoryOverride(Factory factory) { s_FactoryOverride = std::move(factory); }

void PhysicsSystem::Init()
{
    std::unique_ptr<PhysicsAPI> api = PhysicsAPI::Create();
    s_API = std::move(api);
    // The back end is already stored at this point, so code that its Init calls can reach it
    // through GetAPI.
    s_API->Init();
    s_MeshCache.Init();
}

void PhysicsSystem::Shutdown()
{
    if (!s_API)
        return;
    // The cache empties while the back end is still up, so the cooking factory can still be
    // reached during the clearing.
    s_MeshCache.Clear();
    s_API->Shutdown();
    s_API.reset();
}

PhysicsAPI* PhysicsSystem::GetAPI() { return s_API.get(); }

MeshColliderCache& PhysicsSystem::GetMeshCache() { return s_MeshCache; }

MeshCookingFactory* PhysicsSystem::GetMeshCookingFactory() { return s_API ? s_API->GetMeshCookingFactory().Raw() : nullptr; }

Ref<MeshColliderAsset> PhysicsSystem::GetOrCreateMeshColliderAsset(Entity entity, MeshColliderComponent& component)
{
    // Loads through the base type and checks the kind before casting: a handle that names another
    // sort of asset gives null, not a wrong cast.
    auto colliderOf = [](AssetHandle handle) -> Ref<MeshColliderAsset> {
        Ref<Asset> asset = AssetManager::GetAsset<Asset>(handle);
        return asset && asset->GetAssetType() == AssetType::MeshCollider ? asset.As<MeshColliderAsset>() : nullptr;
    };
    if (Ref<MeshColliderAsset> asset = colliderOf(component.ColliderHandle))
        return asset;

    // The submesh wins when an entity has both components, and it alone sets SubmeshIndex.
    if (const SubmeshComponent* submesh = entity.TryGetComponent<SubmeshComponent>()) {
        component.ColliderHandle = AssetManager::AddMemoryOnlyAsset(Ref<MeshColliderAsset>::Create(submesh->AssetID));
        component.SubmeshIndex = submesh->SubmeshIndex;
    } else if (const StaticMeshComponent* staticMesh = entity.TryGetComponent<StaticMeshComponent>()) {
        component.ColliderHandle = AssetManager::AddMemoryOnlyAsset(Ref<MeshColliderAsset>::Create(staticMesh->AssetID));
    }
    // Looked up again through the handle, so an entity with neither mesh component ends with null
    // here.
    Ref<MeshColliderAsset> asset = colliderOf(component.ColliderHandle);
    if (asset && !s_MeshCache.Exists(asset)) {
        // Without a back end the asset is still returned, just not cooked.
        if (MeshCookingFactory* factory = GetMeshCookingFactory())
            factory->CookMeshByHandle(asset->Handle, false);
    }
    return asset;
}

uint32_t PhysicsSystem::GetPhysicsAPIType() { return s_PhysicsAPIType; }

void PhysicsSystem::SetPhysicsAPIType(uint32_t type) { s_PhysicsAPIType = type; }

Ref<PhysicsScene> PhysicsSystem::CreatePhysicsScene(Scene* scene)
{
    if (!s_API)
        return nullptr;
    return s_API->CreateScene(scene);
}

} // namespace Tovin
