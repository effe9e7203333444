/*
 * Exercises the on-disk cache of convex decompositions: keys and file names, the file format,
 * lookup by mesh handle, and what Decompose does when a file is damaged, can't be stored or the
 * work is cancelled. The fixture makes a temporary directory the active project, so the cache
 * works below it, and replaces the decomposition backend with a stub. The stub counts its calls,
 * which lets a test tell a cache hit from a new decomposition. Project, asset manager and backend
 * are global settings, so TearDown clears all three.
 */
#include <cstring>
#include <fstream>

#include <unistd.h>

#include <gtest/gtest.h>

#include "Physics/DecompositionFixtures.h"
#include "Support/ByteBuilder.h"
#include "Support/LogCapture.h"
#include "Support/StubAssetManager.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/ConvexDecompositionSettings.h"
#include "Tovin/Physics/Mujoco/Decomposition/ConvexDecomposition.h"
#include "Tovin/Physics/Mujoco/Decomposition/ConvexDecompositionCache.h"
#include "Tovin/Project/Project.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Accepts each handle except 0, so tests can use numbers such as 7 or 12 without having real
// assets.
class ValidHandles : public StubAssetManager<> {
public:
    bool IsAssetHandleValid(AssetHandle handle) override { return handle != 0; }
};

class ConvexDecompositionCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        Ref<Project> project = Ref<Project>::Create();
        project->Config.ProjectDirectory = m_Dir.Path();
        project->Config.AssetDirectory = "Assets";
        Project::SetActiveProject(project);
        Project::SetActiveAssetManager(Ref<ValidHandles>::Create());
        // A backend that counts its calls and returns one tetrahedron.
        ConvexDecomposition::SetBackendForTesting([this](const DecompositionMesh&, const ConvexDecompositionSettings&,
                                                         ConvexDecompositionProgress*, const std::atomic<bool>*, int32_t,
                                                         int32_t) {
            // Mesh and settings are ignored. The result is m_Hulls as it stands at the time of the
            // call, two hulls unless a test changes it.
            ++m_Calls;
            return m_Hulls;
        });
    }
    void TearDown() override
    {
        // The stub holds a pointer to this fixture and must be gone before the fixture is
        // destroyed.
        ConvexDecomposition::SetBackendForTesting(nullptr);
        Project::SetActiveAssetManager(nullptr);
        Project::SetActiveProject(nullptr);
    }
    // Has to match the place the cache derives from the project directory, because tests put files
    // there and read them back.
    std::filesystem::path Directory() const { return m_Dir.Path() / "Cache" / "Mujoco" / "Convex"; }

    // The hulls differ in size, 4 vertices with 12 indices and 3 vertices with 3, so a reader that
    // mixes up the counts won't give equal hulls.
    static ConvexDecompositionResult TwoHulls()
    {
        ConvexDecompositionResult result;
        result.Hulls.push_back({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}});
        result.Hulls.push_back({{{2, 0, 0}, {3, 0, 0}, {2, 1, 0}}, {0, 1, 2}});
        return result;
    }

    TempDirectory m_Dir;
    int m_Calls = 0;
    std::vector<ConvexHullData> m_Hulls = TwoHulls().Hulls;
};

DecompositionMesh Triangle()
{
    DecompositionMesh mesh;
    mesh.Vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.Triangles = {{0, 1, 2}};
    return mesh;
}

} // namespace

TEST_F(ConvexDecompositionCacheTest, KeysMixTheSettingsOfTheChosenBackendAndTheMesh)
{
    ConvexDecompositionSettings vhacd;
    ConvexDecompositionSettings coacd;
    coacd.Backend = 0;
    // These fixed values pin the hash. A change to the hashing or to a default setting alters the
    // keys, and with them the file names.
    EXPECT_EQ(vhacd.Hash(), 0x59f5091514913dbeull);
    EXPECT_EQ(coacd.Hash(), 0x628291e7d3a840ceull);
    const uint64_t key = ConvexDecompositionCache::ComputeKey(Triangle(), vhacd);
    EXPECT_EQ(key, 0xeb110c6dd32fc227ull);
    // The name is the handle in decimal, a dash and the key as 16 hex digits.
    EXPECT_EQ(ConvexDecompositionCache::FileName(12345, key), "12345-eb110c6dd32fc227.mjcch");

    // Threshold counts only for the backend numbered 0: it leaves the default backend's key alone
    // but changes the other one.
    ConvexDecompositionSettings vhacdThreshold = vhacd, coacdThreshold = coacd;
    vhacdThreshold.Threshold = coacdThreshold.Threshold = 0.1f;
    EXPECT_EQ(ConvexDecompositionCache::ComputeKey(Triangle(), vhacdThreshold), key);
    EXPECT_NE(ConvexDecompositionCache::ComputeKey(Triangle(), coacdThreshold),
              ConvexDecompositionCache::ComputeKey(Triangle(), coacd));
    ConvexDecompositionSettings region = vhacd;
    region.DetailRegions.push_back({{0, 0, 0}, {1, 1, 1}, {0, 0, 0}, 2});
    EXPECT_NE(region.Hash(), vhacd.Hash());
}

TEST_F(ConvexDecompositionCacheTest, FilesReadBackAndMatchWithinTolerance)
{
    ConvexDecompositionSettings settings;
    settings.DetailRegions.push_back({{1, 2, 3}, {0.5f, 0.5f, 0.5f}, {0, 0.1f, 0}, 4});
    ConvexDecompositionResult written = TwoHulls();
    written.Hulls.push_back({}); // an empty hull stays one
    const std::filesystem::path path = Directory() / "file.mjcch";
    ConvexDecompositionCache::WriteFile(path, 0x1234, settings, written);
    const std::string bytes = ReadTextFile(path);
    ASSERT_GE(bytes.size(), 65u);
    EXPECT_EQ(bytes.substr(0, 4), "TCJM");
    EXPECT_EQ(bytes[4], 10);
    // The count is at byte 57 and the one region's data follows it, so later offsets depend on how
    // many regions there are.
    EXPECT_EQ(bytes[57], 1) << "the region count";
    // No temporary file, named after the target and the process id, may be left behind.
    EXPECT_FALSE(std::filesystem::exists(path.string() + "." + std::to_string(::getpid()) + ".partial"));

    ConvexDecompositionResult read;
    ASSERT_TRUE(ConvexDecompositionCache::ReadFile(path, settings, read));
    EXPECT_TRUE(read.FromCache);
    EXPECT_EQ(read.Key, 0x1234u);
    EXPECT_EQ(read.Hulls, written.Hulls);

    // The match has a tolerance: a padding off by 0.00005 still fits, one off by 0.0002 does not.
    ConvexDecompositionSettings near = settings, far = settings, threshold = settings;
    near.Padding += 0.00005f;
    far.Padding += 0.0002f;
    threshold.Threshold = 0.5f; // not the volumetric backend's
    EXPECT_TRUE(ConvexDecompositionCache::ReadFile(path, near, read));
    EXPECT_TRUE(ConvexDecompositionCache::ReadFile(path, threshold, read));
    EXPECT_FALSE(ConvexDecompositionCache::ReadFile(path, far, read));
    // Regions are part of the match too: a multiplier of 3 in place of 4 is enough to reject the
    // file.
    ConvexDecompositionSettings otherRegion = settings;
    otherRegion.DetailRegions[0].ResolutionMultiplier = 3;
    EXPECT_FALSE(ConvexDecompositionCache::ReadFile(path, otherRegion, read));
}

TEST_F(ConvexDecompositionCacheTest, LookupTakesTheNewestMatchingFileOfTheMesh)
{
    ConvexDecompositionSettings settings;
    ConvexDecompositionResult one = TwoHulls(), two = TwoHulls();
    // Cutting this result to one hull makes the two files for handle 12 differ in content as well
    // as in key.
    one.Hulls.resize(1);
    ConvexDecompositionCache::WriteFile(Directory() / "12-0000000000000001.mjcch", 1, settings, one);
    ConvexDecompositionCache::WriteFile(Directory() / "12-0000000000000002.mjcch", 2, settings, two);
    ConvexDecompositionCache::WriteFile(Directory() / "123-0000000000000003.mjcch", 3, settings, two);
    // Times are set by hand, as files written this quickly might share one. The file written
    // first, with the lower key, becomes the newer of the pair, so neither writing order nor name
    // order gives the right answer.
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(Directory() / "12-0000000000000001.mjcch", now + std::chrono::seconds(1));
    std::filesystem::last_write_time(Directory() / "12-0000000000000002.mjcch", now);
    // The newest file of all belongs to handle 123, whose name also starts with 12. A lookup that
    // compared the prefix without the dash would pick it.
    std::filesystem::last_write_time(Directory() / "123-0000000000000003.mjcch", now + std::chrono::seconds(5));

    ConvexDecompositionResult found = ConvexDecompositionCache::TryLoadCached(12, settings);
    EXPECT_TRUE(found.FromCache);
    EXPECT_EQ(found.Key, 1u) << "the later of the two, never 123-...";
    EXPECT_EQ(ConvexDecompositionCache::TryLoadCached(123, settings).Key, 3u);
    // Handle 0 and a switched-off cache both give an empty result, not an error.
    EXPECT_TRUE(ConvexDecompositionCache::TryLoadCached(0, settings).Hulls.empty());
    ConvexDecompositionSettings off = settings;
    off.UseCache = false;
    EXPECT_TRUE(ConvexDecompositionCache::TryLoadCached(12, off).Hulls.empty());
}

TEST_F(ConvexDecompositionCacheTest, DamagedFilesAreDecomposedAgainAndRewritten)
{
    const ConvexDecompositionSettings settings;
    const DecompositionMesh mesh = LPrism();
    const uint64_t key = ConvexDecompositionCache::ComputeKey(mesh, settings);
    const std::filesystem::path path = Directory() / ConvexDecompositionCache::FileName(7, key);

    ConvexDecompositionResult first = ConvexDecompositionCache::Decompose(mesh, 7, settings);
    EXPECT_FALSE(first.FromCache);
    EXPECT_EQ(first.Key, key);
    EXPECT_EQ(m_Calls, 1);
    const std::string good = ReadTextFile(path);
    ConvexDecompositionResult second = ConvexDecompositionCache::Decompose(mesh, 7, settings);
    EXPECT_TRUE(second.FromCache);
    EXPECT_EQ(m_Calls, 1) << "read from the file";

    // With no regions the hull count lies at byte 61, right after the region count at 57, and the
    // first hull's vertex count at 65. The cut at byte 70 leaves both counts whole but ends within
    // the first vertex.
    std::string hullCount = good, vertexCount = good;
    // The largest count 32 bits can hold, far more than the file has bytes for. Reading has to
    // refuse it, not reserve storage for it.
    const uint32_t huge = 0xFFFFFFFFu;
    std::memcpy(hullCount.data() + 61, &huge, 4);
    std::memcpy(vertexCount.data() + 65, &huge, 4);
    const struct {
        const char* Name;
        std::string Bytes;
        bool Warned;
    } cases[] = {
        {"hull count", hullCount, true},
        {"vertex count", vertexCount, true},
        {"cut at byte 70", good.substr(0, 70), true},
        {"magic", "XXXX" + good.substr(4), false},
    };
    // A wrong magic is a plain miss without a warning, while the other cases have to be reported
    // as damage. Each pass ends with the good file back in place.
    for (const auto& c : cases) {
        { std::ofstream(path, std::ios::binary) << c.Bytes; }
        LogCapture log;
        const int calls = m_Calls;
        ConvexDecompositionResult again = ConvexDecompositionCache::Decompose(mesh, 7, settings);
        EXPECT_FALSE(again.FromCache) << c.Name;
        EXPECT_EQ(m_Calls, calls + 1) << c.Name;
        EXPECT_EQ(log.Contains("Convex cache file '" + path.string() + "' is damaged ("), c.Warned) << c.Name << log.Text();
        // Equal bytes also show that writing the same result twice gives the same file.
        EXPECT_EQ(ReadTextFile(path), good) << c.Name << ": rewritten";
    }
}

TEST_F(ConvexDecompositionCacheTest, AnUnusableDirectoryStillDecomposes)
{
    // Only the parent is created. A plain file then takes the cache directory's own name, so the
    // directory can't be made.
    std::filesystem::create_directories(m_Dir.Path() / "Cache" / "Mujoco");
    { std::ofstream(Directory()) << "a file"; }
    LogCapture log;
    ConvexDecompositionResult result = ConvexDecompositionCache::Decompose(LPrism(), 7, {});
    EXPECT_EQ(result.Hulls.size(), 2u);
    // A second use of the same bad path, needed for the check below that the warning isn't
    // repeated.
    EXPECT_TRUE(ConvexDecompositionCache::TryLoadCached(7, {}).Hulls.empty());
    const std::string warning = "Convex cache directory '" + Directory().string() + "' is not usable: ";
    EXPECT_TRUE(log.Contains(warning)) << log.Text();
    // The first and the last occurrence are at the same position, so the text appears once.
    EXPECT_EQ(log.Text().find(warning), log.Text().rfind(warning)) << "once per path";
}

TEST_F(ConvexDecompositionCacheTest, CancelledBakesWriteNothing)
{
    std::atomic<bool> cancel = true;
    ConvexDecompositionProgress progress;
    // The flag is already set here, so the result has to be empty from the start.
    EXPECT_TRUE(ConvexDecompositionCache::Decompose(LPrism(), 7, {}, &progress, &cancel).Hulls.empty());
    // Cancelled while the backend runs.
    ConvexDecomposition::SetBackendForTesting([&](const DecompositionMesh&, const ConvexDecompositionSettings&,
                                                  ConvexDecompositionProgress*, const std::atomic<bool>*, int32_t, int32_t) {
        // The stub still returns hulls after setting the flag, so Decompose has to look at the
        // flag again once the backend is done and drop them.
        cancel = true;
        return m_Hulls;
    });
    // Cleared so that this call gets as far as the backend.
    cancel = false;
    EXPECT_TRUE(ConvexDecompositionCache::Decompose(LPrism(), 7, {}, &progress, &cancel).Hulls.empty());
    // A cancelled run must not report itself as complete.
    EXPECT_NE(progress.Overall.load(), 1.0f);
    // The directory may have been created, but it must not contain anything, not even a partial
    // file.
    EXPECT_FALSE(std::filesystem::exists(Directory()) && !std::filesystem::is_empty(Directory()));
}
