#include "Tovin/Renderer/Mesh.h"

#include <limits>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Project/Project.h"

namespace Tovin {

MeshSource::MeshSource(const std::vector<Vertex>& vertices, const std::vector<Index>& indices, const glm::mat4& transform)
    : m_Vertices(vertices), m_Indices(indices)
{
    Handle = UUID();
    Submesh& submesh = m_Submeshes.emplace_back();
    submesh.IndexCount = uint32_t(indices.size() * 3);
    submesh.VertexCount = uint32_t(vertices.size());
    submesh.Transform = transform;

    constexpr float Largest = std::numeric_limits<float>::max();
    m_BoundingBox.Min = glm::vec3(Largest);
    m_BoundingBox.Max = glm::vec3(-Largest);
    for (const Vertex& vertex : m_Vertices) {
        m_BoundingBox.Min = glm::min(m_BoundingBox.Min, vertex.Position);
        m_BoundingBox.Max = glm::max(m_BoundingBox.Max, vertex.Position);
    }
    submesh.BoundingBox = m_BoundingBox;
}

MeshAssetBase::MeshAssetBase(AssetHandle meshSource, const std::vector<uint32_t>& submeshes, bool generateColliders)
    : m_MeshSource(meshSource), m_Materials(Ref<MaterialTable>::Create(0)), m_GenerateColliders(generateColliders)
{
    Handle = UUID();
    Ref<MeshSource> source = AssetManager::GetAsset<MeshSource>(meshSource);
    if (!source || source->GetAssetType() != AssetType::MeshSource)
        return;
    SetSubmeshes(submeshes, source);
    const std::vector<AssetHandle>& materials = source->GetMaterials();
    for (uint32_t i = 0; i < materials.size(); i++)
        m_Materials->SetMaterial(i, materials[i]);
}

void MeshAssetBase::OnDependencyUpdated(AssetHandle)
{
    if (Ref<AssetManagerBase> manager = Project::GetAssetManager())
        manager->ReloadDataAsync(Handle);
}

void MeshAssetBase::SetSubmeshes(const std::vector<uint32_t>& submeshes, const Ref<MeshSource>& meshSource)
{
    if (!submeshes.empty()) {
        m_Submeshes = submeshes;
        return;
    }
    m_Submeshes.clear();
    const size_t count = meshSource ? meshSource->GetSubmeshes().size() : 0;
    for (uint32_t i = 0; i < count; i++)
        m_Submeshes.push_back(i);
}

} // namespace Tovin
