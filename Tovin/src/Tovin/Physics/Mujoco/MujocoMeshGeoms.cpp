/*
 * Turns an entity's mesh collider into MuJoCo mesh geoms. TryAddMeshColliderGeoms tries three
 * sources in turn: a stored convex hull asset, a convex decomposition taken from the cache or
 * baked on the spot, and at last the raw mesh as a single geom. Hull parts pass CheckConvexPart
 * before AddMeshGeom adds them, so one bad part costs only itself. Geoms refer to their meshes by
 * name, and the world scale is multiplied into the vertices.
 */
#include <cmath>
#include <map>

#include <fmt/format.h>
#include <tinyxml2.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/ConvexHullAsset.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Physics/Mujoco/Decomposition/ConvexDecompositionCache.h"
#include "Tovin/Physics/Mujoco/MujocoCompileProgress.h"
#include "Tovin/Physics/Mujoco/MujocoSpecBuilder.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Scene/Components.h"
#include "Tovin/Scene/ConvexDecompositionSettings.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/SceneSettings.h"

namespace Tovin {

namespace {

// Several hulls of one entity share the same UUID, so FreeName is asked for a name not yet taken
// in that kind.
std::string NameOf(const char* prefix, const MujocoGeomBuildContext& context, MjcfSpec::Kind kind)
{
    return context.Spec->FreeName(kind, fmt::format("{}{}", prefix, uint64_t(context.Owner.GetUUID())));
}

// The mesh source behind a static mesh handle, or null.
Ref<MeshSource> SourceOf(AssetHandle handle)
{
    if (!AssetManager::IsAssetHandleValid(handle))
        return nullptr;
    const Ref<StaticMesh> mesh = AssetManager::GetAsset<StaticMesh>(handle);
    if (!mesh || mesh->GetAssetType() != AssetType::StaticMesh || !AssetManager::IsAssetHandleValid(mesh->GetMeshSource()))
        return nullptr;
    const Ref<MeshSource> source = AssetManager::GetAsset<MeshSource>(mesh->GetMeshSource());
    // A source with no vertices or no triangles counts as missing, so callers need not test for an
    // empty mesh.
    if (!source || source->GetAssetType() != AssetType::MeshSource || source->GetVertices().empty() ||
        source->GetIndices().empty())
        return nullptr;
    return source;
}

std::vector<float> Scaled(const std::vector<glm::vec3>& vertices, const glm::vec3& scale)
{
    std::vector<float> values;
    values.reserve(vertices.size() * 3);
    for (const glm::vec3& v : vertices) {
        const glm::vec3 s = v * scale;
        values.insert(values.end(), {s.x, s.y, s.z});
    }
    return values;
}

// Adds the mesh to the spec and links the geom to it. The link is the name, so the mesh element
// and the geom must be given the same string.
void SetMesh(MjcfSpec::Element* geom, const MujocoGeomBuildContext& context, std::span<const float> vertices,
             std::span<const int> faces)
{
    MjcfSpec::SetText(geom, "type", "mesh");
    MjcfSpec::Element* mesh = context.Spec->AddMesh(vertices, faces);
    const std::string meshName = NameOf("mirel_mesh_", context, MjcfSpec::Kind::Mesh);
    context.Spec->SetName(mesh, MjcfSpec::Kind::Mesh, meshName);
    MjcfSpec::SetText(geom, "mesh", meshName);
}

} // namespace

// Returns why a part cannot be used, or an empty string when it can. The index range check has to
// come before the loop over triangles, which reads Vertices through those indices.
std::string MujocoSpecBuilder::CheckConvexPart(const ConvexHullData& part)
{
    const size_t n = part.Vertices.size();
    if (n < 4)
        return "fewer than 4 vertices";
    if (part.Indices.size() % 3 != 0)
        return fmt::format("index count {} is not a multiple of 3", part.Indices.size());
    // Zero is a multiple of 3, so an empty index list needs its own test.
    if (part.Indices.empty())
        return "faces enclose no volume";
    for (uint32_t index : part.Indices) {
        if (index >= n)
            return fmt::format("index {} past {} vertices", index, n);
    }
    // Counts directed edges. Neighbouring triangles wound the same way cross a shared edge in
    // opposite directions, so a repeat means a flipped or duplicate face: (0,1,2) with (0,2,3)
    // passes, while (0,1,2) with (0,1,3) uses 0 to 1 twice and fails.
    std::map<std::pair<uint32_t, uint32_t>, int> edges;
    double volume = 0.0;
    for (size_t t = 0; t < part.Indices.size(); t += 3) {
        const uint32_t a = part.Indices[t], b = part.Indices[t + 1], c = part.Indices[t + 2];
        for (const auto& edge : {std::pair(a, b), std::pair(b, c), std::pair(c, a)}) {
            if (++edges[edge] > 1)
                return "faces have inconsistent orientation";
        }
        const glm::dvec3 pa(part.Vertices[a]), pb(part.Vertices[b]), pc(part.Vertices[c]);
        // Signed volume of the tetrahedron from the origin to this face; over a closed hull the
        // parts outside it cancel. For the unit corner tetrahedron the slanted face gives 1/6 and
        // the other three give 0.
        volume += glm::dot(pa, glm::cross(pb, pc)) / 6.0;
    }
    glm::vec3 lo = part.Vertices[0], hi = lo;
    for (const glm::vec3& v : part.Vertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    const double diagonal = glm::length(glm::dvec3(hi - lo));
    // The limit scales with the cube of the size, so small hulls are not rejected for being small:
    // a diagonal of 0.01 gives 1e-18. The absolute value lets hulls wound inward pass, and
    // coincident vertices give 0 <= 0 and fail.
    if (std::abs(volume) <= 1e-12 * diagonal * diagonal * diagonal)
        return "faces enclose no volume";
    return {};
}

// Makes one geom and one mesh from one hull. The part is expected to have passed CheckConvexPart,
// which addParts sees to.
void MujocoSpecBuilder::AddMeshGeom(MjcfSpec::Element* body, const MujocoGeomBuildContext& context,
                                    const MujocoMeshColliderComponent& collider, const ConvexHullData& part, uint32_t)
{
    MjcfSpec::Element* geom = context.Spec->AddGeom(body);
    if (!geom)
        return;
    ApplyGeomProperties(geom, collider, context);
    const std::vector<float> vertices = Scaled(part.Vertices, context.WorldScale);
    const std::vector<int> faces(part.Indices.begin(), part.Indices.end());
    SetMesh(geom, context, vertices, faces);
    context.Spec->SetName(geom, MjcfSpec::Kind::Geom, NameOf("mirel_geom_", context, MjcfSpec::Kind::Geom));
}

// Returns false before touching the geom when the collider has no mesh data.
bool MujocoSpecBuilder::ConfigureMeshGeom(MjcfSpec::Element* geom, const MujocoMeshColliderComponent& collider,
                                          const MujocoGeomBuildContext& context)
{
    const glm::vec3 s = context.WorldScale;
    TV_CORE_TRACE_TAG("Mujoco", "Configure Mesh Geom with WorldScale: ({0}, {1}, {2})", s.x, s.y, s.z);
    const Ref<MeshSource> source = SourceOf(collider.StaticMesh);
    if (!source)
        return false;
    std::vector<float> vertices;
    vertices.reserve(source->GetVertices().size() * 3);
    for (const Vertex& vertex : source->GetVertices()) {
        const glm::vec3 p = vertex.Position * s;
        vertices.insert(vertices.end(), {p.x, p.y, p.z});
    }
    std::vector<int> faces;
    faces.reserve(source->GetIndices().size() * 3);
    for (const Index& index : source->GetIndices())
        faces.insert(faces.end(), {int(index.V1), int(index.V2), int(index.V3)});
    SetMesh(geom, context, vertices, faces);
    return true;
}

bool MujocoSpecBuilder::TryAddMeshColliderGeoms(MjcfSpec::Element* body, const MujocoGeomBuildContext& context,
                                                const MujocoMeshColliderComponent& collider)
{
    Entity entity = context.Owner;
    const std::string name = entity.Name();
    MujocoCompileProgress* progress = context.Progress;
    // Adds the parts MuJoCo accepts; false when none was.
    auto addParts = [&](const std::vector<ConvexHullData>& parts) {
        // Counts accepted parts only; a count of zero sends the caller on to the next source.
        uint32_t added = 0;
        for (size_t k = 0; k < parts.size(); ++k) {
            const std::string problem = CheckConvexPart(parts[k]);
            if (!problem.empty()) {
                TV_CORE_WARN_TAG("Mujoco", "Convex hull {} of '{}' skipped: {}", k, name, problem);
                continue;
            }
            AddMeshGeom(body, context, collider, parts[k], added++);
        }
        return added > 0;
    };

    if (AssetManager::IsAssetHandleValid(collider.ConvexHullAsset)) {
        Ref<ConvexHullAsset> hulls;
        // Assets loaded ahead of the compile are preferred; a missing, null or wrongly typed entry
        // falls back to the asset manager.
        if (progress) {
            auto it = progress->PreloadedAssets.find(collider.ConvexHullAsset);
            if (it != progress->PreloadedAssets.end() && it->second && it->second->GetAssetType() == AssetType::ConvexHull)
                hulls = it->second.As<ConvexHullAsset>();
        }
        if (!hulls) {
            const Ref<Asset> asset = AssetManager::GetAsset<Asset>(collider.ConvexHullAsset);
            if (asset && asset->GetAssetType() == AssetType::ConvexHull)
                hulls = asset.As<ConvexHullAsset>();
        }
        // An asset whose hulls are all rejected does not end the search; the decomposition is
        // tried next.
        if (hulls && !hulls->Hulls.empty() && addParts(hulls->Hulls))
            return true;
    }

    const PhysicsDecompositionComponent* decomposition = entity.TryGetComponent<PhysicsDecompositionComponent>();
    if (decomposition && AssetManager::IsAssetHandleValid(collider.StaticMesh)) {
        const ConvexDecompositionSettings settings =
            Scene::MakeConvexDecompositionSettings(*decomposition, entity.GetScene()->GetSettings(), false);
        TV_CORE_TRACE_TAG("Mujoco", "TryAddMeshColliderGeoms: entity='{}', mesh={}, backend={}, threshold={:.4f}, voxelRes={}",
                          name, uint64_t(collider.StaticMesh), settings.Backend != 0 ? "V-HACD" : "CoACD",
                          settings.Threshold, settings.VoxelResolution);
        // The cache comes first because a bake runs the whole decomposition during the compile.
        ConvexDecompositionResult result = ConvexDecompositionCache::TryLoadCached(collider.StaticMesh, settings);
        TV_CORE_TRACE_TAG("Mujoco", "TryLoadCached result: fromCache={}, hulls={}", result.FromCache, result.Hulls.size());
        if (result.Hulls.empty()) {
            TV_CORE_WARN_TAG("Mujoco", "No cached convex mesh collider found for '{}'; baking at runtime.", name);
            if (progress) {
                progress->SetCurrentItemName(name);
                ConvexDecompositionProgress& record = progress->DecompositionProgress;
                // Clears what an earlier bake may have left in the progress record.
                record.Overall.store(0.0f, std::memory_order_relaxed);
                record.Stage.store(0.0f, std::memory_order_relaxed);
                record.Pass.store(0, std::memory_order_relaxed);
                record.PassCount.store(1, std::memory_order_relaxed);
                progress->IsBaking = true;
                // The destructor clears IsBaking when the block ends, also when the bake throws.
                struct Baking {
                    MujocoCompileProgress* Progress;
                    ~Baking() { Progress->IsBaking = false; }
                } baking{progress};
                // A preloaded mesh is decomposed directly; otherwise BakeAtRuntime is given only
                // the handle.
                auto preloaded = progress->PreloadedMeshes.find(collider.StaticMesh);
                result = preloaded != progress->PreloadedMeshes.end()
                             ? ConvexDecompositionCache::Decompose(preloaded->second, collider.StaticMesh, settings, &record)
                             : ConvexDecompositionCache::BakeAtRuntime(collider.StaticMesh, settings, &record);
            } else {
                result = ConvexDecompositionCache::BakeAtRuntime(collider.StaticMesh, settings);
            }
        }
        if (!result.Hulls.empty()) {
            TV_CORE_TRACE_TAG("Mujoco", "Adding {} convex hull geoms for '{}'", result.Hulls.size(), name);
            // When all hulls are rejected, control falls through to the raw mesh below.
            if (addParts(result.Hulls))
                return true;
        } else {
            TV_CORE_WARN_TAG("Mujoco", "No convex hulls for '{}' (fromCache={}, isRuntime={}). Falling back to single mesh geom.",
                             name, result.FromCache, context.IsRuntime);
        }
    }

    if (!decomposition)
        TV_CORE_WARN_TAG("Mujoco",
                         "Entity '{}' has no PhysicsDecompositionComponent — falling back to single raw mesh geom (MuJoCo will auto-convex-hull).",
                         name);
    // An empty mesh would fail the whole compile: without mesh data nothing is added.
    if (!SourceOf(collider.StaticMesh)) {
        TV_CORE_WARN_TAG("Mujoco", "Mesh collider of entity '{}' ({}) has no mesh data; entity skipped", name,
                         uint64_t(entity.GetUUID()));
        return false;
    }
    MjcfSpec::Element* geom = context.Spec->AddGeom(body);
    if (!geom)
        return false;
    ApplyGeomProperties(geom, collider, context);
    // The result can be ignored, as SourceOf has just found mesh data for the same handle.
    ConfigureMeshGeom(geom, collider, context);
    context.Spec->SetName(geom, MjcfSpec::Kind::Geom, NameOf("mirel_geom_", context, MjcfSpec::Kind::Geom));
    return true;
}

} // namespace Tovin
