/*
 * Compares three parts of convex decomposition with hand-written equivalents: the threshold
 * backend with HACD called directly, the volumetric backend with a simple voxelizer plus qhull,
 * and cache reads with raw file copies. The volumetric baseline first makes an untimed
 * decomposition that records the point sets its search hulled, then replays them through
 * QhullVolume. The cache benchmarks share a fixture that writes one cache file under a temporary
 * project directory and removes the directory afterwards. Results go through DoNotOptimize so the
 * measured work is not discarded.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <HACD/hacdHACD.h>

extern "C" {
#include <libqhull_r/qhull_ra.h>
}

#include "Physics/DecompositionFixtures.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Physics/Mujoco/Decomposition/ConvexDecomposition.h"
#include "Tovin/Physics/Mujoco/Decomposition/ConvexDecompositionCache.h"
#include "Tovin/Physics/Mujoco/Decomposition/VHACD.h"
#include "Tovin/Project/Project.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The threshold backend on the L prism (252 triangles) against HACD itself with the same input and options.
void ThresholdDecomposition_Baseline(benchmark::State& state)
{
    const DecompositionMesh mesh = LPrism();
    const DecompositionBounds bounds = ConvexDecomposition::ComputeBounds(mesh);
    const glm::dvec3 centre = glm::dvec3(bounds.Min + bounds.Max) * 0.5;
    // A fixed divisor, not derived from the bounds, so it does not follow a change in the size of
    // LPrism. Vertices are centred and divided by it, which makes the concavity below a value in
    // these scaled units.
    const double largest = 2.0;
    for (auto _ : state) {
        std::vector<HACD::Vec3<HACD::Real>> points;
        for (const glm::vec3& v : mesh.Vertices)
            points.emplace_back((v.x - centre.x) / largest, (v.y - centre.y) / largest, (v.z - centre.z) / largest);
        std::vector<HACD::Vec3<long>> triangles;
        for (const auto& t : mesh.Triangles)
            triangles.emplace_back(t[0], t[1], t[2]);
        HACD::HACD hacd;
        // HACD keeps the pointers it is given here, so both vectors must stay alive and must not
        // grow until the hulls have been read.
        hacd.SetPoints(points.data());
        hacd.SetNPoints(points.size());
        hacd.SetTriangles(triangles.data());
        hacd.SetNTriangles(triangles.size());
        hacd.SetScaleFactor(1.0);
        hacd.SetConcavity(0.05);
        // One is the minimum number of clusters, which leaves the concavity threshold to decide
        // how many parts remain.
        hacd.SetNClusters(1);
        hacd.SetNVerticesPerCH(256);
        hacd.SetAddExtraDistPoints(true);
        hacd.SetAddFacesPoints(true);
        hacd.Compute();
        for (size_t c = 0; c < hacd.GetNClusters(); ++c) {
            // GetCH writes into buffers the caller provides, so they are sized from the counts for
            // this cluster first.
            std::vector<HACD::Vec3<HACD::Real>> hullPoints(hacd.GetNPointsCH(c));
            std::vector<HACD::Vec3<long>> hullTriangles(hacd.GetNTrianglesCH(c));
            hacd.GetCH(c, hullPoints.data(), hullTriangles.data());
            benchmark::DoNotOptimize(hullPoints.data());
        }
    }
}
BENCHMARK(ThresholdDecomposition_Baseline)->Name("ThresholdDecomposition/Baseline")->Unit(benchmark::kMillisecond);

void ThresholdDecomposition_RunCoACD(benchmark::State& state)
{
    const DecompositionMesh mesh = LPrism();
    ConvexDecompositionSettings settings;
    settings.Backend = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvexDecomposition::RunCoACD(mesh, settings, nullptr, nullptr, 0, 1));
    state.SetLabel("limit=1.1");
}
BENCHMARK(ThresholdDecomposition_RunCoACD)->Name("ThresholdDecomposition/RunCoACD")->Unit(benchmark::kMillisecond);

// The volumetric layer on the tray (its defaults: the plane search on up to four threads) against a hand-written baseline of the same work:
// voxelisation and the outside flood fill at the same resolution, then qhull on the point sets the layer's
// search hulled (recorded by a first run).
ConvexDecompositionSettings TraySettings() { return {}; }

// Flattens the mesh into plain arrays and runs VHACD once to collect the points of each hull it
// computes. The counts passed to Compute are vertices and triangles, not array elements.
std::vector<std::vector<glm::dvec3>> RecordHulledPointSets(const DecompositionMesh& mesh)
{
    std::vector<float> points;
    for (const glm::vec3& v : mesh.Vertices)
        points.insert(points.end(), {v.x, v.y, v.z});
    std::vector<uint32_t> triangles;
    for (const auto& t : mesh.Triangles)
        triangles.insert(triangles.end(), t.begin(), t.end());
    std::vector<std::vector<glm::dvec3>> sets;
    VHACD::Parameters parameters;
    parameters.Resolution = TraySettings().VoxelResolution;
    parameters.MaxNumVerticesPerCH = TraySettings().VHACDMaxVerticesPerHull;
    parameters.AsyncACD = false;
    // The parameters hold the address of this local, so it has to outlive the Compute call. It is
    // returned only after the kit has been released.
    parameters.HulledPointSets = &sets;
    VHACD::IVHACD* kit = VHACD::CreateVHACD();
    kit->Compute(points.data(), uint32_t(mesh.Vertices.size()), triangles.data(), uint32_t(mesh.Triangles.size()), parameters);
    kit->Release();
    return sets;
}

// A dense grid of the box at about `resolution` voxels: the voxels each triangle's sample points fall in,
// then a flood fill of the rest from a corner.
size_t VoxeliseByHand(const DecompositionMesh& mesh, uint32_t resolution)
{
    const DecompositionBounds bounds = ConvexDecomposition::ComputeBounds(mesh);
    const glm::dvec3 extent = glm::dvec3(bounds.Max - bounds.Min);
    // The edge of a cube whose volume is the box's volume divided by the resolution. A box of 4 x
    // 2 x 1 at resolution 1000 gives cbrt(0.008) = 0.2, or 20 x 10 x 5 voxels. The box must have
    // volume: a flat mesh would make this zero, and it is a divisor below.
    const double size = std::cbrt(extent.x * extent.y * extent.z / resolution);
    // The three extra voxels per axis leave an empty layer on both sides. With 20 voxels of
    // extent, the origin shift puts the lowest points in index 1 and those on the upper bound in
    // index 21, so 0 and 22 stay free and the flood fill can pass right round the mesh.
    const glm::ivec3 dims = glm::ivec3(glm::ceil(extent / size)) + 3;
    const glm::dvec3 origin = glm::dvec3(bounds.Min) - size;
    std::vector<uint8_t> cells(size_t(dims.x) * dims.y * dims.z, 0);
    // X varies fastest, then Y, then Z. Casting first keeps the whole product in size_t.
    auto at = [&](const glm::ivec3& c) { return (size_t(c.z) * dims.y + c.y) * dims.x + c.x; };
    for (const auto& t : mesh.Triangles) {
        const glm::dvec3 a(mesh.Vertices[t[0]]), b(mesh.Vertices[t[1]]), c(mesh.Vertices[t[2]]);
        // Picks enough steps to keep samples along each edge less than half a voxel apart. A
        // longest edge of 1.0 with voxels of 0.2 gives 10 + 1 = 11 steps. The condition i + j <=
        // steps then covers the triangle with its edges and corners, 78 points in this example.
        const int steps = int(std::ceil(std::max({glm::length(b - a), glm::length(c - a), glm::length(c - b)}) / (size * 0.5))) + 1;
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; i + j <= steps; ++j) {
                const glm::dvec3 p = a + (b - a) * (double(i) / steps) + (c - a) * (double(j) / steps);
                // The clamp guards the array index against rounding at the border.
                cells[at(glm::clamp(glm::ivec3(glm::floor((p - origin) / size)), glm::ivec3(0), dims - 1))] = 1;
            }
    }
    // Cell values are 0 for unvisited, 1 for surface and 2 for outside. The fill starts at the
    // corner, which the empty border keeps free of surface.
    std::vector<glm::ivec3> stack = {glm::ivec3(0)};
    cells[0] = 2;
    size_t outside = 1;
    while (!stack.empty()) {
        const glm::ivec3 v = stack.back();
        stack.pop_back();
        for (int axis = 0; axis < 3; ++axis)
            for (int side = -1; side <= 1; side += 2) {
                glm::ivec3 n = v;
                n[axis] += side;
                // The range tests come first because the index of a voxel outside the grid must
                // not be used for the lookup.
                if (n[axis] < 0 || n[axis] >= dims[axis] || cells[at(n)] != 0)
                    continue;
                // Marked when pushed, not when popped, so a voxel enters the stack once and is
                // counted once.
                cells[at(n)] = 2;
                ++outside;
                stack.push_back(n);
            }
    }
    // What the fill did not reach: the surface voxels and those enclosed by them.
    return cells.size() - outside;
}

// Returns the volume of the points' convex hull, or 0 when there are fewer than four points or
// qhull reports an error.
double QhullVolume(const std::vector<glm::dvec3>& points)
{
    // Opened on the first call and kept for the life of the process, so later calls do not pay for
    // opening it. It swallows qhull's messages.
    static FILE* quiet = std::fopen("/dev/null", "w");
    std::vector<coordT> coords;
    for (const glm::dvec3& p : points)
        coords.insert(coords.end(), {p.x, p.y, p.z});
    qhT state;
    qhT* qh = &state;
    // The state lives on the stack with undefined contents, so it must be zeroed before qhull
    // first uses it.
    qh_zero(qh, quiet);
    char options[] = "qhull Qt";
    double volume = 0.0;
    // Passing False leaves ownership of the coordinates with the vector, which therefore has to
    // live until qhull's memory is freed. The options are a writable array because the parameter
    // is not const.
    if (points.size() >= 4 && !qh_new_qhull(qh, 3, int(points.size()), coords.data(), False, options, nullptr, quiet)) {
        // totvol is filled in by this call, so it must come before the read, and both before the
        // state is freed.
        qh_getarea(qh, qh->facet_list);
        volume = qh->totvol;
    }
    // With !qh_ALL this frees the long blocks only; qh_memfreeshort then frees the short ones.
    // Without the second call, each hull would leak them.
    qh_freeqhull(qh, !qh_ALL);
    int curlong = 0, totlong = 0;
    qh_memfreeshort(qh, &curlong, &totlong);
    return volume;
}

void VolumetricDecomposition_Baseline(benchmark::State& state)
{
    const DecompositionMesh mesh = Tray();
    // Recorded outside the loop, so the search that produced the sets is not part of the
    // baseline's time.
    const std::vector<std::vector<glm::dvec3>> sets = RecordHulledPointSets(mesh);
    for (auto _ : state) {
        benchmark::DoNotOptimize(VoxeliseByHand(mesh, TraySettings().VoxelResolution));
        double total = 0.0;
        for (const std::vector<glm::dvec3>& points : sets)
            total += QhullVolume(points);
        benchmark::DoNotOptimize(total);
    }
    state.counters["hulls"] = double(sets.size());
}
BENCHMARK(VolumetricDecomposition_Baseline)->Name("VolumetricDecomposition/Baseline")->Unit(benchmark::kMillisecond);

void VolumetricDecomposition_RunVHACD(benchmark::State& state)
{
    const DecompositionMesh mesh = Tray();
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvexDecomposition::RunVHACD(mesh, TraySettings(), nullptr, nullptr, 0, 1));
    state.SetLabel("limit=1.5");
}
BENCHMARK(VolumetricDecomposition_RunVHACD)->Name("VolumetricDecomposition/RunVHACD")->Unit(benchmark::kMillisecond);

// A cache hit: a file of 16 hulls of 64 vertices each.
struct CacheProject {
    CacheProject()
    {
        std::filesystem::create_directories(directory);
        // The asset manager and project must be active before the cache directory is requested,
        // since GetCacheDirectory takes no arguments.
        Project::SetActiveAssetManager(assets);
        Ref<Project> project = Ref<Project>::Create();
        project->Config.ProjectDirectory = directory;
        Project::SetActiveProject(project);
        ConvexDecompositionResult result;
        for (int h = 0; h < 16; ++h) {
            ConvexHullData hull;
            for (int v = 0; v < 64; ++v)
                hull.Vertices.push_back({float(h), float(v), float(v * v)});
            // A closed triangle mesh with 64 vertices has 2 * 64 - 4 = 124 triangles. The modulo
            // keeps the indices within the vertex array.
            for (uint32_t i = 0; i < 124 * 3; ++i)
                hull.Indices.push_back(i % 64);
            result.Hulls.push_back(std::move(hull));
        }
        mesh = AssetManager::AddMemoryOnlyAsset(Ref<Asset>::Create());
        path = ConvexDecompositionCache::GetCacheDirectory() / ConvexDecompositionCache::FileName(mesh, 1);
        ConvexDecompositionCache::WriteFile(path, 1, settings, result);
    }
    ~CacheProject()
    {
        // The project and manager are deactivated before the manager shuts down, and the directory
        // goes last.
        Project::SetActiveProject(nullptr);
        Project::SetActiveAssetManager(nullptr);
        assets->Shutdown();
        std::filesystem::remove_all(directory);
    }

    // The process id keeps two runs at the same time from sharing a directory, which the
    // destructor deletes whole.
    std::filesystem::path directory = std::filesystem::temp_directory_path() / ("TovinConvexCacheBench-" + std::to_string(getpid()));
    Ref<RuntimeAssetManager> assets = Ref<RuntimeAssetManager>::Create();
    ConvexDecompositionSettings settings;
    AssetHandle mesh = 0;
    std::filesystem::path path;
};

// The same bytes read raw into vectors: the header skipped, each hull's counts and arrays copied.
void ConvexCacheHit_Baseline(benchmark::State& state)
{
    CacheProject project;
    for (auto _ : state) {
        std::ifstream in(project.path, std::ios::binary | std::ios::ate);
        // The stream was opened at its end, so tellg gives the file size; the seek then goes back
        // to the start.
        std::vector<char> bytes(size_t(in.tellg()));
        in.seekg(0);
        in.read(bytes.data(), std::streamsize(bytes.size()));
        std::vector<ConvexHullData> hulls(16);
        // The first hull's offset. Each hull takes 4 + 64 * 12 + 4 + 372 * 4 = 2264 bytes, so the
        // second starts at 2329. This offset and the count of 16 must follow the file format and
        // the fixture.
        size_t at = 65;
        for (ConvexHullData& hull : hulls) {
            uint32_t count = 0;
            std::memcpy(&count, bytes.data() + at, 4);
            hull.Vertices.resize(count);
            std::memcpy(hull.Vertices.data(), bytes.data() + at + 4, size_t(count) * 12);
            at += 4 + size_t(count) * 12;
            std::memcpy(&count, bytes.data() + at, 4);
            hull.Indices.resize(count);
            std::memcpy(hull.Indices.data(), bytes.data() + at + 4, size_t(count) * 4);
            at += 4 + size_t(count) * 4;
        }
        benchmark::DoNotOptimize(hulls.data());
    }
}
BENCHMARK(ConvexCacheHit_Baseline)->Name("ConvexCacheHit/Baseline")->Unit(benchmark::kMicrosecond);

void ConvexCacheHit_ReadFile(benchmark::State& state)
{
    CacheProject project;
    for (auto _ : state) {
        // Created anew in each iteration so that every read fills an empty result, as the baseline
        // does with its vectors.
        ConvexDecompositionResult result;
        benchmark::DoNotOptimize(ConvexDecompositionCache::ReadFile(project.path, project.settings, result));
    }
    state.SetLabel("limit=1.3");
}
BENCHMARK(ConvexCacheHit_ReadFile)->Name("ConvexCacheHit/ReadFile")->Unit(benchmark::kMicrosecond);

void ConvexCacheHit_TryLoadCached(benchmark::State& state)
{
    CacheProject project;
    for (auto _ : state)
        benchmark::DoNotOptimize(ConvexDecompositionCache::TryLoadCached(project.mesh, project.settings));
    state.SetLabel("limit=2");
}
BENCHMARK(ConvexCacheHit_TryLoadCached)->Name("ConvexCacheHit/TryLoadCached")->Unit(benchmark::kMicrosecond);

} // namespace
