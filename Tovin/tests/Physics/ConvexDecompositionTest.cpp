/*
 * Checks how a mesh is divided into backend passes and what each pass is given, then runs the real
 * VHACD and CoACD layers on small meshes. The pass tests go through ConvexDecomposition::Run with
 * a recording backend installed; the others call RunVHACD or RunCoACD directly and judge the hulls
 * by convexity and sampled volume, or read back the input last handed to the kit. Backend
 * override, last kit input and failure counter are static state shared between tests, so each is
 * set or read close to the run it belongs to.
 */
#include <gtest/gtest.h>

#include "Physics/DecompositionFixtures.h"
#include "Tovin/Asset/ConvexDecompositionSettings.h"
#include "Tovin/Physics/Mujoco/Decomposition/ConvexDecomposition.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

struct Call {
    size_t Triangles;
    int32_t Pass;
    int32_t PassCount;
    uint32_t VoxelResolution;
    float Threshold;
};

// Records each backend call; every call returns `hulls` copies of a tetrahedron.
class CountingBackend {
public:
    // The installed callback captures this, so the object must stay at its address and outlive
    // every Run made while it is installed.
    explicit CountingBackend(size_t hulls = 1)
    {
        ConvexDecomposition::SetBackendForTesting([this, hulls](const DecompositionMesh& mesh,
                                                                const ConvexDecompositionSettings& settings,
                                                                ConvexDecompositionProgress*, const std::atomic<bool>*,
                                                                int32_t pass, int32_t passCount) {
            // The settings are recorded as the pass receives them, after any change made for a
            // region, which lets tests compare resolution and threshold per call.
            Calls.push_back({mesh.Triangles.size(), pass, passCount, settings.VoxelResolution, settings.Threshold});
            return std::vector<ConvexHullData>(hulls, {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}});
        });
    }
    // Puts the override back to null, so later tests in the same process do not call into a
    // destroyed object.
    ~CountingBackend() { ConvexDecomposition::SetBackendForTesting(nullptr); }
    std::vector<Call> Calls;
};

// One triangle around each centre.
DecompositionMesh Triangles(const std::vector<glm::vec3>& centres)
{
    DecompositionMesh mesh;
    for (const glm::vec3& c : centres) {
        // The base index has to be read before the insert; afterwards it would point past the new
        // triangle's own vertices.
        const uint32_t base = uint32_t(mesh.Vertices.size());
        // Symmetric in x, so the triangle's middle in x is exactly the given centre. The region
        // test relies on this for a triangle lying on a box face.
        mesh.Vertices.insert(mesh.Vertices.end(), {c + glm::vec3(-0.01f, 0, 0), c + glm::vec3(0.01f, 0, 0), c + glm::vec3(0, 0.01f, 0)});
        mesh.Triangles.push_back({base, base + 1, base + 2});
    }
    return mesh;
}

// Expects the hulls of LPrism, whose solid volume is 3. A single hull around the whole L would
// hold 3.5, so at least two are needed to come within the tolerances used here.
void ExpectSolidDecomposition(const std::vector<ConvexHullData>& hulls, double tolerance)
{
    ASSERT_GE(hulls.size(), 2u);
    for (const ConvexHullData& hull : hulls)
        EXPECT_TRUE(IsConvex(hull));
    // The sampling box reaches 0.1 beyond the prism on each side, so hulls that bulge outwards
    // raise the result instead of being cut off.
    EXPECT_NEAR(UnionVolume(hulls, {-0.1f, -0.1f, -0.1f}, {2.1f, 1.1f, 2.1f}, 200000), 3.0, 3.0 * tolerance);
}

} // namespace

TEST(ConvexDecompositionTest, SubdivisionAndRegionsSplitTheMesh)
{
    CountingBackend backend;
    ConvexDecompositionSettings settings;
    const DecompositionMesh l = LPrism();
    ConvexDecomposition::Run(l, settings, nullptr, nullptr);
    ASSERT_EQ(backend.Calls.size(), 1u);
    EXPECT_EQ(backend.Calls[0].Pass, 0);
    EXPECT_EQ(backend.Calls[0].PassCount, 1);
    // Three cells have 18 faces, less 4 where they touch, leaving 14; each is 3 x 3 quads of two
    // triangles, so 14 * 18 = 252.
    EXPECT_EQ(backend.Calls[0].Triangles, 252u);

    // 9 counts as 8: 512 cells, of which the triangles of a dense grid fill every one.
    std::vector<glm::vec3> grid;
    for (int z = 0; z < 8; ++z)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                grid.push_back(glm::vec3(x, y, z) + 0.5f);
    backend.Calls.clear();
    settings.AutoSubdivisions = 9;
    // Here 0 sets no limit: one hull per call gives 512 hulls, and all must come back.
    settings.MaxHulls = 0;
    EXPECT_EQ(ConvexDecomposition::Run(Triangles(grid), settings, nullptr, nullptr).size(), 512u);
    ASSERT_EQ(backend.Calls.size(), 512u);
    EXPECT_EQ(backend.Calls[511].Pass, 511);
    EXPECT_EQ(backend.Calls[511].PassCount, 512);

    backend.Calls.clear();
    // Zero subdivisions still means one pass over the whole mesh, not none.
    settings.AutoSubdivisions = 0;
    ConvexDecomposition::Run(l, settings, nullptr, nullptr);
    EXPECT_EQ(backend.Calls.size(), 1u);
}

TEST(ConvexDecompositionTest, DetailRegionsTakeTheirTriangles)
{
    CountingBackend backend(2);
    ConvexDecompositionSettings settings;
    // Triangles at x = 0 (base), 1 (on the face of region A), 2.4 (in A and B, nearer B), 5 (only in a
    // region of zero half extent).
    const DecompositionMesh mesh = Triangles({{0, 0, 0}, {1, 0, 0}, {2.4f, 0, 0}, {5, 0, 0}});
    const glm::vec3 zero(0.0f);
    // Each region is centre, half extent, rotation and resolution multiplier. The triangle at 2.4
    // lies 0.4 from A's centre and 0.1 from B's, so B gets it.
    settings.DetailRegions = {
        {{2, 0, 0}, {1.0f, 0.5f, 0.5f}, zero, 4},   // A: 1 .. 3, its face at x = 1
        {{2.5f, 0, 0}, {0.5f, 0.5f, 0.5f}, zero, 0}, // B
        {{5, 0, 0}, {0.0f, 1, 1}, zero, 2},          // never receives triangles
    };
    const std::vector<ConvexHullData> hulls = ConvexDecomposition::Run(mesh, settings, nullptr, nullptr);
    ASSERT_EQ(backend.Calls.size(), 3u);
    EXPECT_EQ(backend.Calls[0].Triangles, 2u) << "the base: x = 0 and the zero-extent region's";
    // The count is the base plus all three regions, although the empty region causes no call.
    // Progress therefore runs over 4 passes while only 3 reach the backend.
    EXPECT_EQ(backend.Calls[0].PassCount, 4);
    EXPECT_EQ(backend.Calls[1].Triangles, 1u) << "the triangle on A's face";
    EXPECT_EQ(backend.Calls[1].Pass, 1);
    // Four times the 400000 that region B gets with a multiplier of 1.
    EXPECT_EQ(backend.Calls[1].VoxelResolution, 1600000u);
    EXPECT_EQ(backend.Calls[2].Triangles, 1u) << "the nearer centre";
    EXPECT_EQ(backend.Calls[2].VoxelResolution, 400000u) << "multiplier 0 counts as 1";
    EXPECT_EQ(hulls.size(), 6u);

    settings.Backend = 0;
    // The base gives 2 hulls and region A 2 more, which passes the cap of 3: the result is cut to
    // 3 and B is never run.
    settings.MaxHulls = 3;
    backend.Calls.clear();
    EXPECT_EQ(ConvexDecomposition::Run(mesh, settings, nullptr, nullptr).size(), 3u);
    ASSERT_EQ(backend.Calls.size(), 2u) << "regions stop once the cap is reached";
    EXPECT_FLOAT_EQ(backend.Calls[1].Threshold, 0.0125f);
}

TEST(ConvexDecompositionTest, HelpersCompactBoundAndPad)
{
    DecompositionMesh mesh;
    mesh.Vertices = {{9, 9, 9}, {0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
    // Vertex 0 is unused and index 7 is out of range, so one vertex and the second triangle go.
    // The rest are renumbered by first use: 3, 1, 2 become 0, 1, 2.
    mesh.Triangles = {{3, 1, 2}, {1, 2, 7}};
    const DecompositionMesh compact = ConvexDecomposition::CompactMesh(mesh);
    EXPECT_EQ(compact.Vertices, (std::vector<glm::vec3>{{0, 2, 0}, {0, 0, 0}, {1, 0, 0}}));
    ASSERT_EQ(compact.Triangles.size(), 1u);
    EXPECT_EQ(compact.Triangles[0], (std::array<uint32_t, 3>{0, 1, 2}));
    EXPECT_EQ(ConvexDecomposition::ComputeBounds(compact).Volume, 0.0);
    // The volume is that of the bounding box, 2 x 1 x 2, not the 3 of the solid.
    EXPECT_EQ(ConvexDecomposition::ComputeBounds(LPrism()).Volume, 4.0);

    // Two points and no triangles: padding has to work from the vertices alone, moving each end
    // 0.01 away from the middle at x = 1.
    ConvexHullData hull{{{0, 0, 0}, {2, 0, 0}}, {}};
    ConvexHullData same = hull;
    ConvexDecomposition::PadHull(same, 0.0f);
    EXPECT_EQ(same, hull);
    ConvexDecomposition::PadHull(hull, 0.01f);
    EXPECT_FLOAT_EQ(hull.Vertices[0].x, -0.01f);
    EXPECT_FLOAT_EQ(hull.Vertices[1].x, 2.01f);
}

TEST(ConvexDecompositionTest, TheVolumetricLayerFillsVolume)
{
    ConvexDecompositionSettings settings;
    // Padding would enlarge the hulls and so add to the sampled volume.
    settings.Padding = 0.0f;
    const std::vector<ConvexHullData> cube = ConvexDecomposition::RunVHACD(UnitCube(), settings, nullptr, nullptr, 0, 1);
    ASSERT_EQ(cube.size(), 1u);
    EXPECT_NEAR(UnionVolume(cube, {-0.1f, -0.1f, -0.1f}, {1.1f, 1.1f, 1.1f}, 100000), 1.0, 0.02);
    ExpectSolidDecomposition(ConvexDecomposition::RunVHACD(LPrism(), settings, nullptr, nullptr, 0, 1), 0.08);
}

TEST(ConvexDecompositionTest, TheThresholdBackendDecomposesTheLPrism)
{
    ConvexDecompositionSettings settings;
    settings.Backend = 0;
    settings.Padding = 0.0f;
    ExpectSolidDecomposition(ConvexDecomposition::RunCoACD(LPrism(), settings, nullptr, nullptr, 0, 1), 0.05);
}

TEST(ConvexDecompositionTest, KitsGetTheirOptions)
{
    ConvexDecompositionSettings settings;
    const struct {
        int32_t MaxHulls;
        uint32_t Expected;
    } caps[] = {{0, 64}, {-1, 64}, {5000, 2048}, {10, 10}};
    for (const auto& c : caps) {
        settings.MaxHulls = c.MaxHulls;
        ConvexDecomposition::RunVHACD(UnitCube(), settings, nullptr, nullptr, 0, 1);
        EXPECT_EQ(ConvexDecomposition::LastKitInput().MaxConvexHulls, c.Expected) << c.MaxHulls;
    }

    // A flat quad: no shrink wrap, odd vertices raised by the offset in y, even ones lowered.
    settings.MaxHulls = -1;
    const std::vector<ConvexHullData> flat = ConvexDecomposition::RunVHACD(FlatQuad(), settings, nullptr, nullptr, 0, 1);
    EXPECT_GE(flat.size(), 1u);
    const ConvexDecomposition::KitInput& input = ConvexDecomposition::LastKitInput();
    EXPECT_FALSE(input.ShrinkWrap);
    ASSERT_EQ(input.Points.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(input.Points[i].y, i % 2 ? 1e-4f : -1e-4f, 2e-6f) << i;

    // Vertices nearer than half the weld step become one; the triangle then using it twice is dropped.
    DecompositionMesh welded = UnitCube();
    // The cube has 8 vertices and 12 triangles; this adds a ninth and a thirteenth, and both must
    // be gone from the kit input.
    welded.Vertices.push_back(welded.Vertices[0] + glm::vec3(3e-8f, 0, 0));
    welded.Triangles.push_back({0, uint32_t(welded.Vertices.size() - 1), 1});
    settings.Backend = 0;
    // Raised to 4, the fewest vertices a solid hull can have.
    settings.MaxVerticesPerHull = 2;
    ConvexDecomposition::RunCoACD(welded, settings, nullptr, nullptr, 0, 1);
    EXPECT_EQ(ConvexDecomposition::LastKitInput().Points.size(), 8u);
    EXPECT_EQ(ConvexDecomposition::LastKitInput().Triangles, 12u);
    EXPECT_EQ(ConvexDecomposition::LastKitInput().MaxVerticesPerHull, 4);
}

TEST(ConvexDecompositionTest, AFailedThresholdRunFallsBackToTheVolumetricLayer)
{
    ConvexDecompositionSettings settings;
    settings.Backend = 0;
    // The counter runs on for the whole process, so only the difference across this one run can be
    // checked.
    const int32_t before = ConvexDecompositionQueue::GetStatus().CoACDFailures;
    EXPECT_GE(ConvexDecomposition::RunCoACD(FlatQuad(), settings, nullptr, nullptr, 0, 1).size(), 1u);
    const ConvexDecompositionStatus status = ConvexDecompositionQueue::GetStatus();
    EXPECT_EQ(status.CoACDFailures, before + 1);
    EXPECT_EQ(status.Busy, 0);
}

TEST(ConvexDecompositionTest, ProgressShowsStagesAndCancelStops)
{
    ConvexDecompositionSettings settings;
    ConvexDecompositionProgress progress;
    std::atomic<bool> cancel = false;
    // Pass 1 of 2 is the last one, counted from 0, so overall progress must end at 1.
    EXPECT_EQ(ConvexDecomposition::RunVHACD(LPrism(), settings, &progress, &cancel, 1, 2).size(), 2u);
    EXPECT_EQ(progress.GetStageText(), "Merging Convex Hulls");
    EXPECT_FLOAT_EQ(progress.Overall.load(), 1.0f);
    EXPECT_EQ(progress.PassCount.load(), 2);

    // The flag is set before the runs start. For CoACD the empty result also shows that a
    // cancelled run does not return hulls from the fallback.
    cancel = true;
    EXPECT_TRUE(ConvexDecomposition::RunVHACD(LPrism(), settings, &progress, &cancel, 0, 1).empty());
    EXPECT_TRUE(ConvexDecomposition::RunCoACD(LPrism(), settings, &progress, &cancel, 0, 1).empty());
}
