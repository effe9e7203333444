/*
 * Prepares meshes for convex decomposition and shares the work out over one or more backend
 * passes. Run sends the whole mesh through one pass, splits it by detail regions, or hands it to
 * RunSubdivided, which splits it by a grid. In both splits a triangle goes to one part by its
 * centroid and is not cut, each part is compacted before its pass, and the hulls are joined up to
 * one common cap. The remaining functions build the input mesh from submeshes, measure it and pad
 * finished hulls.
 */
#include "Tovin/Physics/Mujoco/Decomposition/ConvexDecomposition.h"

#include <algorithm>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshSource.h"

namespace Tovin {

namespace {

// An empty function means that the real backends run.
ConvexDecomposition::BackendFn& TestBackend()
{
    static ConvexDecomposition::BackendFn backend;
    return backend;
}

// A backend set for testing wins over the settings; otherwise 0 selects CoACD and any other value
// V-HACD. The pass number and count tell the backend which share of the whole job this call is.
std::vector<ConvexHullData> RunBackend(const DecompositionMesh& mesh, const ConvexDecompositionSettings& settings,
                                       ConvexDecompositionProgress* progress, const std::atomic<bool>* cancel,
                                       int32_t pass, int32_t passCount)
{
    if (TestBackend())
        return TestBackend()(mesh, settings, progress, cancel, pass, passCount);
    if (settings.Backend != 0)
        return ConvexDecomposition::RunVHACD(mesh, settings, progress, cancel, pass, passCount);
    return ConvexDecomposition::RunCoACD(mesh, settings, progress, cancel, pass, passCount);
}

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }

// Below 1 means the default of 2048, and larger requests stop at 4096: 0 gives 2048, 64 stays 64
// and 10000 gives 4096.
size_t HullCap(int32_t maxHulls) { return maxHulls < 1 ? 2048 : size_t(std::min(maxHulls, 4096)); }

bool ValidTriangle(const DecompositionMesh& mesh, const std::array<uint32_t, 3>& t)
{
    const size_t n = mesh.Vertices.size();
    return t[0] < n && t[1] < n && t[2] < n;
}

// Reads the vertices unchecked, so ValidTriangle must have accepted the triangle.
glm::vec3 Centroid(const DecompositionMesh& mesh, const std::array<uint32_t, 3>& t)
{
    return (mesh.Vertices[t[0]] + mesh.Vertices[t[1]] + mesh.Vertices[t[2]]) * 0.33333334f;
}

// Takes positions in the mesh's triangle list, not vertex indices. All vertices are copied first,
// and CompactMesh then leaves out those that the part does not use.
DecompositionMesh Select(const DecompositionMesh& mesh, const std::vector<uint32_t>& triangles)
{
    DecompositionMesh part;
    part.Vertices = mesh.Vertices;
    part.Triangles.reserve(triangles.size());
    for (uint32_t t : triangles)
        part.Triangles.push_back(mesh.Triangles[t]);
    return ConvexDecomposition::CompactMesh(part);
}

void Append(std::vector<ConvexHullData>& to, std::vector<ConvexHullData>&& from)
{
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

} // namespace

// The function is shared by all threads without a lock, so it must be set while no decomposition
// runs. An empty one brings the real backends back.
void ConvexDecomposition::SetBackendForTesting(BackendFn backend) { TestBackend() = std::move(backend); }

std::vector<ConvexHullData> ConvexDecomposition::Run(const DecompositionMesh& mesh, const ConvexDecompositionSettings& settings,
                                                     ConvexDecompositionProgress* progress, const std::atomic<bool>* cancel)
{
    // Subdivision comes before detail regions: with 2 or more, the regions do not take part in the
    // split.
    if (settings.AutoSubdivisions >= 2)
        return RunSubdivided(mesh, settings, progress, cancel);
    if (settings.DetailRegions.empty())
        return RunBackend(mesh, settings, progress, cancel, 0, 1);
    if (mesh.Vertices.empty() || mesh.Triangles.empty())
        return {};

    struct Box {
        glm::vec3 Center;
        glm::vec3 HalfExtents;
        glm::mat3 Rotation;
    };
    std::vector<Box> boxes;
    for (const ConvexDetailRegion& region : settings.DetailRegions) {
        if (Cancelled(cancel))
            return {};
        // A region with a negative size keeps its place as an empty box, because boxes, inRegion
        // and settings.DetailRegions are used with the same index.
        boxes.push_back({region.Center, glm::max(region.HalfExtents, glm::vec3(0.0f)),
                         glm::mat3_cast(glm::quat(region.Rotation))});
    }
    std::vector<uint32_t> base;
    std::vector<std::vector<uint32_t>> inRegion(boxes.size());
    for (uint32_t t = 0; t < mesh.Triangles.size(); ++t) {
        const std::array<uint32_t, 3>& triangle = mesh.Triangles[t];
        // An invalid triangle has no centroid to test. It goes to the base part, where CompactMesh
        // drops it.
        if (!ValidTriangle(mesh, triangle)) {
            base.push_back(t);
            continue;
        }
        const glm::vec3 centroid = Centroid(mesh, triangle);
        // One past the last box stands for no region, which sends the triangle to the base part.
        size_t chosen = boxes.size();
        float nearest = std::numeric_limits<float>::max();
        for (size_t r = 0; r < boxes.size(); ++r) {
            const Box& box = boxes[r];
            if (box.HalfExtents.x <= 0.0f || box.HalfExtents.y <= 0.0f || box.HalfExtents.z <= 0.0f)
                continue;
            const glm::vec3 offset = centroid - box.Center;
            // The transpose of a rotation is its inverse, so this turns the offset into the box's
            // own axes, where the test is a plain comparison with the half extents.
            const glm::vec3 local = glm::transpose(box.Rotation) * offset;
            if (std::abs(local.x) > box.HalfExtents.x || std::abs(local.y) > box.HalfExtents.y ||
                std::abs(local.z) > box.HalfExtents.z)
                continue;
            const float distance = glm::dot(offset, offset);
            // Where boxes overlap, the one with the nearest centre gets the triangle; at equal
            // distance the earlier region keeps it.
            if (distance < nearest) {
                nearest = distance;
                chosen = r;
            }
        }
        (chosen < boxes.size() ? inRegion[chosen] : base).push_back(t);
    }

    // The base part is pass 0 and region r is pass r + 1, so three regions make four passes. Empty
    // parts still count, and their numbers are simply skipped.
    const int32_t passCount = int32_t(boxes.size()) + 1;
    std::vector<ConvexHullData> hulls;
    if (!base.empty())
        Append(hulls, RunBackend(Select(mesh, base), settings, progress, cancel, 0, passCount));
    const size_t cap = HullCap(settings.MaxHulls);
    for (size_t r = 0; r < boxes.size(); ++r) {
        if (inRegion[r].empty())
            continue;
        // The cap covers all parts together. The base part runs first and the regions follow in
        // order, so the early ones have first claim on the hulls.
        if (hulls.size() >= cap)
            break;
        ConvexDecompositionSettings regional = settings;
        regional.AutoSubdivisions = 1;
        const uint32_t m = std::clamp<uint32_t>(settings.DetailRegions[r].ResolutionMultiplier, 1, 16);
        // The multiplier refines each backend in its own terms: 4 turns 400000 voxels into
        // 1600000, or a threshold of 0.2 into 0.05. The product is formed in 64 bits, since it
        // could overflow 32 before the clamp.
        if (settings.Backend != 0)
            regional.VoxelResolution = uint32_t(std::clamp<uint64_t>(uint64_t(m) * settings.VoxelResolution, 100000, 64000000));
        else
            regional.Threshold = std::clamp(settings.Threshold / float(m), 0.01f, 1.0f);
        Append(hulls, RunBackend(Select(mesh, inRegion[r]), regional, progress, cancel, int32_t(r) + 1, passCount));
    }
    // A pass is given the full hull limit and not what is left of it, so the last one can
    // overshoot: 40 and 40 hulls under a cap of 64 are cut to 64.
    if (hulls.size() > cap)
        hulls.resize(cap);
    return hulls;
}

std::vector<ConvexHullData> ConvexDecomposition::RunSubdivided(const DecompositionMesh& mesh,
                                                               const ConvexDecompositionSettings& settings,
                                                               ConvexDecompositionProgress* progress,
                                                               const std::atomic<bool>* cancel)
{
    // The count is per axis, so 2 gives 8 cells and the limit of 8 gives 512.
    const uint32_t n = std::clamp<uint32_t>(settings.AutoSubdivisions, 2, 8);
    const DecompositionBounds bounds = ComputeBounds(mesh);
    const glm::vec3 extent = glm::max(bounds.Max - bounds.Min, glm::vec3(0.0f));
    // The small margin keeps the cell size above zero on an axis where the mesh is flat, so the
    // division below is defined. It also keeps a centroid at the upper bound in the last cell:
    // with extent 10 and n = 2, 10 / 5.000005 is just under 2 and gives index 1.
    const float eps = std::max(std::max({extent.x, extent.y, extent.z}) * 1e-6f, 1e-6f);
    const glm::vec3 cell = (extent + eps) / float(n);
    std::vector<std::vector<uint32_t>> cells(size_t(n) * n * n);
    for (uint32_t t = 0; t < mesh.Triangles.size(); ++t) {
        if (Cancelled(cancel))
            return {};
        if (!ValidTriangle(mesh, mesh.Triangles[t]))
            continue;
        const glm::vec3 c = (Centroid(mesh, mesh.Triangles[t]) - bounds.Min) / cell;
        // Rounding can push a centroid slightly outside the bounds, so both ends are clamped.
        // Negative values are raised to 0 before the cast, since converting them to unsigned is
        // undefined.
        auto index = [&](float v) { return std::min(uint32_t(std::max(v, 0.0f)), n - 1); };
        // x runs fastest, then y, then z: with n = 2, the cell x = 1, y = 0, z = 1 is (1 * 2 + 0)
        // * 2 + 1 = 5.
        cells[(size_t(index(c.z)) * n + index(c.y)) * n + index(c.x)].push_back(t);
    }
    ConvexDecompositionSettings each = settings;
    each.AutoSubdivisions = 1;
    // Only filled cells count, and pass goes up only when one is run, so the pass numbers have no
    // gaps.
    const int32_t passCount = int32_t(std::count_if(cells.begin(), cells.end(), [](const auto& c) { return !c.empty(); }));
    const size_t cap = HullCap(settings.MaxHulls);
    std::vector<ConvexHullData> hulls;
    int32_t pass = 0;
    for (const std::vector<uint32_t>& triangles : cells) {
        // Cancelling between cells also throws away the hulls of the cells already done.
        if (Cancelled(cancel))
            return {};
        if (triangles.empty())
            continue;
        if (hulls.size() >= cap)
            break;
        Append(hulls, RunBackend(Select(mesh, triangles), each, progress, cancel, pass++, passCount));
    }
    if (hulls.size() > cap)
        hulls.resize(cap);
    return hulls;
}

// Numbers vertices by first use, then rewrites the triangles: if the first triangle is (5, 2, 7),
// its vertices become 0, 1 and 2. Triangles with an index out of range are dropped.
DecompositionMesh ConvexDecomposition::CompactMesh(const DecompositionMesh& mesh)
{
    constexpr uint32_t Unused = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> remap(mesh.Vertices.size(), Unused);
    DecompositionMesh result;
    for (const std::array<uint32_t, 3>& t : mesh.Triangles) {
        for (uint32_t index : t) {
            if (index < remap.size() && remap[index] == Unused) {
                remap[index] = uint32_t(result.Vertices.size());
                result.Vertices.push_back(mesh.Vertices[index]);
            }
        }
    }
    for (const std::array<uint32_t, 3>& t : mesh.Triangles) {
        // A valid triangle had all its corners numbered in the first loop, so no Unused value can
        // get into the result.
        if (ValidTriangle(mesh, t))
            result.Triangles.push_back({remap[t[0]], remap[t[1]], remap[t[2]]});
    }
    return result;
}

DecompositionMesh ConvexDecomposition::BuildDecompositionMesh(const StaticMesh& mesh, const MeshSource& source)
{
    const std::vector<Submesh>& submeshes = source.GetSubmeshes();
    const std::vector<Vertex>& vertices = source.GetVertices();
    const std::vector<Index>& indices = source.GetIndices();
    std::vector<uint32_t> selected = mesh.GetSubmeshIndices();
    // No selection means every submesh.
    if (selected.empty()) {
        for (uint32_t i = 0; i < submeshes.size(); ++i)
            selected.push_back(i);
    }
    DecompositionMesh result;
    for (uint32_t s : selected) {
        if (s >= submeshes.size())
            continue;
        const Submesh& submesh = submeshes[s];
        if (submesh.VertexCount == 0 || submesh.IndexCount == 0)
            continue;
        // Triangle indices count from the submesh's own first vertex, so they are shifted by the
        // number of vertices already collected.
        const uint32_t base = uint32_t(result.Vertices.size());
        // The transform is applied here, which brings all submeshes into one common space. The
        // widened sum stops the loop at the end of the vertex list without wrapping around.
        for (uint32_t v = 0; v < submesh.VertexCount && size_t(submesh.BaseVertex) + v < vertices.size(); ++v)
            result.Vertices.push_back(glm::vec3(submesh.Transform * glm::vec4(vertices[submesh.BaseVertex + v].Position, 1.0f)));
        // An Index holds a whole triangle, while BaseIndex and IndexCount count single indices: 36
        // and 12 select triangles 12 to 15.
        const uint32_t first = submesh.BaseIndex / 3;
        for (uint32_t t = 0; t < submesh.IndexCount / 3 && size_t(first) + t < indices.size(); ++t) {
            const Index& index = indices[first + t];
            result.Triangles.push_back({index.V1 + base, index.V2 + base, index.V3 + base});
        }
    }
    return result;
}

DecompositionBounds ConvexDecomposition::ComputeBounds(const DecompositionMesh& mesh)
{
    DecompositionBounds bounds;
    if (mesh.Vertices.empty())
        return bounds;
    // Starting from a real vertex keeps the origin out of the bounds when the mesh lies away from
    // it. An empty mesh has returned default bounds already.
    bounds.Min = bounds.Max = mesh.Vertices[0];
    for (const glm::vec3& v : mesh.Vertices) {
        bounds.Min = glm::min(bounds.Min, v);
        bounds.Max = glm::max(bounds.Max, v);
    }
    const glm::dvec3 extent = glm::max(glm::dvec3(bounds.Max - bounds.Min), glm::dvec3(0.0));
    // Multiplied in double to keep the product of large extents accurate. A flat mesh has volume
    // 0, so a caller must not divide by it unchecked.
    bounds.Volume = extent.x * extent.y * extent.z;
    return bounds;
}

// Moves each vertex by the distance away from the average of the vertices. A vertex at offset (3,
// 4, 0) and a distance of 1 moves by (0.6, 0.8, 0). Faces gain less than the distance: those of a
// cube move out by about 0.58 of it.
void ConvexDecomposition::PadHull(ConvexHullData& hull, float distance)
{
    if (!(distance > 0.0f) || hull.Vertices.empty())
        return;
    glm::vec3 centroid(0.0f);
    for (const glm::vec3& v : hull.Vertices)
        centroid += v;
    centroid /= float(hull.Vertices.size());
    for (glm::vec3& v : hull.Vertices) {
        const glm::vec3 offset = v - centroid;
        const float squared = glm::dot(offset, offset);
        // A vertex practically at the centroid has no direction to move in, so it goes along +X
        // instead of dividing by zero.
        v += squared <= 1e-12f ? glm::vec3(distance, 0.0f, 0.0f) : offset / std::sqrt(squared) * distance;
    }
}

} // namespace Tovin
