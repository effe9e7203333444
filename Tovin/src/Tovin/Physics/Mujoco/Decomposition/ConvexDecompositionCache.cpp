/*
 * Keeps finished decompositions on disk and runs the backends when no stored one fits. A bake
 * hashes mesh and settings into a key, tries the file named after it, decomposes on a miss and
 * stores a result that has hulls. TryLoadCached does no hashing: it takes the mesh's newest file
 * whose stored settings match, without comparing geometry. WriteFile and ReadFile share one field
 * order, so a change to either needs the same change in the other and a new Version. Cache trouble
 * is not an error for the caller, who gets a decomposition without the cache.
 */
#include "Tovin/Physics/Mujoco/Decomposition/ConvexDecompositionCache.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <mutex>
#include <set>

#include <fmt/format.h>
#include <unistd.h>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/ConvexHullSerializer.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Physics/Mujoco/Decomposition/ConvexDecomposition.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Serialization/BoundedReader.h"
#include "Tovin/Serialization/MemoryStreamReader.h"

namespace Tovin {

namespace {

using namespace ConvexHash;

// The tolerance is absolute: 0.05 and 0.05005 match, 0.05 and 0.0502 do not. NaN matches nothing,
// not even itself.
bool Near(float a, float b) { return std::fabs(a - b) <= 1e-4f; }
bool Near(const glm::vec3& a, const glm::vec3& b) { return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z); }

// Tells whether a file's settings would give the expected decomposition. A new setting that
// changes the hulls has to be compared here too, or TryLoadCached will accept files baked with
// another value.
bool Matches(const ConvexDecompositionSettings& file, const ConvexDecompositionSettings& expected)
{
    if (file.Backend != expected.Backend || file.MaxHulls != expected.MaxHulls ||
        file.MaxVerticesPerHull != expected.MaxVerticesPerHull || file.AutoSubdivisions != expected.AutoSubdivisions ||
        !Near(file.Padding, expected.Padding) || !Near(file.MinOccupancy, expected.MinOccupancy))
        return false;
    // Only the chosen backend's own settings count, so a changed Threshold does not rule out a
    // volumetric file.
    if (file.Backend != 0) {
        if (file.VoxelResolution != expected.VoxelResolution ||
            file.VHACDMaxVerticesPerHull != expected.VHACDMaxVerticesPerHull ||
            file.MaxRecursionDepth != expected.MaxRecursionDepth || !Near(file.VolumeErrorPct, expected.VolumeErrorPct))
            return false;
    } else if (!Near(file.Threshold, expected.Threshold)) {
        return false;
    }
    if (file.DetailRegions.size() != expected.DetailRegions.size())
        return false;
    // Regions are compared by position in the list; the same regions in another order do not
    // match.
    for (size_t i = 0; i < file.DetailRegions.size(); ++i) {
        const ConvexDetailRegion& a = file.DetailRegions[i];
        const ConvexDetailRegion& b = expected.DetailRegions[i];
        if (!Near(a.Center, b.Center) || !Near(a.HalfExtents, b.HalfExtents) || !Near(a.Rotation, b.Rotation) ||
            a.ResolutionMultiplier != b.ResolutionMultiplier)
            return false;
    }
    return true;
}

// Warns once per directory for the life of the process, as each bake would otherwise repeat the
// message. The mutex guards the set when bakes run on several threads.
void WarnUnusable(const std::filesystem::path& directory, const std::string& reason)
{
    static std::mutex mutex;
    static std::set<std::filesystem::path> warned;
    std::lock_guard lock(mutex);
    if (warned.insert(directory).second)
        TV_CORE_WARN_TAG("Mujoco", "Convex cache directory '{}' is not usable: {}; decomposing without the cache",
                         directory.string(), reason);
}

// The active project's cache directory, without making it; empty without a project.
std::filesystem::path CachePath()
{
    const Ref<Project> project = Project::GetActive();
    return project ? project->Config.ProjectDirectory / "Cache" / "Mujoco" / "Convex" : std::filesystem::path();
}

} // namespace

// Makes the directory if needed. An empty path means that there is no project or no usable
// directory, and callers then work without the cache.
std::filesystem::path ConvexDecompositionCache::GetCacheDirectory()
{
    const std::filesystem::path directory = CachePath();
    if (directory.empty())
        return {};
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    // Catches a path that exists but is something other than a directory.
    if (!error && !std::filesystem::is_directory(directory, error))
        error = std::make_error_code(std::errc::not_a_directory);
    if (error) {
        WarnUnusable(directory, error.message());
        return {};
    }
    return directory;
}

// The key covers the geometry and the settings' hash, so changed input leads to another file name
// instead of overwriting the old file.
uint64_t ConvexDecompositionCache::ComputeKey(const DecompositionMesh& mesh, const ConvexDecompositionSettings& settings)
{
    uint64_t h = Offset;
    // Both counts go in ahead of the contents, so the hash also reflects where the vertices end
    // and the triangles begin.
    h = Step(h, uint64_t(mesh.Vertices.size()));
    h = Step(h, uint64_t(mesh.Triangles.size()));
    for (const glm::vec3& v : mesh.Vertices)
        h = Step(h, Vector(v));
    for (const std::array<uint32_t, 3>& t : mesh.Triangles)
        h = Step(Step(Step(h, t[0]), t[1]), t[2]);
    return Step(h, settings.Hash());
}

std::string ConvexDecompositionCache::FileName(AssetHandle mesh, uint64_t key)
{
    // Handle 42 with key 255 gives "42-00000000000000ff.mjcch". TryLoadCached searches by the part
    // up to the dash, so handle and dash must stay in front.
    return fmt::format("{}-{:016x}.mjcch", uint64_t(mesh), key);
}

// Writes to a partial file and renames it when complete, so a reader does not meet a half-written
// file under the final name. Failure is silent and costs only the cache entry.
void ConvexDecompositionCache::WriteFile(const std::filesystem::path& path, uint64_t key,
                                         const ConvexDecompositionSettings& settings, const ConvexDecompositionResult& result)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::filesystem::path partial = path;
    // The process id separates processes that bake the same key. The name ends in ".partial", so
    // the extension test in TryLoadCached passes over leftovers.
    partial += fmt::format(".{}.partial", ::getpid());
    bool written = false;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out)
            return;
        // Copies the value's raw bytes, with no padding between fields and in the machine's byte
        // order. The width of each field's type is therefore part of the format.
        auto put = [&](const auto& value) { out.write(reinterpret_cast<const char*>(&value), sizeof(value)); };
        put(Magic);
        put(Version);
        put(key);
        put(settings.Backend);
        put(settings.Threshold);
        put(settings.MaxHulls);
        put(settings.MaxVerticesPerHull);
        put(settings.VoxelResolution);
        put(settings.Padding);
        put(settings.MinOccupancy);
        put(settings.AutoSubdivisions);
        put(settings.VHACDMaxVerticesPerHull);
        put(settings.VolumeErrorPct);
        put(settings.MaxRecursionDepth);
        put(uint32_t(settings.DetailRegions.size()));
        for (const ConvexDetailRegion& region : settings.DetailRegions) {
            put(region.Center);
            put(region.HalfExtents);
            put(region.Rotation);
            put(region.ResolutionMultiplier);
        }
        put(uint32_t(result.Hulls.size()));
        for (const ConvexHullData& hull : result.Hulls) {
            put(uint32_t(hull.Vertices.size()));
            // A vertex is three floats, 12 bytes; an index below is 4 bytes.
            out.write(reinterpret_cast<const char*>(hull.Vertices.data()), std::streamsize(hull.Vertices.size() * 12));
            put(uint32_t(hull.Indices.size()));
            out.write(reinterpret_cast<const char*>(hull.Indices.data()), std::streamsize(hull.Indices.size() * 4));
        }
        // Closed by hand so that an error in the last flush is seen by fail() and the file is
        // closed before the rename.
        out.close();
        written = !out.fail();
    }
    // Replaces an existing file of that name, which is how a forced rebuild updates its entry.
    if (written)
        std::filesystem::rename(partial, path, error);
    if (!written || error)
        std::filesystem::remove(partial, error);
}

// Returns false for a missing, damaged, outdated or non-matching file. The result is filled only
// at the very end, so on false the caller's object is unchanged. The stored key is handed back,
// not checked.
bool ConvexDecompositionCache::ReadFile(const std::filesystem::path& path, const ConvexDecompositionSettings& expected,
                                        ConvexDecompositionResult& result)
{
    // The whole file at once (its size is what the disk holds), then read from memory. A directory or a
    // missing file has no size.
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips this read and fails at the magic below.
    if (!bytes.empty() && !file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size())))
        return false;
    MemoryStreamReader stream(bytes);
    BoundedReader in(stream, [&](const BoundedReader::Damage& damage) {
        TV_CORE_WARN_TAG("Mujoco", "Convex cache file '{}' is damaged ({}); decomposing again", path.string(),
                         fmt::format("at byte {}: {}", damage.Offset, BoundedReader::Describe(damage)));
    });
    uint32_t magic = 0;
    uint32_t version = 0;
    uint64_t key = 0;
    if (!in.Read(magic, "the magic") || !in.Read(version, "the version"))
        return false;
    // A file of another format or version is a plain miss, without a warning. This is tested first
    // because the fields after it are only meaningful for the current layout.
    if (magic != Magic || version != Version)
        return false;
    ConvexDecompositionSettings s;
    // Same order and types as in WriteFile; swapping two fields of equal size would go unnoticed
    // here.
    if (!in.Read(key, "the key") || !in.Read(s.Backend, "the backend") || !in.Read(s.Threshold, "the threshold") ||
        !in.Read(s.MaxHulls, "the hull limit") || !in.Read(s.MaxVerticesPerHull, "the vertex limit") ||
        !in.Read(s.VoxelResolution, "the voxel resolution") || !in.Read(s.Padding, "the padding") ||
        !in.Read(s.MinOccupancy, "the minimum occupancy") || !in.Read(s.AutoSubdivisions, "the subdivisions") ||
        !in.Read(s.VHACDMaxVerticesPerHull, "the hull vertex limit") || !in.Read(s.VolumeErrorPct, "the volume error") ||
        !in.Read(s.MaxRecursionDepth, "the recursion depth") || !ConvexHullSerializer::ReadRegions(in, s.DetailRegions))
        return false;
    // Done before the hulls are read, so a file with other settings costs little when
    // TryLoadCached goes through many.
    if (!Matches(s, expected))
        return false;
    uint32_t count = 0;
    // The 8 is the smallest size a stored hull can have: its two 4-byte counts with no data.
    if (!ConvexHullSerializer::ReadCount(in, count, 8, "hull count"))
        return false;
    // DecomposeAndStore does not write empty results, so a file without hulls counts as a miss.
    if (count == 0)
        return false;
    std::vector<ConvexHullData> hulls(count);
    for (ConvexHullData& hull : hulls) {
        uint32_t vertices = 0;
        uint32_t indices = 0;
        if (!ConvexHullSerializer::ReadCount(in, vertices, 12, "vertex count"))
            return false;
        hull.Vertices.resize(vertices);
        // Widened before multiplying: 400000000 vertices take 4800000000 bytes, which does not fit
        // in 32 bits.
        if (!in.ReadInto(hull.Vertices.data(), uint64_t(vertices) * 12, "the vertices") ||
            !ConvexHullSerializer::ReadCount(in, indices, 4, "index count"))
            return false;
        hull.Indices.resize(indices);
        if (!in.ReadInto(hull.Indices.data(), uint64_t(indices) * 4, "the indices"))
            return false;
    }
    result.Hulls = std::move(hulls);
    result.Key = key;
    result.FromCache = true;
    return true;
}

// Looks for stored hulls without loading the mesh or decomposing. If nothing fits, the result has
// no hulls and FromCache is not set by this function.
ConvexDecompositionResult ConvexDecompositionCache::TryLoadCached(AssetHandle mesh, const ConvexDecompositionSettings& settings)
{
    ConvexDecompositionResult kept;
    if (!settings.UseCache || !AssetManager::IsAssetHandleValid(mesh))
        return kept;
    // Only looked at: a directory not made yet holds nothing.
    const std::filesystem::path directory = CachePath();
    if (directory.empty())
        return kept;
    const std::string prefix = fmt::format("{}-", uint64_t(mesh));
    std::error_code error;
    std::filesystem::file_time_type keptTime;
    bool found = false;
    std::filesystem::directory_iterator it(directory, error);
    if (error) {
        // A directory that does not exist yet is the normal state before the first bake and gives
        // no warning.
        if (error != std::errc::no_such_file_or_directory)
            WarnUnusable(directory, error.message());
        return kept;
    }
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error) {
            WarnUnusable(directory, error.message());
            break;
        }
        const std::filesystem::path& path = it->path();
        // Kept apart from the loop's own error, so one unreadable entry is skipped and the search
        // goes on.
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || path.extension() != ".mjcch" ||
            !path.filename().string().starts_with(prefix))
            continue;
        ConvexDecompositionResult candidate;
        if (!ReadFile(path, settings, candidate))
            continue;
        const std::filesystem::file_time_type time = std::filesystem::last_write_time(path, entryError);
        if (entryError)
            continue;
        // Only a strictly newer file replaces the kept one; with equal times the first one visited
        // stays.
        if (!found || time > keptTime) {
            kept = std::move(candidate);
            keptTime = time;
            found = true;
        }
    }
    return kept;
}

// Loads the static mesh and its source, then decomposes or reads the cache. An asset that is
// missing or of the wrong type gives an empty result, the same as a cancel.
ConvexDecompositionResult ConvexDecompositionCache::BakeAtRuntime(AssetHandle mesh, const ConvexDecompositionSettings& settings,
                                                                  ConvexDecompositionProgress* progress,
                                                                  const std::atomic<bool>* cancel)
{
    if (cancel && cancel->load())
        return {};
    const Ref<StaticMesh> staticMesh = AssetManager::GetAsset<StaticMesh>(mesh);
    if (!staticMesh || staticMesh->GetAssetType() != AssetType::StaticMesh)
        return {};
    const Ref<MeshSource> source = AssetManager::GetAsset<MeshSource>(staticMesh->GetMeshSource());
    if (!source || source->GetAssetType() != AssetType::MeshSource)
        return {};
    return DecomposeAndStore(ConvexDecomposition::BuildDecompositionMesh(*staticMesh, *source), mesh, settings, progress, cancel);
}

// For callers that already hold the geometry. The handle serves only to name the cache file, so it
// must belong to this mesh for TryLoadCached to find the right one later.
ConvexDecompositionResult ConvexDecompositionCache::Decompose(const DecompositionMesh& mesh, AssetHandle handle,
                                                              const ConvexDecompositionSettings& settings,
                                                              ConvexDecompositionProgress* progress,
                                                              const std::atomic<bool>* cancel)
{
    if (cancel && cancel->load())
        return {};
    return DecomposeAndStore(mesh, handle, settings, progress, cancel);
}

// Shared end of both bakes. It blocks until the backend is done, so a long run should be given the
// cancel flag.
ConvexDecompositionResult ConvexDecompositionCache::DecomposeAndStore(const DecompositionMesh& mesh, AssetHandle handle,
                                                                      const ConvexDecompositionSettings& settings,
                                                                      ConvexDecompositionProgress* progress,
                                                                      const std::atomic<bool>* cancel)
{
    ConvexDecompositionResult result;
    auto cancelled = [&] { return cancel && cancel->load(); };
    if (cancelled())
        return result;
    const auto start = std::chrono::steady_clock::now();
    // Computed even with the cache off, because the key is part of the result.
    const uint64_t key = ComputeKey(mesh, settings);
    const std::filesystem::path directory = settings.UseCache ? GetCacheDirectory() : std::filesystem::path();
    // An empty path switches off both the read and the write below.
    const std::filesystem::path path = directory.empty() ? directory : directory / FileName(handle, key);
    bool cached = false;
    // ForceRebuild skips only the read; the new hulls are still stored.
    if (!path.empty() && !settings.ForceRebuild) {
        ConvexDecompositionResult file;
        // The key inside the file must agree with the one in its name, which rejects a file that
        // was renamed or copied from another mesh.
        if (ReadFile(path, settings, file) && file.Key == key) {
            result = std::move(file);
            cached = true;
        }
    }
    if (!cached) {
        if (cancelled())
            return result;
        result.Hulls = ConvexDecomposition::Run(mesh, settings, progress, cancel);
        result.Key = key;
        result.FromCache = false;
        // Tested again after the run: hulls from a cancelled run may be incomplete and must not
        // reach the cache.
        if (cancelled())
            return {};
        // An empty result is not stored, so the next call tries again.
        if (!path.empty() && !result.Hulls.empty())
            WriteFile(path, key, settings, result);
    }
    if (progress)
        progress->Overall.store(1.0f, std::memory_order_relaxed);
    // Covers hashing and disk access too, so a cache hit also reports a time; 1500000000 ns become
    // 1.5.
    result.Seconds = float(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count() / 1e9);
    return result;
}

} // namespace Tovin
