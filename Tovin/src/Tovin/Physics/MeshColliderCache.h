#pragma once

#include <map>
#include <unordered_map>

#include "Tovin/Asset/MeshColliderAsset.h"
#include "Tovin/Physics/MeshCookingFactory.h"
#include "Tovin/Renderer/Mesh.h"

namespace Tovin {

struct CachedColliderData {
    MeshColliderData SimpleColliderData;
    MeshColliderData ComplexColliderData;
};

// The cooked colliders of the active project, by collider mesh and then by key: the collider asset's own
// handle, or 0 for a memory-only collider asset. Shared by every scene of the project; main thread.
class MeshColliderCache {
public:
    // Makes the unit debug meshes (box, sphere, capsule) as memory-only assets.
    void Init();
    // Drops every cooked collider and debug mesh entry; the unit debug mesh handles stay.
    void Clear();

    bool Exists(const Ref<MeshColliderAsset>& collider) const;
    // The entry under the asset's own handle, else the one under 0; an empty one when neither exists.
    const CachedColliderData& GetColliderData(const Ref<MeshColliderAsset>& collider) const;
    Ref<Mesh> GetDebugMesh(const Ref<MeshColliderAsset>& collider) const;
    Ref<StaticMesh> GetDebugStaticMesh(const Ref<MeshColliderAsset>& collider) const;
    // Replaces an earlier entry under the same mesh and key.
    void Store(AssetHandle colliderMesh, AssetHandle key, CachedColliderData data);

    AssetHandle GetBoxDebugMesh() const { return m_BoxDebugMesh; }
    AssetHandle GetSphereDebugMesh() const { return m_SphereDebugMesh; }
    AssetHandle GetCapsuleDebugMesh() const { return m_CapsuleDebugMesh; }

    // The cache key of a collider asset: 0 when the asset manager holds it as a memory-only asset.
    static AssetHandle KeyOf(const Ref<MeshColliderAsset>& collider);

private:
    template <typename T>
    using DebugMeshMap = std::unordered_map<AssetHandle, std::map<AssetHandle, Ref<T>>>;
    template <typename T>
    static Ref<T> FindDebugMesh(const DebugMeshMap<T>& map, const MeshColliderAsset& collider);

    std::unordered_map<AssetHandle, std::map<AssetHandle, CachedColliderData>> m_CookedData;
    DebugMeshMap<StaticMesh> m_SimpleDebugStaticMeshes;
    DebugMeshMap<Mesh> m_SimpleDebugMeshes;
    DebugMeshMap<StaticMesh> m_ComplexDebugStaticMeshes;
    DebugMeshMap<Mesh> m_ComplexDebugMeshes;
    AssetHandle m_BoxDebugMesh = 0;
    AssetHandle m_SphereDebugMesh = 0;
    AssetHandle m_CapsuleDebugMesh = 0;
};

} // namespace Tovin
