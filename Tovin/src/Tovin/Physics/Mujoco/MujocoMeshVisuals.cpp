/*
 * Turns geoms, meshes and convex hulls of a compiled MuJoCo model into static meshes registered as
 * memory-only assets. BuildGeomVisual picks a shape by geom type, sending mesh geoms through
 * CreateMeshStaticMesh, and then attaches one material made from the model's values. Both mesh
 * builders collect positions and triangles, sum unnormalised normals at the triangle corners and
 * pass the result to Register, which normalises and registers it. A handle of 0 travels back up
 * whenever a step has nothing to show.
 */
#include "Tovin/Physics/Mujoco/MujocoMeshVisuals.h"

#include <algorithm>
#include <unordered_map>

#include <mujoco/mujoco.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshFactory.h"

namespace Tovin {

namespace {

// index counts vectors, not floats: index 4 reads values 12, 13 and 14.
glm::vec3 At(const float* values, int64_t index) { return {values[3 * index], values[3 * index + 1], values[3 * index + 2]}; }

AssetHandle Register(std::vector<Vertex>& vertices, const std::vector<Index>& triangles)
{
    if (triangles.empty())
        return 0;
    // Normals arrive as sums, so (0, 0, 3) becomes (0, 0, 1) here. A sum of zero length is left
    // alone, as dividing by it would give NaN.
    for (Vertex& vertex : vertices)
        if (const float length = glm::length(vertex.Normal); length > 0.0f)
            vertex.Normal /= length;
    // Two assets are registered: the source holds the geometry and the static mesh refers to it by
    // handle, so the source has to come first.
    const AssetHandle source =
        AssetManager::AddMemoryOnlyAsset(Ref<MeshSource>::Create(vertices, triangles, glm::mat4(1.0f)));
    return source ? AssetManager::AddMemoryOnlyAsset(Ref<StaticMesh>::Create(source)) : AssetHandle(0);
}

void AddFaceNormal(std::vector<Vertex>& vertices, const Index& triangle)
{
    const glm::vec3 a = vertices[triangle.V1].Position;
    // The cross product is as long as twice the triangle's area, so larger faces weigh more in a
    // shared corner's normal. Edges (2, 0, 0) and (0, 1, 0) add (0, 0, 2).
    const glm::vec3 normal = glm::cross(vertices[triangle.V2].Position - a, vertices[triangle.V3].Position - a);
    for (uint32_t corner : {triangle.V1, triangle.V2, triangle.V3})
        vertices[corner].Normal += normal;
}

} // namespace

// The shape follows the type argument rather than the model's own geom type, and mesh matters only
// for mjGEOM_MESH. geom must be a valid index, since it addresses the size and material tables
// directly.
AssetHandle MujocoMeshVisuals::BuildGeomVisual(const mjModel_* model, int32_t geom, int32_t mesh, int32_t type)
{
    const mjtNum* s = model->geom_size + 3 * geom;
    AssetHandle shape = 0;
    switch (type) {
    case mjGEOM_MESH: shape = CreateMeshStaticMesh(model, mesh); break;
    // MuJoCo stores half sizes for planes and boxes and half lengths for capsules and cylinders,
    // hence the doubling: box sizes 0.1, 0.2, 0.3 become 0.2, 0.4, 0.6. A radius is passed on
    // unchanged.
    case mjGEOM_PLANE: shape = MeshFactory::CreatePlane({float(2 * s[0]), float(2 * s[1])}); break;
    case mjGEOM_SPHERE: shape = MeshFactory::CreateSphere(float(s[0]), 30); break;
    case mjGEOM_CAPSULE: shape = MeshFactory::CreateCapsule(float(s[0]), float(2 * s[1]), 2, 30); break;
    case mjGEOM_CYLINDER: shape = MeshFactory::CreateCylinder(float(s[0]), float(2 * s[1]), 2, 30); break;
    case mjGEOM_BOX: shape = MeshFactory::CreateBox({float(2 * s[0]), float(2 * s[1]), float(2 * s[2])}); break;
    default: return 0; // height fields and ellipsoids are not shown
    }
    if (!shape)
        return 0;
    glm::vec3 colour(0.8f);
    float alpha = 1.0f, emission = 0.0f, specular = 0.5f;
    // A geom without a material has a negative id and keeps the defaults above.
    if (const int material = model->geom_matid[geom]; material >= 0) {
        const float* rgba = model->mat_rgba + 4 * material;
        colour = {rgba[0], rgba[1], rgba[2]};
        alpha = rgba[3];
        emission = model->mat_emission[material];
        specular = model->mat_specular[material];
    }
    const bool transparent = alpha < 0.999f;
    Ref<MaterialAsset> materialAsset = Ref<MaterialAsset>::Create(transparent);
    materialAsset->SetAlbedoColor(colour);
    materialAsset->SetEmission(emission);
    // Specular is turned into its opposite, roughness: 0.3 gives 0.7, while 1.0 stops at the floor
    // of 0.02.
    materialAsset->SetRoughness(std::clamp(1.0f - specular, 0.02f, 1.0f));
    materialAsset->SetMetalness(0.0f);
    // Transparency is the complement of alpha, so alpha 0.25 gives 0.75.
    if (transparent)
        materialAsset->SetTransparency(std::clamp(1.0f - alpha, 0.0f, 1.0f));
    if (materialAsset->Handle == 0)
        materialAsset->Handle = UUID();
    const AssetHandle materialHandle = AssetManager::AddMemoryOnlyAsset(materialAsset);
    // The static mesh filled its table from the source when it was made, so the geom's material goes into
    // its slot 0 as well.
    if (Ref<StaticMesh> staticMesh = AssetManager::GetAsset<StaticMesh>(shape)) {
        if (Ref<MeshSource> source = AssetManager::GetAsset<MeshSource>(staticMesh->GetMeshSource()))
            source->GetMaterials().push_back(materialHandle);
        staticMesh->GetMaterials()->SetMaterial(0, materialHandle);
    }
    return shape;
}

// MuJoCo 2.2.2 keeps one normal per vertex (mesh_normal beside mesh_vert); faces index vertices only.
AssetHandle MujocoMeshVisuals::CreateMeshStaticMesh(const mjModel_* model, int32_t mesh)
{
    if (mesh < 0 || mesh >= model->nmesh)
        return 0;
    const int vertexStart = model->mesh_vertadr[mesh];
    const int vertexCount = model->mesh_vertnum[mesh];
    // The floor of 0 keeps a negative count from becoming a huge size_t.
    std::vector<Vertex> vertices(size_t(std::max(vertexCount, 0)));
    for (int k = 0; k < vertexCount; k++)
        vertices[size_t(k)].Position = At(model->mesh_vert, vertexStart + k);
    std::vector<Index> triangles;
    const int faceStart = model->mesh_faceadr[mesh];
    for (int f = 0; f < model->mesh_facenum[mesh]; f++) {
        const int* face = model->mesh_face + 3 * int64_t(faceStart + f);
        // Face corners count from the mesh's own first vertex: with vertexStart 100, corner 4 is
        // vertex 104 of the model. A face with a corner outside the mesh is dropped, because its
        // corners index vertices below.
        if (std::any_of(face, face + 3, [&](int corner) { return corner < 0 || corner >= vertexCount; }))
            continue;
        const Index triangle{uint32_t(face[0]), uint32_t(face[1]), uint32_t(face[2])};
        triangles.push_back(triangle);
        // A vertex shared by five faces receives its normal five times; Register brings the sum
        // back to unit length.
        for (int corner : {face[0], face[1], face[2]})
            vertices[size_t(corner)].Normal += At(model->mesh_normal, vertexStart + corner);
    }
    return Register(vertices, triangles);
}

// The hull is kept in mesh_graph: vertex count, face count, then MuJoCo's vertex and face tables.
AssetHandle MujocoMeshVisuals::CreateHullStaticMesh(const mjModel_* model, int32_t mesh)
{
    if (mesh < 0 || mesh >= model->nmesh)
        return 0;
    // A negative address means that the mesh has no hull data.
    const int graph = model->mesh_graphadr[mesh];
    const int vertexStart = model->mesh_vertadr[mesh];
    const int vertexCount = model->mesh_vertnum[mesh];
    if (graph < 0 || vertexStart < 0 || vertexCount <= 0)
        return 0;
    const int* data = model->mesh_graph + graph;
    const int nv = data[0], nf = data[1];
    if (nv <= 0 || nf <= 0)
        return 0;
    std::vector<Vertex> vertices(static_cast<size_t>(nv));
    std::unordered_map<int, uint32_t> local;
    for (int k = 0; k < nv; k++) {
        // The table of nv mesh vertex ids follows the two counts and another table of nv entries.
        // With nv = 4 it starts at data[6].
        const int global = data[2 + nv + k];
        if (global < 0 || global >= vertexCount)
            return 0;
        // Hull faces name vertices by mesh id, while the new vertex array is numbered by hull
        // position; this map translates between them.
        local.emplace(global, uint32_t(k));
        vertices[size_t(k)].Position = At(model->mesh_vert, vertexStart + global);
    }
    std::vector<Index> triangles;
    // The faces come after the counts, two tables of nv entries and an edge table of nv + 3 * nf.
    // With nv = 4 and nf = 4 that is 2 + 12 + 12 = 26.
    const int* faces = data + 2 + 3 * nv + 3 * nf;
    for (int f = 0; f < nf; f++) {
        uint32_t corners[3];
        bool valid = true;
        for (int c = 0; c < 3; c++) {
            // If the hull vertices are mesh ids 7, 2, 9, the face (9, 7, 2) becomes (2, 0, 1). A
            // face naming an id outside the hull is skipped.
            auto it = local.find(faces[3 * f + c]);
            valid = valid && it != local.end();
            corners[c] = valid ? it->second : 0;
        }
        if (!valid)
            continue;
        triangles.push_back({corners[0], corners[1], corners[2]});
        AddFaceNormal(vertices, triangles.back());
    }
    return Register(vertices, triangles);
}

} // namespace Tovin
