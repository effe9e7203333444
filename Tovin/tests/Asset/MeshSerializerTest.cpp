/*
 * Tests how Mesh and StaticMesh assets are written, loaded, packed and tied to their mesh source.
 * The two share one document layout but differ in how submesh lists are written, in collider
 * generation and in a warning on saving. The fixture activates a project and a manager holding
 * mesh source 1234, then starts the importer, because the meshes look up that source to work out
 * their submeshes. Dependency calls are recorded by the manager and compared in order.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Support/LogCapture.h"
#include "Support/StubAssetManager.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Renderer/Assets/MeshSerializer.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Serialization/FileStream.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

using MeshManager = HoldingAssetManager;

class MeshSerializerTest : public testing::Test {
protected:
    void SetUp() override
    {
        Ref<Project> project = Ref<Project>::Create();
        project->Config.ProjectDirectory = m_Dir.Path();
        project->Config.AssetDirectory = "Assets";
        std::filesystem::create_directories(m_Dir.Path() / "Assets" / "Meshes");
        Project::SetActiveProject(project);
        Project::SetActiveAssetManager(m_Manager);
        AssetImporter::Init();
        // Source 1234 has two submeshes and a material (so static meshes need no default one).
        Ref<MeshSource> source = Ref<MeshSource>::Create();
        // Two submeshes make 0 and 1 the full index list, which the tests below compare with
        // partial and reordered lists.
        source->GetSubmeshes().resize(2);
        source->GetMaterials().push_back(AssetHandle(5));
        source->Handle = 1234;
        m_Manager->Assets[1234] = source;
    }
    // Shutdown comes first, while project and manager are still active, and undoes SetUp in
    // reverse.
    void TearDown() override
    {
        AssetImporter::Shutdown();
        Project::SetActiveAssetManager(nullptr);
        Project::SetActiveProject(nullptr);
    }

    // The default handle 50 is the dependent named in the recorded calls; tests that load more
    // than one asset pass their own.
    static AssetMetadata Metadata(AssetType type, const char* path, uint64_t handle = 50)
    {
        AssetMetadata metadata;
        metadata.Handle = handle;
        metadata.Type = type;
        metadata.FilePath = path;
        return metadata;
    }
    std::filesystem::path AssetPath(const char* path) const { return m_Dir.Path() / "Assets" / path; }

    TempDirectory m_Dir;
    Ref<MeshManager> m_Manager = Ref<MeshManager>::Create();
};

} // namespace

TEST_F(MeshSerializerTest, DocumentsAreWrittenInTheLibrarysDefaultStyle)
{
    // Both submeshes are listed, but out of order. Mesh writes such a complete list as [], which
    // loads as 0, 1, so the order is lost; StaticMesh writes the list as it stands. A partial list
    // such as [1] is written out by Mesh too.
    const std::vector<uint32_t> reversed = {1, 0};
    EXPECT_EQ(MeshSerializer::SerializeToYAML(Ref<Mesh>::Create(AssetHandle(1234), reversed)),
              "Mesh:\n  MeshSource: 1234\n  SubmeshIndices: []");
    EXPECT_EQ(StaticMeshSerializer::SerializeToYAML(Ref<StaticMesh>::Create(AssetHandle(1234), reversed)),
              "Mesh:\n  MeshSource: 1234\n  SubmeshIndices: [1, 0]");
    EXPECT_EQ(MeshSerializer::SerializeToYAML(Ref<Mesh>::Create(AssetHandle(1234), std::vector<uint32_t>{1})),
              "Mesh:\n  MeshSource: 1234\n  SubmeshIndices: [1]");
    // A source that cannot be fetched: the mesh's own list.
    EXPECT_EQ(MeshSerializer::SerializeToYAML(Ref<Mesh>::Create(AssetHandle(99), reversed)),
              "Mesh:\n  MeshSource: 99\n  SubmeshIndices: [1, 0]");
    // With 1234 in the manager's Memory set, the static mesh writes 0 as its source, while the
    // index list stays the same.
    m_Manager->Memory.insert(1234);
    EXPECT_EQ(StaticMeshSerializer::SerializeToYAML(Ref<StaticMesh>::Create(AssetHandle(1234), reversed)),
              "Mesh:\n  MeshSource: 0\n  SubmeshIndices: [1, 0]");
}

TEST_F(MeshSerializerTest, FilesLoadWithTheirDependency)
{
    // Both source keys are present with different handles, which shows who reads which: the asset
    // takes MeshAsset, 1234, and the dependency is registered on MeshSource, 777.
    WriteTextFile(AssetPath("Meshes/Old.tmesh"), "Mesh:\n  MeshAsset: 1234\n  MeshSource: 777\n  SubmeshIndices: []\n");
    Ref<Asset> asset;
    ASSERT_TRUE(AssetImporter::TryLoadData(Metadata(AssetType::Mesh, "Meshes/Old.tmesh"), asset));
    ASSERT_EQ(asset->GetAssetType(), AssetType::Mesh);
    EXPECT_EQ(asset->Handle, 50u);
    EXPECT_EQ(asset.As<Mesh>()->GetMeshSource(), 1234u) << "the older key wins for the asset";
    // The empty list in the file stands for all submeshes of the source, here 0 and 1.
    EXPECT_EQ(asset.As<Mesh>()->GetSubmeshes(), (std::vector<uint32_t>{0, 1}));
    EXPECT_FALSE(asset.As<Mesh>()->ShouldGenerateColliders());
    EXPECT_EQ(m_Manager->Calls, (std::vector<std::string>{"clear 50", "+777>50"})) << "the dependency on MeshSource";

    m_Manager->Calls.clear();
    WriteTextFile(AssetPath("Meshes/Crate.tsmesh"), "Mesh:\n  MeshSource: 1234\n  SubmeshIndices: [1]\n");
    ASSERT_TRUE(AssetImporter::TryLoadData(Metadata(AssetType::StaticMesh, "Meshes/Crate.tsmesh", 51), asset));
    EXPECT_EQ(asset->GetAssetType(), AssetType::StaticMesh);
    EXPECT_TRUE(asset.As<StaticMesh>()->ShouldGenerateColliders());
    // Loading has already registered this dependency once. Registering again clears before it
    // adds, so repeated calls do not pile up.
    AssetImporter::RegisterDependencies(Metadata(AssetType::StaticMesh, "Meshes/Crate.tsmesh", 51));
    AssetImporter::RegisterDependencies(Metadata(AssetType::Mesh, "Meshes/Missing.tmesh", 52));
    // The pairs come from the load, the repeated registration and the file that does not exist.
    // The last still clears its old entries and then registers handle 0.
    EXPECT_EQ(m_Manager->Calls, (std::vector<std::string>{"clear 51", "+1234>51", "clear 51", "+1234>51", "clear 52", "+0>52"}));

    // Written back, the GenerateColliders key is dropped.
    AssetImporter::Serialize(Metadata(AssetType::StaticMesh, "Meshes/Crate.tsmesh", 51), asset);
    // The index list [1] is partial and is kept as written.
    EXPECT_EQ(ReadTextFile(AssetPath("Meshes/Crate.tsmesh")), "Mesh:\n  MeshSource: 1234\n  SubmeshIndices: [1]");
}

TEST_F(MeshSerializerTest, BrokenDocumentsFailWithTheLibrarysReason)
{
    struct Case {
        const char* Name;
        const char* Text;
        // True where reading raises an error whose reason is logged. Documents that merely lack
        // Mesh or its source key, or are empty, fail without any error line.
        bool Message;
    } cases[] = {
        {"no Mesh", "Other: 1\n", false},
        {"no source key", "Mesh:\n  SubmeshIndices: []\n", false},
        {"empty file", "", false},
        {"indices not a list", "Mesh:\n  MeshSource: 1234\n  SubmeshIndices: bad\n", true},
        {"indices missing", "Mesh:\n  MeshSource: 1234\n", true},
        {"source not a number", "Mesh:\n  MeshSource: -4\n  SubmeshIndices: []\n", true},
        {"not YAML", "Mesh: [unclosed", true},
        {"root a scalar", "just text", true},
    };
    for (const Case& c : cases) {
        // The same documents go through both serializers, which must fail alike and log the same
        // prefix.
        for (AssetType type : {AssetType::Mesh, AssetType::StaticMesh}) {
            WriteTextFile(AssetPath("Meshes/Bad.tmesh"), c.Text);
            // The capture is made anew for each run, so the count below covers one load only.
            LogCapture log;
            Ref<Asset> asset;
            EXPECT_FALSE(AssetImporter::TryLoadData(Metadata(type, "Meshes/Bad.tmesh"), asset)) << c.Name;
            // A failed load must leave the caller's reference null, not pointing at a half-read
            // mesh.
            EXPECT_FALSE(asset) << c.Name;
            const std::string file = AssetPath("Meshes/Bad.tmesh").string();
            EXPECT_EQ(log.Contains("error: [Mesh] Failed to deserialize mesh '" + file + "': "), c.Message)
                << c.Name << "\n" << log.Text();
            EXPECT_EQ(log.Count("error: "), c.Message ? 1u : 0u) << c.Name << "\n" << log.Text();
        }
    }
}

TEST_F(MeshSerializerTest, PackRecordsAreTheDocumentAsOneString)
{
    // The static mesh has the reversed list and the mesh a partial one, because both of these are
    // written out in full and can be compared after reading.
    m_Manager->Assets[60] = Ref<StaticMesh>::Create(AssetHandle(1234), std::vector<uint32_t>{1, 0});
    m_Manager->Assets[61] = Ref<Mesh>::Create(AssetHandle(1234), std::vector<uint32_t>{1});
    const std::filesystem::path pack = m_Dir.Path() / "pack.bin";
    AssetSerializationInfo staticInfo, meshInfo, missing;
    {
        FileStreamWriter writer(pack);
        // These four bytes put the first record at offset 4, so an offset left at 0 would be
        // caught.
        writer.WriteRaw<uint32_t>(0xABCD);
        ASSERT_TRUE(AssetImporter::SerializeToAssetPack(60, AssetType::StaticMesh, writer, staticInfo));
        ASSERT_TRUE(AssetImporter::SerializeToAssetPack(61, AssetType::Mesh, writer, meshInfo));
        LogCapture log;
        // Asset 61 exists but is a Mesh, so asking for it as a StaticMesh must fail with a
        // message.
        EXPECT_FALSE(AssetImporter::SerializeToAssetPack(61, AssetType::StaticMesh, writer, missing));
        EXPECT_TRUE(log.Contains("Asset 61 is not a loaded StaticMesh asset")) << log.Text();
        // This lands right behind the mesh record, at its Offset + Size, provided the refused call
        // above wrote nothing.
        writer.WriteString("Mesh: [unclosed");
    }
    const std::string text = "Mesh:\n  MeshSource: 1234\n  SubmeshIndices: [1, 0]";
    EXPECT_EQ(staticInfo.Offset, 4u);
    // The stored string is eight bytes longer than its text.
    EXPECT_EQ(staticInfo.Size, 8 + text.size());

    struct Case {
        uint64_t Offset;
        AssetType Type;
        std::vector<uint32_t> Submeshes;
    } cases[] = {{staticInfo.Offset, AssetType::StaticMesh, {1, 0}}, {meshInfo.Offset, AssetType::Mesh, {1}}};
    for (const Case& c : cases) {
        AssetPackAssetInfo record;
        record.PackedOffset = c.Offset;
        record.Type = c.Type;
        // Each record is read through a fresh reader, so the position must come from the record's
        // offset and not from an earlier read.
        FileStreamReader reader(pack);
        Ref<Asset> asset = AssetImporter::DeserializeFromAssetPack(reader, record);
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->GetAssetType(), c.Type);
        EXPECT_EQ(asset.As<MeshAssetBase>()->GetMeshSource(), 1234u);
        EXPECT_EQ(asset.As<MeshAssetBase>()->GetSubmeshIndices(), c.Submeshes);
    }

    LogCapture log;
    // The first offset hits the unclosed document, and the second, 1048576, lies far beyond the
    // end of this small file. Both must end in a null asset and one error each, not in an
    // exception reaching the caller.
    for (uint64_t offset : {meshInfo.Offset + meshInfo.Size, uint64_t(1) << 20}) {
        AssetPackAssetInfo record;
        record.PackedOffset = offset;
        record.Type = AssetType::Mesh;
        FileStreamReader reader(pack);
        EXPECT_FALSE(AssetImporter::DeserializeFromAssetPack(reader, record)) << offset;
    }
    EXPECT_EQ(log.Count("error: [Mesh] Failed to deserialize mesh 'asset pack': "), 2u) << log.Text();
}

TEST_F(MeshSerializerTest, UnwritableFilesAreReported)
{
    std::filesystem::create_directories(AssetPath("Meshes/Taken.tmesh")); // a directory where the file would go
    for (AssetType type : {AssetType::Mesh, AssetType::StaticMesh}) {
        LogCapture log;
        // Both branches are converted to Ref<Asset>, since the conditional operator needs one
        // common type.
        Ref<Asset> mesh = type == AssetType::Mesh ? Ref<Asset>(Ref<Mesh>::Create(AssetHandle(1234)))
                                                  : Ref<Asset>(Ref<StaticMesh>::Create(AssetHandle(1234)));
        AssetImporter::Serialize(Metadata(type, "Meshes/Taken.tmesh"), mesh);
        EXPECT_TRUE(log.Contains("error: Failed to serialize mesh to file '")) << log.Text();
        // The error is expected for both types, but the warning about serializing only for Mesh.
        EXPECT_EQ(log.Contains("warning: Serializing to "), type == AssetType::Mesh) << log.Text();
    }
}
