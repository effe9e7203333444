/*
 * Reads a model file and turns its scene into a MeshSource, or reads it for a single clip.
 * ConvertScene works in an order that later steps rely on: the skeleton, the vertices and
 * triangles of the meshes, the node tree, which gives submeshes their transforms, then the overall
 * bounds, bone influences and materials, and last the vertex and index buffers. Submesh m stands
 * for scene mesh m throughout, so a mesh that is not imported still takes up an entry.
 */
#include "Tovin/Renderer/Assets/AssimpMeshImporter.h"

#include <array>
#include <limits>

#include "Tovin/Renderer/Assets/AnimationImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/Assets/AssimpSceneReading.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/Animation.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"

namespace Tovin {

namespace {

// Boxes start inverted, Min at this value and Max at its negative, so that the first point
// replaces both.
constexpr float Largest = std::numeric_limits<float>::max();

bool HasPositions(const aiMesh& mesh) { return mesh.mVertices && mesh.mNumVertices > 0; }
bool HasNormals(const aiMesh& mesh) { return mesh.mNormals && mesh.mNumVertices > 0; }

// Only triangle meshes are imported: the post-processing keeps point and line primitives in meshes of their
// own, whose faces hold fewer than three indices.
bool IsTriangleMesh(const aiMesh& mesh)
{
    // Triangulated polygons are flagged as such, and stay triangles.
    const unsigned types = mesh.mPrimitiveTypes & ~unsigned(aiPrimitiveType_NGONEncodingFlag);
    if (types != aiPrimitiveType_TRIANGLE || (mesh.mNumFaces > 0 && !mesh.mFaces))
        return false;
    // ReadTriangles uses these indices on the vertex list without a check of its own, so one bad
    // index rules out the whole mesh.
    for (unsigned f = 0; f < mesh.mNumFaces; f++) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != 3 || !face.mIndices)
            return false;
        for (unsigned i = 0; i < 3; i++)
            if (face.mIndices[i] >= mesh.mNumVertices)
                return false;
    }
    return true;
}

// Whether the mesh is imported; a skipped mesh is reported on the user's console.
bool CheckMesh(const aiMesh& mesh, unsigned index)
{
    // Missing positions and missing normals are both reported; the faces are examined only when
    // neither is missing.
    bool usable = true;
    if (!HasPositions(mesh)) {
        TV_CONSOLE_LOG_WARN("Mesh index {0} with name '{1}' has no vertex positions - skipping import!", index,
                            mesh.mName.C_Str());
        usable = false;
    }
    if (!HasNormals(mesh)) {
        TV_CONSOLE_LOG_WARN("Mesh index {0} with name '{1}' has no vertex normals, and they could not be computed - "
                            "skipping import!", index, mesh.mName.C_Str());
        usable = false;
    }
    if (usable && !IsTriangleMesh(mesh)) {
        TV_CONSOLE_LOG_WARN("Mesh index {0} with name '{1}' is not made of triangles - skipping import!", index,
                            mesh.mName.C_Str());
        usable = false;
    }
    return usable;
}

glm::vec3 ToVec3(const aiVector3D& v) { return {v.x, v.y, v.z}; }

// Appends to the shared list, so submesh.BaseVertex must equal its size on entry. Call it only
// after CheckMesh has passed, as positions and normals are read without a null test.
void ReadVertices(const aiMesh& mesh, Submesh& submesh, std::vector<Vertex>& vertices)
{
    const bool tangents = mesh.mTangents && mesh.mBitangents;
    const aiVector3D* texCoords = mesh.mTextureCoords[0];
    // This box is in the mesh's own space; ConvertScene places it once the node transforms are
    // known.
    submesh.BoundingBox.Min = glm::vec3(Largest);
    submesh.BoundingBox.Max = glm::vec3(-Largest);
    for (unsigned i = 0; i < mesh.mNumVertices; i++) {
        Vertex& vertex = vertices.emplace_back(); // fields the mesh lacks stay zero
        vertex.Position = ToVec3(mesh.mVertices[i]);
        vertex.Normal = ToVec3(mesh.mNormals[i]);
        if (tangents) {
            vertex.Tangent = ToVec3(mesh.mTangents[i]);
            vertex.Binormal = ToVec3(mesh.mBitangents[i]);
        }
        if (texCoords)
            vertex.TexCoord = {texCoords[i].x, texCoords[i].y};
        submesh.BoundingBox.Min = glm::min(submesh.BoundingBox.Min, vertex.Position);
        submesh.BoundingBox.Max = glm::max(submesh.BoundingBox.Max, vertex.Position);
    }
}

// Runs after ReadVertices, because the triangle cache copies whole vertices. The indices stay
// relative to the submesh: with BaseVertex 100 the face 0, 1, 2 is stored as such, while the cache
// takes vertices 100, 101 and 102.
void ReadTriangles(const aiMesh& mesh, uint32_t submeshIndex, const Submesh& submesh, MeshSource& source)
{
    std::vector<Index>& indices = source.GetIndices();
    const std::vector<Vertex>& vertices = source.GetVertices();
    std::vector<Triangle>& triangles = source.GetTriangleCache()[submeshIndex];
    triangles.reserve(mesh.mNumFaces);
    for (unsigned f = 0; f < mesh.mNumFaces; f++) {
        const unsigned* face = mesh.mFaces[f].mIndices;
        indices.push_back({face[0], face[1], face[2]});
        const size_t base = submesh.BaseVertex;
        triangles.push_back({vertices[base + face[0]], vertices[base + face[1]], vertices[base + face[2]]});
    }
}

// Every corner of the box placed by the transform: a rotated box's corners trade places.
AABB TransformBox(const AABB& box, const glm::mat4& transform)
{
    AABB result{glm::vec3(Largest), glm::vec3(-Largest)};
    for (int corner = 0; corner < 8; corner++) {
        // Each bit of the number picks the minimum or maximum of one axis: corner 5 (binary 101)
        // is max x, min y, max z.
        const glm::vec3 local((corner & 1) ? box.Max.x : box.Min.x, (corner & 2) ? box.Max.y : box.Min.y,
                              (corner & 4) ? box.Max.z : box.Min.z);
        const glm::vec3 placed = glm::vec3(transform * glm::vec4(local, 1.0f));
        result.Min = glm::min(result.Min, placed);
        result.Max = glm::max(result.Max, placed);
    }
    return result;
}

// An empty list gets no buffer. The vertex buffer is filled from a packed copy, so later changes
// to the vertices would not reach it.
void CreateBuffers(MeshSource& source)
{
    const std::vector<Vertex>& vertices = source.GetVertices();
    if (!vertices.empty()) {
        std::vector<RenderVertex> packed(vertices.size());
        MeshSource::BuildRenderVertices(vertices.data(), vertices.size(), packed.data());
        source.SetVertexBuffer(Ref<VertexBuffer>::Create(Buffer(packed.data(), packed.size() * sizeof(RenderVertex))));
    }
    const std::vector<BoneInfluence>& influences = source.GetBoneInfluences();
    if (!influences.empty())
        source.SetBoneInfluenceBuffer(
            Ref<VertexBuffer>::Create(Buffer(influences.data(), influences.size() * sizeof(BoneInfluence))));
    const std::vector<Index>& indices = source.GetIndices();
    if (!indices.empty())
        source.SetIndexBuffer(Ref<IndexBuffer>::Create(Buffer(indices.data(), indices.size() * sizeof(Index))));
}

// Keeps the material list from being empty when the scene has meshes but no materials.
void AddDefaultMaterial(MeshSource& source)
{
    Ref<Material> material = Material::Create(Renderer::GetShaderLibrary()->Get("TovinPBR_Static"), "Tovin-Default");
    source.GetMaterials().push_back(AssetManager::AddMemoryOnlyAsset(Ref<MaterialAsset>::Create(material)));
}

} // namespace

AssimpMeshImporter::AssimpMeshImporter(std::filesystem::path path, AssetHandle model) : m_Path(std::move(path)), m_Model(model)
{
    InstallAssimpLogStream();
}

Ref<MeshSource> AssimpMeshImporter::ImportToMeshSource()
{
    TV_CORE_INFO_TAG("Mesh", "Loading mesh: {0}", m_Path.string());
    // The importer owns the scene, which is gone when this method returns, so the MeshSource must
    // not keep pointers into it.
    Assimp::Importer importer;
    const aiScene* scene = ReadModelFile(importer, m_Path);
    if (!scene) {
        TV_CORE_ERROR_TAG("Mesh", "Failed to load mesh file: {0}", m_Path.string());
        return nullptr;
    }
    return ConvertScene(*scene);
}

Ref<MeshSource> AssimpMeshImporter::ConvertScene(const aiScene& scene)
{
    Ref<MeshSource> source = Ref<MeshSource>::Create();
    std::unique_ptr<Skeleton> skeleton = AnimationImporter::ImportSkeleton(&scene);
    if (skeleton)
        source->SetSkeletonRootTransform(AnimationImporter::GetSkeletonRootTransform(&scene, skeleton.get()));
    TV_CORE_INFO_TAG("Animation", "Skeleton {0} found in mesh file '{1}'", skeleton ? "" : "not", m_Path.string());
    // Stored before the move below, which leaves skeleton null.
    const bool rigged = skeleton != nullptr;
    source->SetSkeleton(std::move(skeleton));
    source->SetAnimationNames(AnimationImporter::GetAnimationNames(&scene));

    const bool hasMeshes = scene.mMeshes && scene.mNumMeshes > 0;
    if (hasMeshes) {
        AABB& bounds = source->GetBoundingBox();
        bounds = {glm::vec3(Largest), glm::vec3(-Largest)};
        std::vector<Submesh>& submeshes = source->GetSubmeshes();
        submeshes.reserve(scene.mNumMeshes);
        // The totals include meshes that are then skipped, so more may be reserved than is used.
        size_t vertexTotal = 0, faceTotal = 0;
        for (unsigned m = 0; m < scene.mNumMeshes; m++) {
            vertexTotal += scene.mMeshes[m]->mNumVertices;
            faceTotal += scene.mMeshes[m]->mNumFaces;
        }
        source->GetVertices().reserve(vertexTotal);
        source->GetIndices().reserve(faceTotal);
        uint32_t vertexCount = 0, indexCount = 0;
        std::vector<bool> imported(scene.mNumMeshes, false);
        for (unsigned m = 0; m < scene.mNumMeshes; m++) {
            const aiMesh& mesh = *scene.mMeshes[m];
            // Added before the check, so a skipped mesh keeps its place: nodes and
            // ImportBoneInfluences address submeshes by scene mesh index.
            Submesh& submesh = submeshes.emplace_back();
            submesh.BaseVertex = vertexCount;
            // Counts single indices, not triangles: after a first mesh of 24 vertices and 12
            // triangles, the next one starts at vertex 24 and index 36.
            submesh.BaseIndex = indexCount;
            submesh.MaterialIndex = mesh.mMaterialIndex;
            submesh.MeshName = mesh.mName.C_Str();
            if (!CheckMesh(mesh, m))
                continue;
            imported[m] = true;
            submesh.VertexCount = mesh.mNumVertices;
            submesh.IndexCount = mesh.mNumFaces * 3;
            vertexCount += submesh.VertexCount;
            indexCount += submesh.IndexCount;
            ReadVertices(mesh, submesh, source->GetVertices());
            ReadTriangles(mesh, m, submesh, *source);
        }

        // TraverseNodes fills in a node its caller has already added, so the root has to exist as
        // node 0 first.
        source->GetNodes().emplace_back();
        if (scene.mRootNode)
            TraverseNodes(source, scene.mRootNode, 0, glm::mat4(1.0f), 0);

        // Needs the transforms that TraverseNodes has just set. Skipped meshes are left out
        // because no box was computed for them.
        for (unsigned m = 0; m < scene.mNumMeshes; m++) {
            if (!imported[m])
                continue;
            const AABB placed = TransformBox(submeshes[m].BoundingBox, submeshes[m].Transform);
            bounds.Min = glm::min(bounds.Min, placed.Min);
            bounds.Max = glm::max(bounds.Max, placed.Max);
        }
    }

    // Works on the finished vertices and submeshes, and on the skeleton handed to the source
    // above.
    if (rigged)
        ImportBoneInfluences(scene, *source);
    if (scene.mMaterials && scene.mNumMaterials > 0)
        ImportMaterials(scene, *source);
    else if (hasMeshes)
        AddDefaultMaterial(*source);
    CreateBuffers(*source);
    return source;
}

// Goes depth first and passes the product of the transforms down, so a submesh gets its transform
// relative to the scene root. A mesh named by several nodes is listed in each of them, but keeps
// the name and transforms of the last one visited.
void AssimpMeshImporter::TraverseNodes(const Ref<MeshSource>& source, const aiNode* node, uint32_t nodeIndex,
                                       const glm::mat4& parentTransform, uint32_t depth)
{
    // A reference to the vector, not to a node: adding children can move the nodes in memory, so
    // they are reached by index each time.
    std::vector<MeshNode>& nodes = source->GetNodes();
    nodes[nodeIndex].Name = node->mName.C_Str();
    nodes[nodeIndex].LocalTransform = Mat4FromAssimpMatrix(node->mTransformation);
    const glm::mat4 transform = parentTransform * nodes[nodeIndex].LocalTransform;

    std::vector<Submesh>& submeshes = source->GetSubmeshes();
    for (unsigned i = 0; i < node->mNumMeshes; i++) {
        const uint32_t k = node->mMeshes[i];
        if (k >= submeshes.size())
            continue;
        submeshes[k].NodeName = node->mName.C_Str();
        submeshes[k].Transform = transform;
        submeshes[k].LocalTransform = nodes[nodeIndex].LocalTransform;
        nodes[nodeIndex].Submeshes.push_back(k);
    }

    nodes[nodeIndex].Children.resize(node->mNumChildren);
    for (unsigned c = 0; c < node->mNumChildren; c++) {
        // Valid only until the next node is added, which the recursive call may do; the parent is
        // looked up by index for the same reason.
        MeshNode& child = source->GetNodes().emplace_back();
        child.Parent = nodeIndex;
        const uint32_t childIndex = uint32_t(source->GetNodes().size() - 1);
        source->GetNodes()[nodeIndex].Children[c] = childIndex;
        TraverseNodes(source, node->mChildren[c], childIndex, transform, depth + 1);
    }
}

// Returns true once the clip has been found in the file, even if the conversion then gave null, so
// the caller has to check animation as well. When false is returned, animation is left as it was.
bool AssimpMeshImporter::ImportAnimation(std::string_view animationName, const Skeleton* skeleton,
                                         bool extractRootMotion, uint32_t rootBoneIndex,
                                         const bool* rootTranslationMask, const bool* rootRotationMask,
                                         bool discardRootMotion, std::unique_ptr<Animation>& animation)
{
    // The file is read afresh on each call: no scene is kept from ImportToMeshSource.
    Assimp::Importer importer;
    const aiScene* scene = ReadModelFile(importer, m_Path);
    if (!scene) {
        TV_CORE_ERROR_TAG("Animation", "Failed to load mesh source file: {0}", m_Path.string());
        return false;
    }
    const uint32_t index = AnimationImporter::FindAnimationIndex(scene, animationName);
    if (index == AnimationImporter::NotFound) {
        TV_CORE_ERROR_TAG("Animation", "Animation '{0}' not found in mesh source file: {1}", animationName,
                          m_Path.string());
        return false;
    }
    animation = AnimationImporter::ImportAnimation(scene, index, skeleton, extractRootMotion, rootBoneIndex,
                                                   rootTranslationMask, rootRotationMask, discardRootMotion);
    return true;
}

} // namespace Tovin
