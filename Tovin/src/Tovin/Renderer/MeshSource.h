#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Renderer/Animation.h"
#include "Tovin/Renderer/Skeleton.h"
#include "Tovin/Renderer/VertexBuffer.h"

namespace Tovin {

// The records marked "stored" are copied byte for byte into the mesh source's pack record: their field
// order and widths are part of that format.

// One vertex as imported (stored, 56 bytes).
struct Vertex {
    glm::vec3 Position = {0.0f, 0.0f, 0.0f};
    glm::vec3 Normal = {0.0f, 0.0f, 0.0f};   // normalised only when packed
    glm::vec3 Tangent = {0.0f, 0.0f, 0.0f};  // may be zero
    glm::vec3 Binormal = {0.0f, 0.0f, 0.0f}; // may be zero
    glm::vec2 TexCoord = {0.0f, 0.0f};
};
static_assert(sizeof(Vertex) == 56);

// One triangle (stored, 12 bytes): three vertex indices counted from the owning submesh's BaseVertex.
struct Index {
    uint32_t V1 = 0, V2 = 0, V3 = 0;
};
static_assert(sizeof(Index) == 12);

// The GPU vertex (28 bytes): the tangent frame packed into one quaternion (x, y, z, w) of signed
// normalised 16-bit values, w's sign carrying the handedness. Read as a_Position, a_QTangent, a_TexCoord.
struct RenderVertex {
    glm::vec3 Position = {0.0f, 0.0f, 0.0f};
    int16_t QTangent[4] = {0, 0, 0, 0};
    glm::vec2 TexCoord = {0.0f, 0.0f};
};
static_assert(sizeof(RenderVertex) == 28);

// Up to four bones acting on one vertex (stored, 32 bytes); a slot of weight 0 is free. Read as
// a_BoneIndices and a_BoneWeights.
struct BoneInfluence {
    uint32_t BoneInfoIndices[4] = {0, 0, 0, 0}; // into the source's BoneInfos
    float Weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(BoneInfluence) == 32);

// One skinned bone (stored, 68 bytes).
struct BoneInfo {
    glm::mat4 InverseBindPose = glm::mat4(0.0f); // column-major
    uint32_t BoneIndex = Skeleton::NullIndex;    // the bone in the skeleton
};
static_assert(sizeof(BoneInfo) == 68);

struct AABB {
    glm::vec3 Min = {0.0f, 0.0f, 0.0f};
    glm::vec3 Max = {0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(AABB) == 24);

// Copies of one triangle's vertices in the order of its indices.
struct Triangle {
    Vertex V0, V1, V2;
};
static_assert(sizeof(Triangle) == 168);

// One drawable range of a mesh source.
struct Submesh {
    uint32_t BaseVertex = 0;
    uint32_t BaseIndex = 0; // in single indices, three per triangle
    uint32_t MaterialIndex = 0;
    uint32_t IndexCount = 0; // single indices, three per triangle
    uint32_t VertexCount = 0;
    glm::mat4 Transform = glm::mat4(1.0f);      // in model space: the node's transform with its ancestors'
    glm::mat4 LocalTransform = glm::mat4(1.0f); // the node's own
    AABB BoundingBox;
    std::string NodeName;
    std::string MeshName; // as the model file names it
    bool IsRigged = false;
};

struct MeshNode {
    uint32_t Parent = 0xFFFFFFFF; // 0xFFFFFFFF for a root
    std::vector<uint32_t> Children;
    std::vector<uint32_t> Submeshes;
    std::string Name;
    glm::mat4 LocalTransform = glm::mat4(1.0f);
};

// The geometry of one model: vertices and triangles, the submeshes that partition them, the node hierarchy,
// the material assets, the bone data with the skeleton, a cache of clips, and the GPU vertex, bone-influence
// and index buffers built from them. Once built it changes only in its clip cache. No locks.
class MeshSource : public Asset {
public:
    // Empty: handle 0, no buffers. The importer and the pack reader fill it.
    MeshSource() = default;
    // A fresh handle, one submesh over all of the data placed by the transform, its GPU buffers, triangle
    // cache and bounds. A triangle naming a vertex past the list is dropped, with one error.
    MeshSource(const std::vector<Vertex>& vertices, const std::vector<Index>& indices, const glm::mat4& transform);
    // Members are released last declared first: nodes, caches and materials, the skeleton, the data lists,
    // then the buffers and the submeshes.
    ~MeshSource() override = default;

    static AssetType GetStaticType() { return AssetType::MeshSource; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    // The tangent frame as a quaternion of 16-bit values. A normal of zero length, or with a NaN or
    // infinite component, packs as (0, 0, 1).
    static RenderVertex BuildRenderVertex(const Vertex& vertex);
    // BuildRenderVertex of each of count vertices, into packed (room for count records). Packs many vertices
    // at once, far faster than one call per vertex.
    static void BuildRenderVertices(const Vertex* vertices, size_t count, RenderVertex* packed);

    std::vector<std::string> GetAnimationNames() const { return m_AnimationNames; }

    // The clip of that name built for the skeleton with these root-motion settings, from the cache or
    // imported from the source's file on a miss (outside the cache's lock); null when none can be had. A
    // cached clip without a skeleton takes the given one. A miss on a source read from the pack, and a clip
    // whose track count is not its skeleton's bone count + 1, are errors (logged) with null. The clip stays
    // owned by the cache. Any thread.
    const Animation* GetAnimation(std::string_view name, const Skeleton* skeleton, bool extractRootMotion,
                                  uint32_t rootBoneIndex, const glm::bvec3& rootTranslationMask,
                                  const glm::bvec3& rootRotationMask, bool discardRootMotion);
    // Puts a clip in the cache under the key, replacing the one there (the pack reader and tests fill it so).
    void SetAnimation(uint64_t key, std::unique_ptr<Animation> animation);

    std::vector<Submesh>& GetSubmeshes() { return m_Submeshes; }
    const std::vector<Submesh>& GetSubmeshes() const { return m_Submeshes; }
    const Ref<VertexBuffer>& GetVertexBuffer() const { return m_VertexBuffer; }
    // Null when the source has no bone influences.
    const Ref<VertexBuffer>& GetBoneInfluenceBuffer() const { return m_BoneInfluenceBuffer; }
    const Ref<IndexBuffer>& GetIndexBuffer() const { return m_IndexBuffer; }
    void SetVertexBuffer(Ref<VertexBuffer> buffer) { m_VertexBuffer = std::move(buffer); }
    void SetBoneInfluenceBuffer(Ref<VertexBuffer> buffer) { m_BoneInfluenceBuffer = std::move(buffer); }
    void SetIndexBuffer(Ref<IndexBuffer> buffer) { m_IndexBuffer = std::move(buffer); }
    std::vector<Vertex>& GetVertices() { return m_Vertices; }
    const std::vector<Vertex>& GetVertices() const { return m_Vertices; }
    std::vector<Index>& GetIndices() { return m_Indices; }
    const std::vector<Index>& GetIndices() const { return m_Indices; }
    std::vector<BoneInfluence>& GetBoneInfluences() { return m_BoneInfluences; }
    const std::vector<BoneInfluence>& GetBoneInfluences() const { return m_BoneInfluences; }
    std::vector<BoneInfo>& GetBoneInfos() { return m_BoneInfos; }
    const std::vector<BoneInfo>& GetBoneInfos() const { return m_BoneInfos; }
    // Null when the model has no skeleton.
    const Skeleton* GetSkeleton() const { return m_Skeleton.get(); }
    void SetSkeleton(std::unique_ptr<Skeleton> skeleton) { m_Skeleton = std::move(skeleton); }
    const glm::mat4& GetSkeletonRootTransform() const { return m_SkeletonRootTransform; }
    void SetSkeletonRootTransform(const glm::mat4& transform) { m_SkeletonRootTransform = transform; }
    void SetAnimationNames(std::vector<std::string> names) { m_AnimationNames = std::move(names); }
    // Not locked: read it only where no other thread asks for clips.
    const std::unordered_map<uint64_t, std::unique_ptr<Animation>>& GetAnimations() const { return m_Animations; }
    std::vector<AssetHandle>& GetMaterials() { return m_Materials; }
    const std::vector<AssetHandle>& GetMaterials() const { return m_Materials; }
    // The triangles of each submesh, with full vertex copies; an absent submesh has none cached.
    std::unordered_map<uint32_t, std::vector<Triangle>>& GetTriangleCache() { return m_TriangleCache; }
    const std::unordered_map<uint32_t, std::vector<Triangle>>& GetTriangleCache() const { return m_TriangleCache; }
    AABB& GetBoundingBox() { return m_BoundingBox; }
    const AABB& GetBoundingBox() const { return m_BoundingBox; }
    std::vector<MeshNode>& GetNodes() { return m_Nodes; }
    const std::vector<MeshNode>& GetNodes() const { return m_Nodes; }
    bool IsLoadedFromPack() const { return m_LoadedFromPack; }
    void SetLoadedFromPack(bool loaded) { m_LoadedFromPack = loaded; }

private:
    std::vector<Submesh> m_Submeshes;
    Ref<VertexBuffer> m_VertexBuffer;        // RenderVertex per vertex
    Ref<VertexBuffer> m_BoneInfluenceBuffer; // BoneInfluence per vertex
    Ref<IndexBuffer> m_IndexBuffer;          // Index per triangle
    std::vector<Vertex> m_Vertices;          // submesh after submesh
    std::vector<Index> m_Indices;            // submesh after submesh
    std::vector<BoneInfluence> m_BoneInfluences; // parallel to m_Vertices in a rigged source
    std::vector<BoneInfo> m_BoneInfos;
    std::unique_ptr<Skeleton> m_Skeleton;
    glm::mat4 m_SkeletonRootTransform = glm::mat4(0.0f); // the nodes above the skeleton's first bone
    std::vector<std::string> m_AnimationNames;           // the clips of the model file
    std::unordered_map<uint64_t, std::unique_ptr<Animation>> m_Animations; // by MakeAnimationKey
    std::unordered_set<uint64_t> m_ReportedMisses;                         // keys a pack miss was logged for
    std::mutex m_AnimationMutex;                                           // guards the two above
    std::vector<AssetHandle> m_Materials;                                  // index = material slot
    std::unordered_map<uint32_t, std::vector<Triangle>> m_TriangleCache;  // by submesh index
    AABB m_BoundingBox;
    std::vector<MeshNode> m_Nodes; // node 0 is the root
    bool m_LoadedFromPack = false; // forbids importing clips on demand
};

} // namespace Tovin
