#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Asset/MaterialTable.h"
#include "Tovin/Asset/Skeleton.h"

namespace Tovin {

// One vertex as imported (56 bytes, no padding).
struct Vertex {
    glm::vec3 Position = {0.0f, 0.0f, 0.0f};
    glm::vec3 Normal = {0.0f, 0.0f, 0.0f};
    glm::vec3 Tangent = {0.0f, 0.0f, 0.0f};
    glm::vec3 Binormal = {0.0f, 0.0f, 0.0f};
    glm::vec2 TexCoord = {0.0f, 0.0f};
};
static_assert(sizeof(Vertex) == 56);

// One triangle: three vertex indices counted from the owning submesh's BaseVertex.
struct Index {
    uint32_t V1 = 0, V2 = 0, V3 = 0;
};
static_assert(sizeof(Index) == 12);

struct AABB {
    glm::vec3 Min = {0.0f, 0.0f, 0.0f};
    glm::vec3 Max = {0.0f, 0.0f, 0.0f};
};

// One drawable range of a mesh source.
struct Submesh {
    uint32_t BaseVertex = 0;
    uint32_t BaseIndex = 0; // in single indices, three per triangle
    uint32_t MaterialIndex = 0;
    uint32_t IndexCount = 0; // single indices, three per triangle
    uint32_t VertexCount = 0;
    glm::mat4 Transform = glm::mat4(1.0f); // in model space
    glm::mat4 LocalTransform = glm::mat4(1.0f);
    AABB BoundingBox;
    std::string NodeName;
    std::string MeshName;
    bool IsRigged = false;
};

// The geometry of one model: vertices and triangles, the submeshes that partition them, the model's
// material assets and, when it has one, its skeleton. Model import fills the rest of the model later.
class MeshSource : public Asset {
public:
    // An empty source (handle 0) with the given skeleton, or none.
    explicit MeshSource(std::shared_ptr<Skeleton> skeleton = nullptr) : m_Skeleton(std::move(skeleton)) {}
    // A source with a fresh handle and one submesh over all of the data, placed by the transform.
    MeshSource(const std::vector<Vertex>& vertices, const std::vector<Index>& indices, const glm::mat4& transform);

    static AssetType GetStaticType() { return AssetType::MeshSource; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    std::vector<Submesh>& GetSubmeshes() { return m_Submeshes; }
    const std::vector<Submesh>& GetSubmeshes() const { return m_Submeshes; }
    std::vector<Vertex>& GetVertices() { return m_Vertices; }
    const std::vector<Vertex>& GetVertices() const { return m_Vertices; }
    std::vector<Index>& GetIndices() { return m_Indices; }
    const std::vector<Index>& GetIndices() const { return m_Indices; }
    std::vector<AssetHandle>& GetMaterials() { return m_Materials; }
    const std::vector<AssetHandle>& GetMaterials() const { return m_Materials; }
    const AABB& GetBoundingBox() const { return m_BoundingBox; }

    // Null when the model has no skeleton.
    const Skeleton* GetSkeleton() const { return m_Skeleton.get(); }

private:
    std::vector<Submesh> m_Submeshes;
    std::vector<Vertex> m_Vertices;
    std::vector<Index> m_Indices;
    std::shared_ptr<Skeleton> m_Skeleton;
    std::vector<AssetHandle> m_Materials;
    AABB m_BoundingBox;
};

// What Mesh and StaticMesh share: a mesh source by handle, the submeshes taken from it (an empty request
// takes them all) and a material table filled from the source's materials.
class MeshAssetBase : public Asset {
public:
    MeshAssetBase(AssetHandle meshSource, const std::vector<uint32_t>& submeshes, bool generateColliders);

    // A changed source reloads this asset through the active asset manager.
    void OnDependencyUpdated(AssetHandle handle) override;

    AssetHandle GetMeshSource() const { return m_MeshSource; }
    const std::vector<uint32_t>& GetSubmeshes() const { return m_Submeshes; }
    // A non-empty list is taken as it stands; an empty one selects every submesh of the source.
    void SetSubmeshes(const std::vector<uint32_t>& submeshes, const Ref<MeshSource>& meshSource);
    const Ref<MaterialTable>& GetMaterials() const { return m_Materials; }
    bool ShouldGenerateColliders() const { return m_GenerateColliders; }

private:
    AssetHandle m_MeshSource;
    std::vector<uint32_t> m_Submeshes;
    Ref<MaterialTable> m_Materials;
    bool m_GenerateColliders;
};

// A drawable (possibly skinned) mesh made from a mesh source.
class Mesh : public MeshAssetBase {
public:
    explicit Mesh(AssetHandle meshSource, const std::vector<uint32_t>& submeshes = {}, bool generateColliders = false)
        : MeshAssetBase(meshSource, submeshes, generateColliders) {}

    static AssetType GetStaticType() { return AssetType::Mesh; }
    AssetType GetAssetType() const override { return GetStaticType(); }
};

// A mesh drawn without skinning.
class StaticMesh : public MeshAssetBase {
public:
    explicit StaticMesh(AssetHandle meshSource, const std::vector<uint32_t>& submeshes = {}, bool generateColliders = false)
        : MeshAssetBase(meshSource, submeshes, generateColliders) {}

    static AssetType GetStaticType() { return AssetType::StaticMesh; }
    AssetType GetAssetType() const override { return GetStaticType(); }
};

} // namespace Tovin
