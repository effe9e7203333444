/*
 * Turns submeshes of a mesh source into the binary payloads from which Bullet shapes are restored.
 * Both entry points hand a lambda for a single payload to one shared loop, which checks ranges and
 * corner indices before it calls the lambda; that is why the lambdas read vertices without checks
 * of their own. On success the output gains one entry per requested submesh, in request order,
 * behind whatever it already held. A refusal at one submesh drops the entries gathered before it
 * too.
 */
#include "Tovin/Physics/Bullet/BulletCookingFactory.h"

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>
#include <LinearMath/btConvexHullComputer.h>

#include "Tovin/Core/Log.h"
#include "Tovin/Physics/Bullet/BulletCookedShapes.h"
#include "Tovin/Renderer/Mesh.h"

namespace Tovin {

namespace {

// The hull is shrunk by this much (at most a quarter of its inner radius) and kept as its margin, so hull
// and margin together fill the points' hull.
constexpr float HullShrink = 0.05f;
// Bullet applies the smaller of the two limits: an inner radius of 0.1 allows a shrink of 0.025,
// while one of 0.4 gets the full 0.05.
constexpr float HullShrinkClamp = 0.25f;
// In the mesh's own units, before any scale: a cube with an edge of 0.001 just reaches it.
constexpr double MinimumHullVolume = 1e-9;

// The submesh's range of the source's lists, checked; an error text when it does not fit them.
struct SubmeshRange {
    // Points into the source's submesh list, so it holds only while that list is unchanged.
    const Submesh* Range = nullptr;
    // Counted in triangles, not in single indices.
    size_t FirstTriangle = 0;
    size_t TriangleCount = 0;
};

// An empty text means success. The range is filled before the later checks run, so a caller uses
// it only after an empty result.
std::string CheckRange(const MeshSource& source, uint32_t index, SubmeshRange& range)
{
    const std::vector<Submesh>& submeshes = source.GetSubmeshes();
    if (index >= submeshes.size())
        return fmt::format("Submesh {} out of range ({} submeshes)", index, submeshes.size());
    const Submesh& submesh = submeshes[index];
    // The index list has one element per triangle, hence the division: BaseIndex 36 and IndexCount
    // 12 give triangles 12 to 15, and the list must hold at least 16.
    range = {&submesh, submesh.BaseIndex / 3, submesh.IndexCount / 3};
    if (range.FirstTriangle + range.TriangleCount > source.GetIndices().size())
        return "Triangles past the end of the index list";
    // Added in 64 bits, because the sum of two 32-bit values could wrap around and pass the test.
    if (uint64_t(submesh.BaseVertex) + submesh.VertexCount > source.GetVertices().size())
        return "Vertices past the end of the vertex list";
    return {};
}

// Leaves no partial result behind: the entries are cleared, yet the type is still set. The kind
// only words the log message.
CookingResult Refuse(MeshColliderData& data, MeshColliderType type, const char* kind, const std::string& meshName,
                     const std::string& error)
{
    TV_CORE_ERROR_TAG("Physics", "Failed to cook {} mesh {}. Error: {}", kind, meshName, error);
    data.Submeshes.clear();
    data.Type = type;
    return CookingResult::Failure;
}

// The shared loop of both kinds: an empty entry for a submesh of fewer than three vertices, the checked
// corners (relative to the submesh's first vertex) of every other one handed to cook, which returns the
// payload or fills the error.
template <typename CookFunction>
CookingResult CookSubmeshes(const MeshColliderAsset& asset, const MeshSource& source, const std::vector<uint32_t>& submeshes,
                            MeshColliderData& data, MeshColliderType type, CookFunction cook)
{
    const char* kind = type == MeshColliderType::Convex ? "convex" : "triangle";
    const std::vector<Index>& indices = source.GetIndices();
    // Only a cooked payload turns this into success. A list that is empty, or holds nothing but
    // submeshes of under three vertices, ends as Failure without an error in the log, and the
    // empty entries stay.
    CookingResult result = CookingResult::Failure;
    for (uint32_t index : submeshes) {
        SubmeshRange range;
        const std::string rangeError = CheckRange(source, index, range);
        if (!rangeError.empty())
            return Refuse(data, type, kind, std::to_string(index), rangeError);
        const Submesh& submesh = *range.Range;
        // The empty entry keeps the output aligned with the requested list. The range check comes
        // first, so a tiny submesh with a bad range is still refused.
        if (submesh.VertexCount < 3) {
            data.Submeshes.emplace_back();
            continue;
        }
        std::vector<uint32_t> corners;
        corners.reserve(range.TriangleCount * 3);
        for (size_t t = range.FirstTriangle; t < range.FirstTriangle + range.TriangleCount; t++) {
            for (uint32_t corner : {indices[t].V1, indices[t].V2, indices[t].V3}) {
                // With 8 vertices the corners 0 to 7 pass. Together with the range check this
                // keeps BaseVertex + corner inside the source's vertex list, which both lambdas
                // rely on.
                if (corner >= submesh.VertexCount)
                    return Refuse(data, type, kind, submesh.MeshName,
                                  fmt::format("Index {} past the vertex count {}", corner, submesh.VertexCount));
                corners.push_back(corner);
            }
        }
        std::string error;
        std::vector<uint8_t> payload = cook(submesh, corners, error);
        // The error text decides, not the payload: a cook function that fails must fill it, or its
        // empty payload would be stored as a success.
        if (!error.empty())
            return Refuse(data, type, kind, submesh.MeshName, error);
        // The scale stands on the right, so it acts on the points in the submesh's own space
        // before the submesh transform. The payload itself stays unscaled.
        data.Submeshes.push_back({std::move(payload), submesh.Transform * glm::scale(glm::mat4(1.0f), asset.ColliderScale)});
        result = CookingResult::Success;
    }
    data.Type = type;
    return result;
}

} // namespace

CookingResult BulletCookingFactory::CookConvexMesh(const MeshColliderAsset& asset, const MeshSource& source,
                                                   const std::vector<uint32_t>& submeshes, MeshColliderData& data)
{
    const std::vector<Vertex>& vertices = source.GetVertices();
    // Takes one point per triangle corner, so a vertex shared by six triangles enters six times;
    // repeated points do not change the hull. Vertices that no triangle uses stay out of it.
    auto cook = [&](const Submesh& submesh, const std::vector<uint32_t>& corners, std::string& error) {
        std::vector<glm::vec3> points;
        points.reserve(corners.size());
        for (uint32_t corner : corners)
            points.push_back(vertices[submesh.BaseVertex + corner].Position);
        btConvexHullComputer hull;
        // The -1 keeps points[0] from being read in an empty list and joins the case where Bullet
        // returns a negative value because the shrink left no hull.
        const float margin = points.empty() ? -1.0f
                                            : hull.compute(&points[0].x, int(sizeof(glm::vec3)), int(points.size()),
                                                           HullShrink, HullShrinkClamp);
        // Fewer than four vertices cannot enclose a volume; the volume test then catches flat
        // hulls that have more.
        if (margin < 0.0f || hull.vertices.size() < 4 || ComputedHullVolume(hull, btVector3(1.0f, 1.0f, 1.0f)) < MinimumHullVolume) {
            error = "Degenerate hull";
            return std::vector<uint8_t>();
        }
        CookedConvex convex;
        // The shrink that Bullet really applied, which is below HullShrink for small hulls.
        convex.Margin = margin;
        convex.Points.reserve(size_t(hull.vertices.size()));
        for (int i = 0; i < hull.vertices.size(); i++)
            convex.Points.emplace_back(hull.vertices[i].x(), hull.vertices[i].y(), hull.vertices[i].z());
        return EncodeCookedConvex(convex);
    };
    return CookSubmeshes(asset, source, submeshes, data, MeshColliderType::Convex, cook);
}

CookingResult BulletCookingFactory::CookTriangleMesh(const MeshColliderAsset& asset, const MeshSource& source,
                                                     const std::vector<uint32_t>& submeshes, MeshColliderData& data)
{
    const std::vector<Vertex>& vertices = source.GetVertices();
    auto cook = [&](const Submesh& submesh, const std::vector<uint32_t>& corners, std::string& error) {
        // Reached by a submesh with enough vertices but an IndexCount below 3.
        if (corners.empty()) {
            error = "No triangles";
            return std::vector<uint8_t>();
        }
        // All vertices of the submesh are copied, used or not, so the corners, which count from
        // its first vertex, serve as indices without renumbering.
        CookedTriangles triangles;
        triangles.Vertices.reserve(submesh.VertexCount);
        for (uint32_t v = 0; v < submesh.VertexCount; v++)
            triangles.Vertices.push_back(vertices[submesh.BaseVertex + v].Position);
        triangles.Indices = corners;
        return EncodeCookedTriangles(triangles);
    };
    return CookSubmeshes(asset, source, submeshes, data, MeshColliderType::Triangle, cook);
}

} // namespace Tovin
