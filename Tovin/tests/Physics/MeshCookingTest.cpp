/*
 * Cooks mesh colliders into their simple (convex) and complex (triangle) forms and checks the
 * outcome in the returned result pair, the files on disk, the in-memory collider cache and the
 * log. CookMesh reads a kind from its file when that is whole, and otherwise cooks that kind and
 * writes it again. Tests that want to see a file being read clear the in-memory cache first and
 * count the cooks with a CountingCookingFactory. The byte offsets used throughout follow one
 * layout: a 16 byte header, then per submesh a 64 byte transform, an 8 byte size and the payload.
 */
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "Physics/MeshColliderTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Core/FileSystem.h"
#include "Tovin/Physics/Bullet/BulletCookedShapes.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

using Results = std::pair<CookingResult, CookingResult>;
// The first result is the simple kind, the second the complex one.
constexpr Results BothCooked = {CookingResult::Success, CookingResult::Success};

// A file that cannot be opened gives an empty vector, so callers check the size before they index
// into it.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the content but creates no directories; the parent must already exist.
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The width of T decides how many bytes are overwritten, so callers name it explicitly. The range
// at .. at + sizeof(T) must lie inside the vector.
template <typename T>
void Poke(std::vector<uint8_t>& bytes, size_t at, T value)
{
    // Copied bytewise because the offset need not be aligned for T.
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

class MeshCookingTest : public MeshColliderTest {
protected:
    // Three boxes, the middle part only two vertices.
    Ref<MeshColliderAsset> ThreePartCollider(AssetHandle handle)
    {
        // The middle part has vertices but no triangles, so there is no shape to cook for it. It
        // still takes up an entry, which keeps entry numbers equal to submesh numbers.
        return MakeCollider(handle, MakeMesh({{}, {TestSubmesh::TwoVertices}, {TestSubmesh::Box, {3.0f, 0.0f, 0.0f}}}));
    }
};

} // namespace

TEST_F(MeshCookingTest, BothKindsAreWrittenEntryByEntryAndReadBackOnTheNextCook)
{
    Ref<MeshColliderAsset> collider = ThreePartCollider(1234);
    ASSERT_EQ(Factory().CookMesh(collider), BothCooked);
    EXPECT_TRUE(PhysicsSystem::GetMeshCache().Exists(collider));

    for (const auto& [kind, type] : {std::pair{"Simple", 1}, std::pair{"Complex", 0}}) {
        const std::vector<uint8_t> bytes = ReadFile(CacheFile(1234, kind));
        ASSERT_GT(bytes.size(), 16u) << kind;
        // Eight bytes are compared, so the terminating zero belongs to the signature.
        EXPECT_EQ(std::memcmp(bytes.data(), "TovinMC\0", 8), 0);
        EXPECT_EQ(bytes[8], type) << kind;
        EXPECT_EQ(bytes[9] | bytes[10] | bytes[11], 0);
        uint32_t count = 0;
        std::memcpy(&count, bytes.data() + 12, 4);
        EXPECT_EQ(count, 3u);
        // The second entry: 64 zero bytes of transform and a zero size, right after the first entry.
        uint64_t firstSize = 0;
        // The size follows the first entry's transform, at byte 80.
        std::memcpy(&firstSize, bytes.data() + 16 + 64, 8);
        const size_t second = 16 + 72 + firstSize;
        // Must hold before the scan below, which reads 72 bytes from the second entry on.
        ASSERT_LE(second + 72, bytes.size());
        EXPECT_TRUE(std::all_of(bytes.begin() + long(second), bytes.begin() + long(second + 72), [](uint8_t b) { return b == 0; }))
            << kind;
    }

    // Again: both read, nothing cooked. Without the complex file only that half is cooked and written.
    PhysicsSystem::GetMeshCache().Clear();
    Ref<CountingCookingFactory> counting = Ref<CountingCookingFactory>::Create();
    EXPECT_EQ(counting->CookMesh(collider), BothCooked);
    EXPECT_EQ(counting->ConvexCooks + counting->TriangleCooks, 0);
    EXPECT_EQ(PhysicsSystem::GetMeshCache().GetColliderData(collider).SimpleColliderData.Submeshes.size(), 3u);
    // The in-memory cache is left filled here, and the missing file alone is enough to have the
    // complex kind cooked again.
    std::filesystem::remove(CacheFile(1234, "Complex"));
    EXPECT_EQ(counting->CookMesh(collider), BothCooked);
    EXPECT_EQ(counting->ConvexCooks, 0);
    EXPECT_EQ(counting->TriangleCooks, 1);
    EXPECT_TRUE(std::filesystem::exists(CacheFile(1234, "Complex")));
}

TEST_F(MeshCookingTest, HullsComeFromTheSubmeshVerticesAndTheScaleGoesIntoTheTransform)
{
    // The 100 unused vertices in front make BaseVertex 100. A hull built from the start of the
    // vertex buffer would take in points that are not the box's.
    Ref<MeshColliderAsset> collider = MakeCollider(77, MakeMesh({{TestSubmesh::Box, {10.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}}}, 100));
    collider->ColliderScale = {2.0f, 1.0f, 1.0f};
    ASSERT_EQ(Factory().CookMesh(collider), BothCooked);
    const CachedColliderData& data = PhysicsSystem::GetMeshCache().GetColliderData(collider);
    const SubmeshColliderData& entry = data.SimpleColliderData.Submeshes.at(0);
    // Columns of the matrix: the x axis carries the scale of 2, while the cooked points below stay
    // unscaled.
    EXPECT_EQ(entry.Transform[0], glm::vec4(2.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(entry.Transform[1], glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));

    // The hull, grown by its margin, is the box of the vertices from 100 on, unscaled.
    CookedConvex convex;
    CookedPayloadError error;
    ASSERT_TRUE(DecodeCookedConvex(entry.ColliderData, convex, error)) << error.What;
    EXPECT_NEAR(convex.Margin, 0.05f, 1e-4f);
    EXPECT_EQ(convex.Points.size(), 8u);
    for (const glm::vec3& point : convex.Points) {
        // The points are drawn in by the margin: 0.95 from the centre plus 0.05 gives the half
        // size of 1.
        EXPECT_NEAR(std::abs(point.x - 10.0f) + convex.Margin, 1.0f, 1e-3f);
        EXPECT_NEAR(std::abs(point.y) + convex.Margin, 1.0f, 1e-3f);
    }
    CookedTriangles triangles;
    ASSERT_TRUE(DecodeCookedTriangles(data.ComplexColliderData.Submeshes.at(0).ColliderData, triangles, error)) << error.What;
    EXPECT_EQ(triangles.Vertices.size(), 8u);
    // Corner 0 takes the negative side on each axis: 10 - 1, -1, -1.
    EXPECT_EQ(triangles.Vertices[0], glm::vec3(9.0f, -1.0f, -1.0f));
    EXPECT_EQ(triangles.Indices.size(), 36u);
}

TEST_F(MeshCookingTest, UnusableMeshesAndRefusedSubmeshes)
{
    LogCapture log;
    // An asset the manager does not hold.
    Ref<MeshColliderAsset> stray = Ref<MeshColliderAsset>::Create(MakeMesh({{}}));
    // The handle is set on the object only, without AddFile, so a lookup by handle finds nothing.
    stray->Handle = 5;
    EXPECT_EQ(Factory().CookMesh(stray), Results(CookingResult::InvalidMesh, CookingResult::InvalidMesh));
    EXPECT_TRUE(log.Contains("error: [Physics] Tried to cook mesh collider using an invalid mesh!"));
    // The reverse case: the collider is held, but its mesh handle 999 leads nowhere.
    EXPECT_EQ(Factory().CookMesh(MakeCollider(6, 999)), Results(CookingResult::InvalidMesh, CookingResult::InvalidMesh));

    // A mesh without submeshes: nothing cooked, written or cached.
    Ref<MeshColliderAsset> empty = MakeCollider(7, MakeMesh({}));
    EXPECT_EQ(Factory().CookMesh(empty), Results(CookingResult::Failure, CookingResult::Failure));
    EXPECT_FALSE(std::filesystem::exists(CacheFile(7, "Simple")));
    EXPECT_FALSE(PhysicsSystem::GetMeshCache().Exists(empty));

    // A flat part has no hull: the simple kind fails as a whole, the complex one is cooked.
    Ref<MeshColliderAsset> flat = MakeCollider(8, MakeMesh({{}, {TestSubmesh::Flat}}));
    // Part0 is a proper box, yet its hull is not kept: a simple kind with one refused submesh
    // leaves neither file nor entries.
    EXPECT_EQ(Factory().CookMesh(flat), Results(CookingResult::Failure, CookingResult::Success));
    EXPECT_TRUE(log.Contains("error: [Physics] Failed to cook convex mesh Part1. Error: Degenerate hull"));
    EXPECT_FALSE(std::filesystem::exists(CacheFile(8, "Simple")));
    const CachedColliderData& data = PhysicsSystem::GetMeshCache().GetColliderData(flat);
    EXPECT_TRUE(data.SimpleColliderData.Submeshes.empty());
    EXPECT_EQ(data.ComplexColliderData.Submeshes.size(), 2u);

    // A file without entries is whole.
    const std::filesystem::path none = m_Directory.Path() / "none.tmc";
    // A header alone. Bytes 12 to 15 stay zero and are the entry count.
    std::vector<uint8_t> bytes(16, 0);
    std::memcpy(bytes.data(), "TovinMC", 8);
    bytes[8] = 1;
    WriteFile(none, bytes);
    std::optional<MeshColliderData> read = MeshCookingFactory::DeserializeCookedMesh(none);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->Submeshes.empty());
    EXPECT_EQ(read->Type, MeshColliderType::Convex);
}

TEST_F(MeshCookingTest, AnUnwritableCacheKeepsTheCookedColliderInPlay)
{
    Ref<MeshColliderAsset> collider = MakeCollider(90, MakeMesh({{TestSubmesh::Box, {}, {5.0f, 0.5f, 5.0f}}}), 2);
    // A directory under the file's own name stops the simple file from being written, while the
    // complex file beside it is unaffected.
    std::filesystem::create_directories(CacheFile(90, "Simple"));
    LogCapture log;
    EXPECT_EQ(Factory().CookMesh(collider), BothCooked);
    EXPECT_TRUE(log.Contains("error: Failed to write collider to " + CacheFile(90, "Simple").string())) << log.Text();
    std::filesystem::path partial = CacheFile(90, "Simple");
    // Appends to the file name itself; the / operator would name something inside the directory.
    partial += ".partial";
    EXPECT_FALSE(std::filesystem::exists(partial));
    EXPECT_TRUE(std::filesystem::exists(CacheFile(90, "Complex")));
    ASSERT_TRUE(PhysicsSystem::GetMeshCache().Exists(collider));

    MakeMeshEntity("Floor", {0.0f, 0.0f, 0.0f}, 90, 0);
    // The floor's top is at 0.5 and the crate's half height is 0.5, so it comes to rest at y = 1.
    // Without a usable collider it would fall past that.
    Entity crate = MakeBox("Crate", {0.0f, 2.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    Start();
    Tick(120);
    EXPECT_NEAR(PositionOf(crate).y, 1.0f, 0.06f);
}

TEST_F(MeshCookingTest, DamagedFilesAreCookedAgain)
{
    Ref<MeshColliderAsset> collider = MakeCollider(55, MakeMesh({{}}));
    ASSERT_EQ(Factory().CookMesh(collider), BothCooked);
    // Whole copies of both files, used as the starting point of each case and as the expected
    // content after the repair.
    const std::vector<uint8_t> simple = ReadFile(CacheFile(55, "Simple"));
    const std::vector<uint8_t> complex = ReadFile(CacheFile(55, "Complex"));
    // Start of the first entry's payload, byte 88: header 16, transform 64, size 8.
    const size_t payload = 16 + 72;

    // Each case damages one file in one place. What is the part of the warning that names the
    // reason, with the byte offset where that is fixed by the layout.
    struct Case {
        const char* Name;
        const char* Kind;
        std::function<void(std::vector<uint8_t>&)> Damage;
        const char* What;
    } cases[] = {
        {"truncated", "Simple", [](auto& bytes) { bytes.resize(bytes.size() - 5); }, "past the end of the file"},
        {"header only", "Simple", [](auto& bytes) { bytes.resize(10); }, "file shorter than its header at byte 10"},
        {"huge entry count", "Simple", [](auto& bytes) { Poke<uint32_t>(bytes, 12, 4294967295u); },
         "entry count past the end of the file at byte 12"},
        {"shape size past the end", "Complex", [](auto& bytes) { Poke<uint64_t>(bytes, 16 + 64, 1u << 30); },
         "shape data past the end of the file at byte 80"},
        {"foreign tag", "Simple", [&](auto& bytes) { std::memcpy(bytes.data() + payload, "JOLT", 4); },
         "unknown payload tag at byte 88"},
        {"index past the vertices", "Complex", [&](auto& bytes) { Poke<uint32_t>(bytes, bytes.size() - 4, 999u); },
         "triangle index past the vertex count"},
    };
    for (const Case& c : cases) {
        // Damage is done to a fresh copy, so the cases do not add up.
        std::vector<uint8_t> bytes = std::string(c.Kind) == "Simple" ? simple : complex;
        c.Damage(bytes);
        WriteFile(CacheFile(55, c.Kind), bytes);
        PhysicsSystem::GetMeshCache().Clear();
        // A new factory and a new log capture per case: counts start at zero, and a warning from
        // an earlier case cannot satisfy the checks.
        Ref<CountingCookingFactory> counting = Ref<CountingCookingFactory>::Create();
        LogCapture log;
        EXPECT_EQ(counting->CookMesh(collider), BothCooked) << c.Name;
        EXPECT_TRUE(log.Contains("warning: [Physics] Cooked collider file '" + CacheFile(55, c.Kind).string() + "' is damaged ("))
            << c.Name << "\n" << log.Text();
        EXPECT_TRUE(log.Contains(c.What)) << c.Name << "\n" << log.Text();
        // One cook in total: the undamaged kind is read from its file.
        EXPECT_EQ(counting->ConvexCooks + counting->TriangleCooks, 1) << c.Name;
        // The file must be rewritten byte for byte, so cooking has to give the same output for the
        // same input. It also leaves both files whole for the next case.
        EXPECT_EQ(ReadFile(CacheFile(55, c.Kind)), std::string(c.Kind) == "Simple" ? simple : complex) << c.Name;
    }
}
