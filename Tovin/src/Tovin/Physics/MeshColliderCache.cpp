/*
 * Looks up cooked colliders and debug meshes in two-level maps, by collider mesh first and
 * collider key second. Memory-only colliders of one mesh share key 0, so storing a second one
 * replaces the first. The read paths try the asset's own handle before 0, while Exists asks for
 * the exact key that KeyOf gives.
 */
#include "Tovin/Physics/MeshColliderCache.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshFactory.h"

namespace Tovin {

void MeshColliderCache::Init()
{
    m_BoxDebugMesh = MeshFactory::CreateBox(glm::vec3(1.0f));
    m_SphereDebugMesh = MeshFactory::CreateSphere(0.502f, 30);
    m_CapsuleDebugMesh = MeshFactory::CreateCapsule(0.502f, 1.0f, 1, 30);
}

void MeshColliderCache::Clear()
{
    m_CookedData.clear();
    m_SimpleDebugStaticMeshes.clear();
    m_SimpleDebugMeshes.clear();
    m_ComplexDebugStaticMeshes.clear();
    m_ComplexDebugMeshes.clear();
}

AssetHandle MeshColliderCache::KeyOf(const Ref<MeshColliderAsset>& collider)
{
    return AssetManager::GetMemoryAsset(collider->Handle) ? AssetHandle(0) : collider->Handle;
}

bool MeshColliderCache::Exists(const Ref<MeshColliderAsset>& collider) const
{
    // A null collider is accepted here; the getters below need a valid one.
    if (!collider)
        return false;
    auto mesh = m_CookedData.find(collider->ColliderMesh);
    return mesh != m_CookedData.end() && mesh->second.contains(KeyOf(collider));
}

const CachedColliderData& MeshColliderCache::GetColliderData(const Ref<MeshColliderAsset>& collider) const
{
    // Static, so that the reference returned for a miss outlives the call.
    static const CachedColliderData s_None;
    auto mesh = m_CookedData.find(collider->ColliderMesh);
    if (mesh == m_CookedData.end())
        return s_None;
    for (AssetHandle key : {collider->Handle, AssetHandle(0)}) {
        auto entry = mesh->second.find(key);
        if (entry != mesh->second.end())
            return entry->second;
    }
    return s_None;
}

template <typename T>
Ref<T> MeshColliderCache::FindDebugMesh(const DebugMeshMap<T>& map, const MeshColliderAsset& collider)
{
    auto mesh = map.find(collider.ColliderMesh);
    if (mesh == map.end())
        return nullptr;
    for (AssetHandle key : {collider.Handle, AssetHandle(0)}) {
        auto entry = mesh->second.find(key);
        if (entry != mesh->second.end())
            return entry->second;
    }
    return nullptr;
}

Ref<Mesh> MeshColliderCache::GetDebugMesh(const Ref<MeshColliderAsset>& collider) const
{
    // A complexity of 1 picks the complex meshes, any other value the simple ones.
    return FindDebugMesh(collider->CollisionComplexity == 1 ? m_ComplexDebugMeshes : m_SimpleDebugMeshes, *collider);
}

Ref<StaticMesh> MeshColliderCache::GetDebugStaticMesh(const Ref<MeshColliderAsset>& collider) const
{
    return FindDebugMesh(collider->CollisionComplexity == 1 ? m_ComplexDebugStaticMeshes : m_SimpleDebugStaticMeshes,
                         *collider);
}

void MeshColliderCache::Store(AssetHandle colliderMesh, AssetHandle key, CachedColliderData data)
{
    // Both maps keep their elements in place, so a reference from GetColliderData survives a
    // Store, though its contents change if the same entry is replaced. Clear ends such references.
    m_CookedData[colliderMesh][key] = std::move(data);
}

} // namespace Tovin
