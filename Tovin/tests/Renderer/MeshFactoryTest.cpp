/*
 * Builds each primitive shape through the mesh factory and checks the geometry that comes out. The
 * factory returns the handle of a static mesh, which the fixture follows through the asset manager
 * to the mesh source holding vertices and triangles. One test compares counts and a sample vertex
 * per shape with a table; the other checks the winding of the solid shapes against their normals.
 */
#include <gtest/gtest.h>

#include "Scene/SceneTestSupport.h"
#include "Support/NullRenderer.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshFactory.h"

using namespace Tovin;

namespace {

class MeshFactoryTest : public testing::Test {
protected:
    // Goes from the static mesh's handle to its source, and expects the mesh to select exactly
    // submesh 0.
    Ref<MeshSource> SourceOf(AssetHandle staticMesh)
    {
        Ref<StaticMesh> mesh = AssetManager::GetAsset<StaticMesh>(staticMesh);
        EXPECT_TRUE(mesh);
        EXPECT_EQ(mesh->GetSubmeshes(), std::vector<uint32_t>{0});
        return AssetManager::GetAsset<MeshSource>(mesh->GetMeshSource());
    }

    // Declared before the assets, so it is created first and destroyed after them.
    Testing::NullRendererScope m_Renderer; // the static meshes' default material
    ScopedRuntimeAssets m_Assets;
};

// Corners computed with sines and cosines carry rounding errors, hence a tolerance on each
// component instead of equality.
void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, const char* name)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << name;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << name;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << name;
}

} // namespace

TEST_F(MeshFactoryTest, ShapesHaveTheirCountsAndCorners)
{
    struct Case {
        const char* Name;
        AssetHandle Mesh;
        // Round shapes are grids of points. The sphere of 30 segments has 31 * 31 = 961 vertices
        // and 30 * 30 * 2 = 1800 triangles. A capsule of s segments has s * (2s + 2) vertices and
        // 2 * (s - 1) * (2s + 1) triangles: 684 and 1258 for 18, and 12 and 10 for the minimum of
        // 2.
        size_t Vertices;
        size_t Triangles;
        // Index of the one vertex compared by position and normal. It pins the vertex order as
        // well as the shape, so reordering a generator's output breaks the case.
        size_t Probe;
        glm::vec3 Position;
        glm::vec3 Normal;
    } cases[] = {
        {"box", MeshFactory::CreateBox({2.0f, 4.0f, 6.0f}), 24, 12, 16, {-1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}},
        {"sphere", MeshFactory::CreateSphere(2.0f, 30), 961, 1800, 0, {0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"plane", MeshFactory::CreatePlane({2.0f, 4.0f}), 4, 2, 2, {1.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 0.0f}},
        // 18 segments: 74 vertices, 68 triangles; along X the top cap faces -X.
        {"cylinder", MeshFactory::CreateCylinder(0.5f, 1.0f, 0, 18), 74, 68, 3 * 18 + 1, {-0.5f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        // Along Z the top pole is the last vertex, at -(h + R).
        {"capsule", MeshFactory::CreateCapsule(0.5f, 1.0f, 2, 18), 18 * 38, 2 * 17 * 37, 18 * 38 - 1, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, -1.0f}},
        // Corner 6 is (+a, +b, +c); no normals.
        {"wireframe box", MeshFactory::CreateWireframeBox({2.0f, 4.0f, 6.0f}), 8, 12, 6, {1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}},
        // Fewer than two segments count as two.
        {"capsule of no segments", MeshFactory::CreateCapsule(0.5f, 0.0f, 7, 0), 12, 10, 0, {0.0f, -0.5f, 0.0f}, {0.0f, -1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        Ref<MeshSource> source = SourceOf(c.Mesh);
        ASSERT_TRUE(source) << c.Name;
        EXPECT_EQ(source->GetVertices().size(), c.Vertices) << c.Name;
        // The index list holds whole triangles, while the submesh counts single indices, three per
        // triangle.
        EXPECT_EQ(source->GetIndices().size(), c.Triangles) << c.Name;
        const Submesh& submesh = source->GetSubmeshes().at(0);
        EXPECT_EQ(submesh.VertexCount, c.Vertices) << c.Name;
        EXPECT_EQ(submesh.IndexCount, 3 * c.Triangles) << c.Name;
        // Stops the test before the probe could index past the vertex list.
        ASSERT_LT(c.Probe, source->GetVertices().size()) << c.Name;
        ExpectNear(source->GetVertices()[c.Probe].Position, c.Position, c.Name);
        ExpectNear(source->GetVertices()[c.Probe].Normal, c.Normal, c.Name);
        for (const Index& triangle : source->GetIndices())
            ASSERT_LT(std::max({triangle.V1, triangle.V2, triangle.V3}), c.Vertices) << c.Name;
    }
    EXPECT_EQ(SourceOf(cases[0].Mesh)->GetVertices()[16].TexCoord, glm::vec2(0.0f, 0.0f));
    // The wireframe's edges in order, each (a, b, b).
    const std::vector<Index>& edges = SourceOf(cases[5].Mesh)->GetIndices();
    const uint32_t expected[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    // Repeating the second corner lets a line travel through a triangle list: edge 0 is (0, 1, 1).
    for (size_t i = 0; i < 12; i++) {
        EXPECT_EQ(edges[i].V1, expected[i][0]) << i;
        EXPECT_EQ(edges[i].V2, expected[i][1]) << i;
        EXPECT_EQ(edges[i].V3, expected[i][1]) << i;
    }
    ExpectNear(SourceOf(cases[5].Mesh)->GetVertices()[0].Position, {-1.0f, -2.0f, -3.0f}, "wireframe corner 0");
    // Equal sizes still give two separate assets; handles are not shared between calls.
    EXPECT_NE(MeshFactory::CreateBox({1.0f, 1.0f, 1.0f}), MeshFactory::CreateBox({1.0f, 1.0f, 1.0f}));
}

TEST_F(MeshFactoryTest, TrianglesRunCounterClockwiseSeenFromTheirNormals)
{
    // The wireframe box is left out because its triangles have no area and its normals are zero.
    const struct {
        const char* Name;
        AssetHandle Mesh;
    } shapes[] = {
        {"box", MeshFactory::CreateBox({1.0f, 2.0f, 3.0f})},
        {"plane", MeshFactory::CreatePlane({2.0f, 1.0f})},
        {"sphere", MeshFactory::CreateSphere(0.5f, 12)},
        {"capsule", MeshFactory::CreateCapsule(0.5f, 1.0f, 0, 12)},
        {"cylinder", MeshFactory::CreateCylinder(0.5f, 1.0f, 2, 12)},
    };
    for (const auto& shape : shapes) {
        Ref<MeshSource> source = SourceOf(shape.Mesh);
        ASSERT_TRUE(source) << shape.Name;
        const std::vector<Vertex>& v = source->GetVertices();
        size_t checked = 0;
        for (const Index& t : source->GetIndices()) {
            // With counter-clockwise corners this cross product points towards the viewer:
            // (0,0,0), (1,0,0), (0,1,0) gives +Z. Its length is twice the triangle's area.
            const glm::vec3 face = glm::cross(v[t.V2].Position - v[t.V1].Position, v[t.V3].Position - v[t.V1].Position);
            if (glm::length(face) < 1e-6f)
                continue; // the poles' and seams' zero-area triangles
            checked++;
            // Only the sign of the dot product matters, so the sum of the corner normals needs no
            // normalising.
            const glm::vec3 normals = v[t.V1].Normal + v[t.V2].Normal + v[t.V3].Normal;
            ASSERT_GT(glm::dot(face, normals), 0.0f) << shape.Name << " triangle " << t.V1 << " " << t.V2 << " " << t.V3;
        }
        // Without this, a shape made solely of skipped triangles would pass unchecked.
        EXPECT_GT(checked, 0u) << shape.Name;
    }
}
