/*
 * Checks mesh sources built in memory, along with the vertex packing and animation keys they rely
 * on. Building from a vertex list drops triangles with bad indices, makes one submesh, computes
 * the bounding box and triangle cache, and creates the GPU buffers, so those tests need a null
 * device first. Packing and hashing are plain functions tested without a device. A
 * default-constructed source is the contrast: no handle, submeshes or buffers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Core/Hash.h"
#include "Tovin/Renderer/AnimationKey.h"
#include "Tovin/Renderer/MeshSource.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The defaults describe a vertex facing +Z without tangent data, which leaves the packing to
// choose a tangent itself.
Vertex MakeVertex(const glm::vec3& position, const glm::vec3& normal = {0.0f, 0.0f, 1.0f},
                  const glm::vec3& tangent = {}, const glm::vec3& binormal = {})
{
    Vertex vertex;
    vertex.Position = position;
    vertex.Normal = normal;
    vertex.Tangent = tangent;
    vertex.Binormal = binormal;
    return vertex;
}

} // namespace

TEST(MeshSourceTest, PacksTheTangentFrameIntoAQuaternion)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The frame becomes a quaternion x, y, z, w scaled by 32767 and cut towards zero: 0.5 * 32767
    // = 16383.5 is stored as 16383. A quaternion and its negative are the same rotation, so the
    // sign of w is free to tell a left-handed frame from a right-handed one. Where w would be 0 it
    // is stored as 1 or -1, or that sign would be lost. Zero, NaN and infinite normals fall back
    // to +Z.
    struct Case {
        const char* Name;
        glm::vec3 Normal, Tangent, Binormal;
        int16_t Expected[4];
    } cases[] = {
        {"+Z, no tangent", {0, 0, 1}, {}, {}, {0, 0, 0, 32767}},
        {"+Y, tangent from X", {0, 1, 0}, {}, {}, {-16383, -16383, -16383, 16383}},
        {"+Z right-handed", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0, 32767}},
        {"+Z left-handed", {0, 0, 1}, {1, 0, 0}, {0, -1, 0}, {0, 0, 0, -32767}},
        {"-Z, w 0, right-handed", {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {32767, 0, 0, 1}},
        {"-Z, w 0, left-handed", {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {-32767, 0, 0, -1}},
        {"unnormalised +Z", {0, 0, 5}, {3, 0, 0}, {0, 2, 0}, {0, 0, 0, 32767}},
        {"zero normal", {0, 0, 0}, {}, {}, {0, 0, 0, 32767}},
        {"NaN normal", {nan, 0, 1}, {}, {}, {0, 0, 0, 32767}},
        {"infinite normal", {INFINITY, 0, 0}, {}, {}, {0, 0, 0, 32767}},
        {"NaN tangent", {0, 0, 1}, {nan, 0, 0}, {}, {0, 0, 0, 32767}},
    };
    for (const Case& c : cases) {
        Vertex vertex = MakeVertex({1.0f, 2.0f, 3.0f}, c.Normal, c.Tangent, c.Binormal);
        vertex.TexCoord = {0.25f, 0.75f};
        const RenderVertex packed = MeshSource::BuildRenderVertex(vertex);
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(packed.QTangent[i], c.Expected[i]) << c.Name << " component " << i;
        // Position and texture coordinate pass through unchanged; just the frame is compressed.
        EXPECT_EQ(packed.Position, vertex.Position) << c.Name;
        EXPECT_EQ(packed.TexCoord, vertex.TexCoord) << c.Name;
    }
    // A tangent along the normal leaves no frame to build; it still packs to a unit quaternion.
    const RenderVertex degenerate = MeshSource::BuildRenderVertex(MakeVertex({}, {0, 0, 1}, {0, 0, 2}));
    // A w of 32767 is a full 1.0, which leaves nothing for the other components of a unit
    // quaternion.
    EXPECT_EQ(degenerate.QTangent[3], 32767);
}

TEST(MeshSourceTest, AnimationKeysFoldTheNameAndTheSettings)
{
    EXPECT_EQ(Hash::FNV1a64("", 0), 0xcbf29ce484222325ull);
    EXPECT_EQ(Hash::FNV1a64("abc", 3), 0xe71fa2190541574bull);
    // Fixed values catch a change in the hash or in the order of folding, which comparing two
    // fresh keys would miss.
    EXPECT_EQ(MakeAnimationKey("abc", false, 0, glm::bvec3(false), glm::bvec3(false), false), 0xef7be762c2bb4c90ull);
    const uint64_t extracted = MakeAnimationKey("abc", true, 0, {true, false, true}, {false, true, false}, true);
    EXPECT_EQ(extracted, 0x683c117d1a6d9765ull);
    // Each setting takes part; the empty name is hashed like any other.
    EXPECT_NE(MakeAnimationKey("abc", true, 1, {true, false, true}, {false, true, false}, true), extracted);
    // Differs from the key above in a single axis flag of the second vector.
    EXPECT_NE(MakeAnimationKey("abc", true, 0, {true, false, true}, {false, true, true}, true), extracted);
    uint64_t seed = 0;
    // The nine zeros are the settings in order: a flag, a number, two vectors of three flags and a
    // last flag. The key starts from a seed of 0.
    Hash::HashCombine(seed, "", 0, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(MakeAnimationKey("", false, 0, glm::bvec3(false), glm::bvec3(false), false), seed);
}

TEST(MeshSourceTest, VertexListsBuildOneSubmeshWithBuffersAndCaches)
{
    NullDeviceScope device;
    const std::vector<Vertex> vertices = {MakeVertex({-1.0f, 0.0f, 2.0f}), MakeVertex({3.0f, -4.0f, 0.0f}),
                                          MakeVertex({0.0f, 5.0f, -6.0f})};
    // A scaling transform shows where it is applied: the submesh stores it, but the bounding box
    // below still holds the unscaled positions.
    const glm::mat4 transform = glm::mat4(2.0f);
    MeshSource source(vertices, {{0, 1, 2}}, transform);
    EXPECT_NE(uint64_t(source.Handle), 0u);
    ASSERT_EQ(source.GetSubmeshes().size(), 1u);
    const Submesh& submesh = source.GetSubmeshes()[0];
    EXPECT_EQ(submesh.BaseVertex, 0u);
    EXPECT_EQ(submesh.BaseIndex, 0u);
    EXPECT_EQ(submesh.MaterialIndex, 0u);
    EXPECT_EQ(submesh.IndexCount, 3u);
    EXPECT_EQ(submesh.VertexCount, 3u);
    EXPECT_EQ(submesh.Transform, transform);
    EXPECT_EQ(submesh.LocalTransform, glm::mat4(1.0f));
    // Three render vertices of 28 bytes each.
    EXPECT_EQ(source.GetVertexBuffer()->GetSize(), 84u);
    EXPECT_EQ(source.GetIndexBuffer()->GetSize(), 12u);
    EXPECT_FALSE(source.GetBoneInfluenceBuffer());
    ASSERT_EQ(source.GetTriangleCache().at(0).size(), 1u);
    EXPECT_EQ(source.GetTriangleCache().at(0)[0].V1.Position, vertices[1].Position);
    // Each component is taken on its own, so the minimum (-1, -4, -6) mixes three different
    // vertices.
    EXPECT_EQ(source.GetBoundingBox().Min, glm::vec3(-1.0f, -4.0f, -6.0f));
    EXPECT_EQ(source.GetBoundingBox().Max, glm::vec3(3.0f, 5.0f, 2.0f));
    EXPECT_EQ(submesh.BoundingBox.Min, source.GetBoundingBox().Min);
    EXPECT_TRUE(source.GetAnimations().empty());
    EXPECT_FALSE(source.IsLoadedFromPack());

    MeshSource empty({}, {}, glm::mat4(1.0f));
    // With no vertices the box stays inverted, minimum above maximum, so code using the box must
    // cope with that. The submesh's cache entry exists but is empty.
    constexpr float Largest = 3.4028235e38f;
    EXPECT_EQ(empty.GetBoundingBox().Min, glm::vec3(Largest));
    EXPECT_EQ(empty.GetBoundingBox().Max, glm::vec3(-Largest));
    EXPECT_EQ(empty.GetVertexBuffer()->GetSize(), 0u);
    EXPECT_EQ(empty.GetIndexBuffer()->GetSize(), 0u);
    EXPECT_TRUE(empty.GetTriangleCache().at(0).empty());
}

TEST(MeshSourceTest, TrianglesPastTheVerticesAreDroppedWithOneError)
{
    const std::vector<Vertex> vertices = {MakeVertex({0, 0, 0}), MakeVertex({1, 0, 0}), MakeVertex({0, 1, 0})};
    LogCapture log;
    // Triangles 0 and 2 reach past the three vertices. One error covers both, naming the first bad
    // index and the number dropped.
    MeshSource source(vertices, {{0, 1, 7}, {0, 1, 2}, {9, 0, 0}}, glm::mat4(1.0f));
    EXPECT_EQ(log.Count("error: [Mesh] "), 1u) << log.Text();
    EXPECT_TRUE(log.Contains("triangle 0 names vertex 7, past its 3 vertices; 2 such triangle(s) dropped")) << log.Text();
    ASSERT_EQ(source.GetIndices().size(), 1u);
    EXPECT_EQ(source.GetIndices()[0].V3, 2u);
    EXPECT_EQ(source.GetTriangleCache().at(0).size(), 1u);
    // The submesh counts the indices left after dropping: 3, not the 9 passed in.
    EXPECT_EQ(source.GetSubmeshes()[0].IndexCount, 3u);
}

TEST(MeshSourceTest, DefaultSourceIsEmpty)
{
    MeshSource source;
    EXPECT_EQ(uint64_t(source.Handle), 0u);
    EXPECT_TRUE(source.GetSubmeshes().empty());
    EXPECT_FALSE(source.GetVertexBuffer());
    EXPECT_FALSE(source.GetSkeleton());
    // The transform starts as the zero matrix, not the identity, so it must be set before it can
    // be used.
    EXPECT_EQ(source.GetSkeletonRootTransform(), glm::mat4(0.0f));
    EXPECT_EQ(source.GetBoundingBox().Min, glm::vec3(0.0f));
    const BoneInfo info{};
    EXPECT_EQ(info.InverseBindPose, glm::mat4(0.0f));
    // The largest 32-bit value marks a bone info that names no bone yet.
    EXPECT_EQ(info.BoneIndex, 0xFFFFFFFFu);
    source.SetAnimationNames({"Walk", "Run"});
    EXPECT_EQ(source.GetAnimationNames(), (std::vector<std::string>{"Walk", "Run"}));
}
