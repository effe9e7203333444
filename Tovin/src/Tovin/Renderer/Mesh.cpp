/*
 * Builds drawable meshes over a mesh source that is held by handle and looked up again when
 * needed. Construction resolves the requested submeshes against the source and copies its material
 * handles into the mesh's own table; a static mesh then adds a default material when the source
 * has none. A reported dependency change requests an asynchronous reload of the mesh under its own
 * handle.
 */
#include "Tovin/Renderer/Mesh.h"

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"

namespace Tovin {

MeshAssetBase::MeshAssetBase(AssetHandle meshSource, const std::vector<uint32_t>& submeshes, bool generateColliders)
    : m_MeshSource(meshSource), m_Materials(Ref<MaterialTable>::Create(0)), m_GenerateColliders(generateColliders)
{
    // Assigned first because the warning in SetSubmeshes prints it.
    Handle = UUID();
    Ref<MeshSource> source = GetSource();
    if (!source) {
        m_Submeshes = submeshes;
        return;
    }
    SetSubmeshes(submeshes, source);
    const std::vector<AssetHandle>& materials = source->GetMaterials();
    for (uint32_t i = 0; i < materials.size(); i++)
        m_Materials->SetMaterial(i, materials[i]);
}

Ref<MeshSource> MeshAssetBase::GetSource() const
{
    // Fetched as a plain Asset and checked by type before the cast, so a handle to another kind of
    // asset gives null.
    Ref<Asset> source = AssetManager::GetAsset<Asset>(m_MeshSource);
    return source && source->GetAssetType() == AssetType::MeshSource ? source.As<MeshSource>() : nullptr;
}

void MeshAssetBase::OnDependencyUpdated(AssetHandle)
{
    if (Ref<AssetManagerBase> manager = Project::GetAssetManager())
        manager->ReloadDataAsync(Handle);
}

// With 3 submeshes in the source, a request of {0, 5, 2} is stored unchanged while the selection
// becomes {0, 2}. A null source counts as 0 submeshes, so nothing is selected.
void MeshAssetBase::SetSubmeshes(const std::vector<uint32_t>& submeshes, const Ref<MeshSource>& meshSource)
{
    const uint32_t count = meshSource ? uint32_t(meshSource->GetSubmeshes().size()) : 0;
    if (submeshes.empty()) {
        m_Submeshes.clear();
        for (uint32_t i = 0; i < count; i++)
            m_Submeshes.push_back(i);
    } else {
        m_Submeshes = submeshes;
    }
    m_Selection.clear();
    for (uint32_t index : m_Submeshes) {
        if (index < count) {
            m_Selection.push_back(index);
        } else if (!m_WarnedOutOfRange) {
            m_WarnedOutOfRange = true;
            TV_CORE_WARN_TAG("Mesh", "Mesh {0}: submesh index {1} is out of range ({2} submeshes)", uint64_t(Handle),
                             index, count);
        }
    }
}

const Skeleton* MeshAssetBase::GetSkeleton() const
{
    Ref<MeshSource> source = GetSource();
    return source ? source->GetSkeleton() : nullptr;
}

StaticMesh::StaticMesh(AssetHandle meshSource, const std::vector<uint32_t>& submeshes, bool generateColliders)
    : MeshAssetBase(meshSource, submeshes, generateColliders)
{
    Ref<MeshSource> source = GetSource();
    if (!source || !source->GetMaterials().empty())
        return;
    Ref<Material> material = Ref<Material>::Create(Renderer::GetShaderLibrary()->Get("TovinPBR_Static"), "Tovin-Default");
    // MaterialAsset works on a copy and overwrites its parameters with the opaque defaults, so
    // this material supplies just the shader and the name.
    Ref<MaterialAsset> asset = Ref<MaterialAsset>::Create(material);
    GetMaterials()->SetMaterial(0, AssetManager::AddMemoryOnlyAsset(asset));
}

} // namespace Tovin
