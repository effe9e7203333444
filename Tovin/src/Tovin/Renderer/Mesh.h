#pragma once

#include <cstdint>
#include <vector>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Asset/MaterialTable.h"
#include "Tovin/Renderer/MeshSource.h"

namespace Tovin {

// What Mesh and StaticMesh share: a mesh source by handle, the submesh indices asked of it and a material
// table filled from the source's materials. The source may be unloaded and fetched again.
class MeshAssetBase : public Asset {
public:
    // A fresh handle. When the source can be fetched, the submeshes are set against it and its materials
    // fill the table slot for slot; otherwise the list is kept as given and nothing is selected.
    MeshAssetBase(AssetHandle meshSource, const std::vector<uint32_t>& submeshes, bool generateColliders);

    // A changed source reloads this asset through the active asset manager.
    void OnDependencyUpdated(AssetHandle handle) override;

    AssetHandle GetMeshSource() const { return m_MeshSource; }
    // The indices as given (an empty request stored as every submesh of the source): what documents write.
    const std::vector<uint32_t>& GetSubmeshIndices() const { return m_Submeshes; }
    // The indices that exist in the source, in order: what readers draw and cook. An index at or past the
    // source's submesh count is left out, with one warning per asset.
    const std::vector<uint32_t>& GetSubmeshes() const { return m_Selection; }
    // A non-empty list is stored as it stands; an empty one selects every submesh of the source.
    void SetSubmeshes(const std::vector<uint32_t>& submeshes, const Ref<MeshSource>& meshSource);
    const Ref<MaterialTable>& GetMaterials() const { return m_Materials; }
    bool ShouldGenerateColliders() const { return m_GenerateColliders; }
    // The source's skeleton, fetched through the asset manager; null when the source is not available or has
    // none. Valid while the source stays loaded.
    const Skeleton* GetSkeleton() const;

protected:
    // The source when it can be fetched.
    Ref<MeshSource> GetSource() const;

private:
    AssetHandle m_MeshSource;
    std::vector<uint32_t> m_Submeshes;
    Ref<MaterialTable> m_Materials;
    bool m_GenerateColliders;
    std::vector<uint32_t> m_Selection;
    bool m_WarnedOutOfRange = false;
};

// A drawable, possibly skinned mesh made from a mesh source. No default material.
class Mesh : public MeshAssetBase {
public:
    explicit Mesh(AssetHandle meshSource, const std::vector<uint32_t>& submeshes = {}, bool generateColliders = false)
        : MeshAssetBase(meshSource, submeshes, generateColliders) {}

    static AssetType GetStaticType() { return AssetType::Mesh; }
    AssetType GetAssetType() const override { return GetStaticType(); }
};

// A mesh drawn without skinning. Over a source without materials, slot 0 holds a memory-only default
// material, "Tovin-Default" on "TovinPBR_Static" (a shader library without it throws to the caller).
class StaticMesh : public MeshAssetBase {
public:
    explicit StaticMesh(AssetHandle meshSource, const std::vector<uint32_t>& submeshes = {}, bool generateColliders = false);

    static AssetType GetStaticType() { return AssetType::StaticMesh; }
    AssetType GetAssetType() const override { return GetStaticType(); }
};

} // namespace Tovin
