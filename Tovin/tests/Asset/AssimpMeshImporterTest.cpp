/*
 * Checks the whole path from a model to a mesh source: submeshes and their ranges, nodes, bounds,
 * default material, bone weights, file formats and the files that are refused. Tests of the
 * conversion build an aiScene by hand and call ConvertScene, which leaves out file reading and
 * makes exact numbers possible. The others write real files into the scope's directory and call
 * ImportToMeshSource, which gives null on failure. Where an import warns or fails, the log is
 * captured beforehand and its text is checked too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <fmt/format.h>

#include <glm/gtc/matrix_transform.hpp>

#include "Asset/ModelFixtures.h"
#include "Asset/ModelImportScope.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/Assets/AssimpMeshImporter.h"
#include "Tovin/Renderer/Assets/GltfInverseBinds.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/MeshSource.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Places vertex i at (i, i % 2, 0), a zigzag: 0,0 then 1,1 then 2,0 then 3,1. Three neighbors are
// never on one line, so triangles of consecutive vertices have an area.
MeshSpec Triangles(const std::string& name, unsigned vertices, std::vector<std::array<unsigned, 3>> triangles)
{
    MeshSpec spec{name, {}, std::move(triangles)};
    for (unsigned i = 0; i < vertices; i++)
        spec.Positions.push_back({float(i), float(i % 2), 0.0f});
    return spec;
}

// The fourth column of a column-major matrix holds the translation.
glm::vec3 TranslationOf(const glm::mat4& m) { return glm::vec3(m[3]); }

class AssimpMeshImporterTest : public testing::Test {
protected:
    // The path only names the model: the scene is already in memory and no such file is written.
    Ref<MeshSource> Convert(const aiScene& scene) { return AssimpMeshImporter(m_Scope.Directory() / "model.gltf").ConvertScene(scene); }

    ModelImportScope m_Scope;
};

} // namespace

TEST_F(AssimpMeshImporterTest, MeshesBecomeSubmeshesOverSharedListsWithMeshLocalIndices)
{
    auto scene = MakeScene({MakeMesh(Triangles("A", 3, {{0, 1, 2}})), MakeMesh(Triangles("B", 4, {{0, 1, 2}, {2, 1, 3}}))},
                           MakeNode("Root", glm::mat4(1.0f), {0, 1}));
    Ref<MeshSource> source = Convert(*scene);
    ASSERT_TRUE(source);
    const auto& submeshes = source->GetSubmeshes();
    ASSERT_EQ(submeshes.size(), 2u);
    EXPECT_EQ((std::array{submeshes[0].BaseVertex, submeshes[0].BaseIndex, submeshes[0].VertexCount, submeshes[0].IndexCount}),
              (std::array{0u, 0u, 3u, 3u}));
    // BaseIndex and IndexCount count single indices, so mesh B starts at 3 after A's one triangle
    // and has 6 for its two.
    EXPECT_EQ((std::array{submeshes[1].BaseVertex, submeshes[1].BaseIndex, submeshes[1].VertexCount, submeshes[1].IndexCount}),
              (std::array{3u, 3u, 4u, 6u}));
    EXPECT_EQ(submeshes[1].MeshName, "B");
    EXPECT_EQ(submeshes[1].NodeName, "Root");
    ASSERT_EQ(source->GetVertices().size(), 7u);
    // This list holds whole triangles, three indices to an entry: one from A and two from B make
    // 3, not 9.
    ASSERT_EQ(source->GetIndices().size(), 3u);
    EXPECT_EQ(source->GetIndices()[1].V1, 0u); // counted from the submesh's first vertex
    EXPECT_EQ(source->GetIndices()[2].V3, 3u);
    // The triangle cache holds the vertices each triangle names.
    const std::vector<Triangle>& cached = source->GetTriangleCache().at(1);
    ASSERT_EQ(cached.size(), 2u);
    // The third corner of B's second triangle is local vertex 3. Adding the submesh's base vertex
    // 3 gives place 6 in the shared list.
    EXPECT_EQ(cached[1].V2.Position, source->GetVertices()[3 + 3].Position);
    // No tangents or texture coordinates: zero, not garbage.
    EXPECT_EQ(source->GetVertices()[0].Tangent, glm::vec3(0.0f));
    EXPECT_EQ(source->GetVertices()[0].TexCoord, glm::vec2(0.0f));
    EXPECT_TRUE(source->GetVertexBuffer());
    EXPECT_TRUE(source->GetIndexBuffer());
    // Without bones there is no influence buffer, so code that binds it has to allow for null.
    EXPECT_FALSE(source->GetBoneInfluenceBuffer());
    // The conversion gives the source no handle: whoever registers it has to do so.
    EXPECT_EQ(uint64_t(source->Handle), 0u);
}

// A skipped mesh keeps its place as an empty submesh, so submesh numbers go on matching the
// scene's mesh numbers, which the nodes refer to.
TEST_F(AssimpMeshImporterTest, UnusableMeshesBecomeEmptySubmeshesWithAWarning)
{
    struct Case {
        const char* Name;
        void (*Spoil)(aiMesh&);
        // Each spoiler that frees an array also clears the pointer, since the scene would
        // otherwise delete it a second time.
        const char* Warning;
    } cases[] = {
        {"no normals", [](aiMesh& m) { delete[] m.mNormals; m.mNormals = nullptr; },
         "Mesh index 1 with name 'Middle' has no vertex normals, and they could not be computed - skipping import!"},
        {"no positions", [](aiMesh& m) { delete[] m.mVertices; m.mVertices = nullptr; },
         "Mesh index 1 with name 'Middle' has no vertex positions - skipping import!"},
        {"points", [](aiMesh& m) {
             m.mPrimitiveTypes = aiPrimitiveType_POINT;
             // Only the count changes: each face keeps its array of three indices, now described
             // as a single point.
             for (unsigned f = 0; f < m.mNumFaces; f++)
                 m.mFaces[f].mNumIndices = 1;
         }, "Mesh index 1 with name 'Middle' is not made of triangles - skipping import!"},
    };
    for (const Case& c : cases) {
        aiMesh* middle = MakeMesh(Triangles("Middle", 4, {{0, 1, 2}, {1, 2, 3}}));
        c.Spoil(*middle);
        auto scene = MakeScene({MakeMesh(Triangles("A", 3, {{0, 1, 2}})), middle, MakeMesh(Triangles("C", 3, {{0, 2, 1}}))},
                               MakeNode("Root", glm::mat4(1.0f), {0, 1, 2}));
        LogCapture log;
        Ref<MeshSource> source = Convert(*scene);
        ASSERT_TRUE(source) << c.Name;
        const Submesh& skipped = source->GetSubmeshes()[1];
        EXPECT_EQ(skipped.VertexCount, 0u) << c.Name;
        EXPECT_EQ(skipped.IndexCount, 0u) << c.Name;
        // The empty submesh adds nothing to the shared lists, so it and the next one start at the
        // same place: vertex 3, after mesh A.
        EXPECT_EQ(skipped.BaseVertex, source->GetSubmeshes()[2].BaseVertex) << c.Name;
        EXPECT_EQ(skipped.BaseIndex, source->GetSubmeshes()[2].BaseIndex) << c.Name;
        EXPECT_EQ(source->GetSubmeshes()[2].BaseVertex, 3u) << c.Name;
        // Three vertices from A, none from the spoiled mesh and three from C.
        EXPECT_EQ(source->GetVertices().size(), 6u) << c.Name;
        EXPECT_EQ(source->GetIndices().size(), 2u) << c.Name;
        EXPECT_NE(log.ConsoleText().find(c.Warning), std::string::npos) << c.Name << "\n" << log.ConsoleText();
    }
}

TEST_F(AssimpMeshImporterTest, NodesCarryTheirTransformsToTheirSubmeshes)
{
    aiNode* root = MakeNode("Root");
    aiNode* parent = MakeNode("Parent", glm::translate(glm::mat4(1.0f), {0, 5, 0}));
    // Only this node carries mesh 2, two levels below the root, so its transform has to be
    // gathered along the way.
    aiNode* child = MakeNode("Child", glm::translate(glm::mat4(1.0f), {1, 0, 0}), {2});
    AddChildren(parent, {child});
    AddChildren(root, {MakeNode("Other", glm::mat4(1.0f), {0, 1}), parent});
    auto scene = MakeScene({MakeMesh(Triangles("A", 3, {{0, 1, 2}})), MakeMesh(Triangles("B", 3, {{0, 1, 2}})),
                            MakeMesh(Triangles("C", 3, {{0, 1, 2}}))},
                           root);
    Ref<MeshSource> source = Convert(*scene);
    const Submesh& submesh = source->GetSubmeshes()[2];
    // Transform combines all the nodes above, (0, 5, 0) and (1, 0, 0), while LocalTransform is the
    // node's own.
    EXPECT_EQ(TranslationOf(submesh.Transform), glm::vec3(1, 5, 0));
    EXPECT_EQ(TranslationOf(submesh.LocalTransform), glm::vec3(1, 0, 0));
    EXPECT_EQ(submesh.NodeName, "Child");
    // Depth first, each node numbered before its subtree.
    const std::vector<MeshNode>& nodes = source->GetNodes();
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0].Name, "Root");
    // Numbers follow from the walk: Root 0, Other 1, Parent 2, Child 3. Children and parents are
    // given by these numbers, not by pointers.
    EXPECT_EQ(nodes[0].Children, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(nodes[1].Submeshes, (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(nodes[3].Name, "Child");
    EXPECT_EQ(nodes[3].Parent, 2u);
    EXPECT_EQ(nodes[3].Submeshes, (std::vector<uint32_t>{2}));
    // The root has no parent, which is marked by the largest 32-bit value, since 0 is the root's
    // own number.
    EXPECT_EQ(nodes[0].Parent, 0xFFFFFFFFu);
}

TEST_F(AssimpMeshImporterTest, SourceBoundsTakeEveryCornerOfARotatedSubmesh)
{
    MeshSpec box{"Box", {{0, 0, 0}, {2, 0, 0}, {0, 1, 1}, {2, 1, 1}}, {{0, 1, 2}, {1, 3, 2}}};
    // A quarter turn about y sends (x, y, z) to (z, y, -x). The box from (0, 0, 0) to (2, 1, 1)
    // therefore ends up between (0, 0, -2) and (1, 1, 0).
    const glm::mat4 turn = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), {0, 1, 0});
    auto scene = MakeScene({MakeMesh(box)}, MakeNode("Turned", turn, {0}));
    Ref<MeshSource> source = Convert(*scene);
    const AABB& bounds = source->GetBoundingBox();
    for (int axis = 0; axis < 3; axis++) {
        // Compared with a tolerance, because the cosine of 90 degrees is not exactly zero in
        // floating point.
        EXPECT_NEAR(bounds.Min[axis], glm::vec3(0, 0, -2)[axis], 1e-5f) << axis;
        EXPECT_NEAR(bounds.Max[axis], glm::vec3(1, 1, 0)[axis], 1e-5f) << axis;
    }
    EXPECT_EQ(source->GetSubmeshes()[0].BoundingBox.Max, glm::vec3(2, 1, 1)); // the submesh's own, unplaced
}

TEST_F(AssimpMeshImporterTest, ScenesWithoutMeshesOrMaterials)
{
    {
        auto scene = MakeScene({}, MakeNode("Root"));
        Ref<MeshSource> source = Convert(*scene);
        // With no meshes even the root node is left out, and the bounds are zero rather than an
        // inverted empty box.
        EXPECT_TRUE(source->GetNodes().empty());
        EXPECT_EQ(source->GetBoundingBox().Max, glm::vec3(0.0f));
        EXPECT_TRUE(source->GetMaterials().empty());
        EXPECT_FALSE(source->GetVertexBuffer());
    }
    auto scene = MakeScene({MakeMesh(Triangles("A", 3, {{0, 1, 2}}))}, MakeNode("Root", glm::mat4(1.0f), {0}));
    Ref<MeshSource> source = Convert(*scene);
    // A scene without materials gets one default material, so a submesh always has something to
    // refer to here.
    ASSERT_EQ(source->GetMaterials().size(), 1u);
    Ref<MaterialAsset> material = AssetManager::GetAsset<MaterialAsset>(source->GetMaterials()[0]);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->GetMaterial()->GetName(), "Tovin-Default");
}

TEST_F(AssimpMeshImporterTest, BoneWeightsAreClampedLimitedToFourAndNormalised)
{
    aiMesh* mesh = MakeMesh(Triangles("Skin", 3, {{0, 1, 2}}));
    // Both 1.25 and -0.5 lie outside the range, which accounts for the two clamping warnings
    // below. The weight of 0.0 given to vertex 1 further down is within it and adds none.
    AddBone(mesh, "Arm", {{0, 1.25f}, {1, -0.5f}, {2, 0.4f}});
    AddBone(mesh, "Hand", {{2, 0.3f}});
    AddBone(mesh, "Finger", {{2, 0.2f}});
    AddBone(mesh, "Tip", {{2, 0.1f}, {1, 0.0f}});
    // The fifth bone on vertex 2, one more than a vertex can hold.
    AddBone(mesh, "Nail", {{2, 0.05f}});
    // No node bears this name, so the bone is missing from the skeleton and its weight is dropped.
    AddBone(mesh, "Ghost", {{0, 0.5f}});
    aiNode* root = MakeNode("Root", glm::mat4(1.0f), {0});
    aiNode* arm = MakeNode("Arm");
    aiNode* hand = MakeNode("Hand");
    aiNode* finger = MakeNode("Finger");
    aiNode* tip = MakeNode("Tip");
    // The tree is built from the tip upward, giving the chain Arm, Hand, Finger, Tip, Nail under
    // the root.
    AddChildren(tip, {MakeNode("Nail")});
    AddChildren(finger, {tip});
    AddChildren(hand, {finger});
    AddChildren(arm, {hand});
    AddChildren(root, {arm});
    auto scene = MakeScene({mesh}, root);

    LogCapture log;
    Ref<MeshSource> source = Convert(*scene);
    ASSERT_TRUE(source->GetSkeleton());
    EXPECT_EQ(log.Count("Vertex bone weight is out of range. We will clamp it to [0, 1]"), 2u) << log.Text();
    EXPECT_TRUE(log.Contains("warning: Vertex has more than four bones affecting it, extra bone influences will be "
                             "discarded (BoneID=4, Weight=0.05)"))
        << log.Text();
    EXPECT_TRUE(log.Contains("error: [Animation] Could not find mesh bone 'Ghost' in skeleton!")) << log.Text();
    EXPECT_TRUE(source->GetSubmeshes()[0].IsRigged);
    ASSERT_EQ(source->GetBoneInfluences().size(), 3u);
    const BoneInfluence& first = source->GetBoneInfluences()[0];
    // The clamped 1.25 is the vertex's only weight. Had Ghost's 0.5 been kept, normalising would
    // have given 1 / 1.5, about 0.67.
    EXPECT_EQ(first.Weights[0], 1.0f);
    EXPECT_EQ(first.Weights[1], 0.0f);
    EXPECT_EQ(source->GetBoneInfluences()[1].Weights[0], 0.0f); // -0.5 clamps to 0 and is not stored
    const BoneInfluence& crowded = source->GetBoneInfluences()[2];
    // The four kept weights add up to 1, so normalising leaves them alone. If the discarded 0.05
    // were still part of the sum, the first would be 0.4 / 1.05, about 0.381.
    const float expected[4] = {0.4f, 0.3f, 0.2f, 0.1f};
    for (int slot = 0; slot < 4; slot++) {
        EXPECT_NEAR(crowded.Weights[slot], expected[slot], 1e-6f) << slot;
        EXPECT_EQ(crowded.BoneInfoIndices[slot], uint32_t(slot)) << slot;
    }
    // Nail still counts as a bone though its only influence was discarded. Ghost does not, since
    // it is not in the skeleton.
    ASSERT_EQ(source->GetBoneInfos().size(), 5u);
    EXPECT_EQ(source->GetBoneInfos()[1].BoneIndex, source->GetSkeleton()->GetBoneIndex("Hand"));
    EXPECT_TRUE(source->GetBoneInfluenceBuffer());
}

TEST_F(AssimpMeshImporterTest, ModelFilesOfEveryFormatImport)
{
    const std::filesystem::path dir = m_Scope.Directory();
    auto cube = CubeScene();
    // The second argument is the library's export format id, which differs from the file extension
    // for FBX and Collada.
    ExportScene(*cube, "obj", dir / "cube.obj");
    ExportScene(*cube, "stl", dir / "cube.stl");
    ExportScene(*cube, "fbxa", dir / "cube.fbx");
    ExportScene(*cube, "collada", dir / "cube.dae");
    WriteGltf(dir / "skinned.gltf", SkinnedTriangleGltf());
    WriteGlb(dir / "skinned.glb", SkinnedTriangleGltf());
    WriteGlb(dir / "avatar.vrm", SkinnedTriangleGltf()); // a binary glTF under its own extension
    WriteGlb(dir / "grid.glb", GridGltf(4));
    WriteGltf(dir / "chain.gltf", ChainGltf(3, 5));
    // A quad, triangulated on import.
    std::ofstream(dir / "quad.obj") << "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1 4//1\n";

    // A cube has 6 faces of 4 corners, so 24 vertices and 12 triangles. STL stores 36 separate
    // corners, and reaching 24 shows that equal ones are joined. The grid of 4 by 4 cells has 5 *
    // 5 = 25 vertices and 4 * 4 * 2 = 32 triangles.
    struct Case {
        const char* File;
        size_t Vertices, Triangles;
        bool Skeleton;
    } cases[] = {
        {"cube.obj", 24, 12, false},   {"cube.stl", 24, 12, false},   {"cube.fbx", 24, 12, false},
        {"cube.dae", 24, 12, false},   {"skinned.gltf", 3, 1, true}, {"skinned.glb", 3, 1, true},
        {"avatar.vrm", 3, 1, true},    {"quad.obj", 4, 2, false},    {"grid.glb", 25, 32, false},
        {"chain.gltf", 3, 1, true},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Ref<MeshSource> source = AssimpMeshImporter(dir / c.File).ImportToMeshSource();
        ASSERT_TRUE(source) << c.File << "\n" << log.Text();
        EXPECT_EQ(source->GetVertices().size(), c.Vertices) << c.File;
        EXPECT_EQ(source->GetIndices().size(), c.Triangles) << c.File;
        EXPECT_EQ(source->GetSkeleton() != nullptr, c.Skeleton) << c.File;
        // Holds for formats that carry no materials as well, because the import falls back to a
        // default one.
        EXPECT_FALSE(source->GetMaterials().empty()) << c.File;
        EXPECT_TRUE(log.Contains("info: [Mesh] Loading mesh: " + (dir / c.File).string())) << log.Text();
    }
}

TEST_F(AssimpMeshImporterTest, UnreadableFilesGiveNull)
{
    const std::filesystem::path garbage = m_Scope.Directory() / "garbage.obj";
    std::ofstream(garbage) << "\x01\x02 this is not a model \xff";
    // Covers a file that exists but cannot be parsed and two that do not exist, one of them with
    // the extension for avatars.
    for (const std::filesystem::path& path : {garbage, m_Scope.Directory() / "missing.fbx", m_Scope.Directory() / "missing.vrm"}) {
        LogCapture log;
        EXPECT_FALSE(AssimpMeshImporter(path).ImportToMeshSource()) << path;
        EXPECT_TRUE(log.Contains("error: [Mesh] Failed to load mesh file: " + path.string())) << log.Text();
    }
}

TEST_F(AssimpMeshImporterTest, PointPrimitivesAreSkippedWithoutReadingPastTheirFaces)
{
    const std::filesystem::path path = m_Scope.Directory() / "points.gltf";
    WriteGltf(path, PointsGltf());
    LogCapture log;
    Ref<MeshSource> source = AssimpMeshImporter(path).ImportToMeshSource();
    ASSERT_TRUE(source) << log.Text();
    // The import succeeds: the point mesh remains as a submesh with no triangles, and the reason
    // is left in the log.
    ASSERT_EQ(source->GetSubmeshes().size(), 1u);
    EXPECT_EQ(source->GetSubmeshes()[0].IndexCount, 0u);
    EXPECT_TRUE(source->GetIndices().empty());
    EXPECT_NE(log.ConsoleText().find("is not made of triangles - skipping import!"), std::string::npos) << log.ConsoleText();
}

// A glTF skin may leave out its inverse bind matrices (each is then the identity), on which the model library
// crashes: the import gives it identity ones, in text and binary files alike.
TEST_F(AssimpMeshImporterTest, SkinsWithoutInverseBindsImportWithIdentityBinds)
{
    for (const bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "glb" : "gltf");
        const std::filesystem::path path = m_Scope.Directory() / (binary ? "unbound.glb" : "unbound.gltf");
        binary ? WriteGlb(path, UnboundSkinGltf()) : WriteGltf(path, UnboundSkinGltf());
        LogCapture log;
        const Ref<MeshSource> source = AssimpMeshImporter(path).ImportToMeshSource();
        ASSERT_TRUE(source) << log.Text();
        ASSERT_TRUE(source->GetSkeleton());
        ASSERT_EQ(source->GetBoneInfos().size(), 2u);
        for (const BoneInfo& bone : source->GetBoneInfos())
            EXPECT_EQ(bone.InverseBindPose, glm::mat4(1.0f));
    }
}

// A file the model library crashes on (a skin of more joints than the import writes identity binds for) is
// tried in a child first: the import fails naming the model, the process goes on, and a second import fails
// the same way without reading it in the process.
TEST_F(AssimpMeshImporterTest, AFileTheLibraryCrashesOnFailsTheImportOnly)
{
    GltfFixture gltf = UnboundSkinGltf();
    const std::string joints = "\"joints\":[1,2]";
    // Checked first, because replacing at a position that was not found would throw. It also shows
    // plainly when the fixture's text has changed.
    ASSERT_NE(gltf.Json.find(joints), std::string::npos);
    std::string many = "\"joints\":[1";
    // Starting from one joint, the loop adds MaxIdentityBindJoints more, which makes exactly one
    // over the limit.
    for (size_t joint = 1; joint <= MaxIdentityBindJoints; joint++)
        many += ",2";
    gltf.Json.replace(gltf.Json.find(joints), joints.size(), many + "]");
    const std::filesystem::path path = m_Scope.Directory() / "crowded.gltf";
    WriteGltf(path, gltf);
    // The second round reads the same file again and has to end with the same message.
    for (int attempt = 0; attempt < 2; attempt++) {
        LogCapture log;
        EXPECT_FALSE(AssimpMeshImporter(path).ImportToMeshSource()) << attempt;
        EXPECT_TRUE(log.Contains("Model '" + path.string() + "' could not be read: the importer crashed")) << log.Text();
    }
}

// A face of more corners than a face may have is refused before it is triangulated, naming the model and
// the face; one at the bound imports.
TEST_F(AssimpMeshImporterTest, FacesOfTooManyCornersAreRefusedBeforeTriangulation)
{
    // The last size that is accepted and the first that is refused.
    for (const unsigned corners : {1024u, 1025u}) {
        SCOPED_TRACE(corners);
        const std::filesystem::path path = m_Scope.Directory() / fmt::format("fan{}.obj", corners);
        std::ofstream obj(path);
        for (unsigned i = 0; i < corners; ++i) {
            // Spreads the corners evenly over the unit circle, so the polygon is convex and no two
            // corners coincide, which could otherwise be joined.
            const double angle = 6.283185307179586 * i / corners;
            obj << fmt::format("v {} {} 0\n", std::cos(angle), std::sin(angle));
        }
        obj << "f";
        // OBJ files count vertices from one, so the face runs from 1 to the number of corners.
        for (unsigned i = 1; i <= corners; ++i)
            obj << ' ' << i;
        obj << "\n";
        // Closed by hand, since the stream is still in scope and unwritten text would be missing
        // from the file when it is imported.
        obj.close();
        LogCapture log;
        const Ref<MeshSource> source = AssimpMeshImporter(path).ImportToMeshSource();
        if (corners == 1024u) {
            ASSERT_TRUE(source) << log.Text();
            // A polygon of n corners splits into n - 2 triangles: 1024 corners give 1022.
            EXPECT_EQ(source->GetIndices().size(), corners - 2u) << "a fan of triangles";
        } else {
            EXPECT_FALSE(source);
            EXPECT_TRUE(log.Contains("Model '" + path.string() + "': face 0 of mesh 0")) << log.Text();
            EXPECT_TRUE(log.Contains("has 1025 corners, more than the 1024 a face may have")) << log.Text();
        }
    }
}

// A model's references are read only inside its directory (in a project, the project's asset directory): a
// buffer or material library that resolves outside it fails the import, naming the reference as written.
TEST_F(AssimpMeshImporterTest, ReferencesOutsideTheModelsDirectoryAreRefused)
{
    const std::filesystem::path meshes = m_Scope.Directory() / "Assets" / "Meshes";
    std::filesystem::create_directories(meshes);
    const GltfFixture grid = GridGltf(1);
    // The same bytes go beside the model and two folders above it. Both buffers exist and are
    // valid, so only their place decides whether the import succeeds.
    for (const std::filesystem::path& bin : {meshes / "grid.bin", m_Scope.Directory() / "outside.bin"})
        std::ofstream(bin, std::ios::binary).write(reinterpret_cast<const char*>(grid.Binary.data()), std::streamsize(grid.Binary.size()));
    std::ofstream(m_Scope.Directory() / "x.mtl") << "newmtl stolen\nKd 1 0 0\n";
    // The library named here exists as well, so a failure cannot come from a missing file. This
    // model is written once, by hand, and its case leaves the Uri empty.
    std::ofstream(meshes / "escape.obj") << "mtllib ../../x.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl stolen\nf 1 2 3\n";

    struct Case {
        const char* Name;
        std::string File;
        std::string Uri; // for a glTF: its buffer's
        std::string Refused; // the reference named, empty when the model imports
    };
    const std::vector<Case> cases = {
        {"buffer beside the model", "inside.gltf", "grid.bin", ""},
        {"buffer above the directory", "up.gltf", "../../outside.bin", "../../outside.bin"},
        {"buffer far above", "passwd.gltf", "../../../../../../../../../../etc/passwd", "../../../../../../../../../../etc/passwd"},
        {"material library above", "escape.obj", "", "../../x.mtl"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const std::filesystem::path model = meshes / test.File;
        if (!test.Uri.empty())
            WriteGltfWithBufferFile(model, grid, test.Uri);
        LogCapture log;
        const Ref<MeshSource> source = AssimpMeshImporter(model).ImportToMeshSource();
        // One check for both outcomes: a source is expected exactly when no refused reference is
        // listed.
        EXPECT_EQ(bool(source), test.Refused.empty()) << log.Text();
        if (!test.Refused.empty()) {
            const std::string expected = "error: [Mesh] Model '" + model.string() + "' references '";
            EXPECT_TRUE(log.Contains(expected)) << log.Text();
            EXPECT_TRUE(log.Contains("', which resolves outside the project directory")) << log.Text();
            // The start, the end and the reference's file name, such as outside.bin, are looked
            // for separately, so the test does not depend on how the path in between is spelled.
            EXPECT_TRUE(log.Contains(std::filesystem::path(test.Refused).filename().string())) << log.Text();
        }
    }
}
