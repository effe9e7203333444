/*
 * Tests reading and writing mesh collider settings as YAML, both as files in a project's asset
 * directory and as strings in an asset pack. The fixture activates a project in a temporary
 * directory, and its helpers parse text into a collider or describe a file for handle 77. Text
 * tests call the static conversion functions directly; file tests need the importer running, and
 * the pack test needs an active asset manager, which it sets up itself.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/StubAssetManager.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Physics/Assets/MeshColliderSerializer.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/FileStream.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class MeshColliderSerializerTest : public testing::Test {
protected:
    void SetUp() override
    {
        Ref<Project> project = Ref<Project>::Create();
        project->Config.ProjectDirectory = m_Dir.Path();
        project->Config.AssetDirectory = "Assets";
        std::filesystem::create_directories(m_Dir.Path() / "Assets");
        Project::SetActiveProject(project);
    }
    void TearDown() override { Project::SetActiveProject(nullptr); }

    static Ref<MeshColliderAsset> Read(const std::string& text)
    {
        Ref<MeshColliderAsset> collider = Ref<MeshColliderAsset>::Create();
        // The collider starts with a friction that is not the default, so a reader that skipped an
        // absent key would leave 9 behind.
        collider->Friction = 9.0f; // every field is overwritten
        std::string error;
        EXPECT_TRUE(MeshColliderSerializer::DeserializeFromYAML(text, collider, error)) << error;
        return collider;
    }

    // The handle is fixed at 77 while the colliders refer to other mesh handles, so the two cannot
    // be mixed up unnoticed.
    static AssetMetadata Metadata(const char* path)
    {
        AssetMetadata metadata;
        metadata.Handle = 77;
        metadata.Type = AssetType::MeshCollider;
        metadata.FilePath = path;
        return metadata;
    }

    TempDirectory m_Dir;
};

} // namespace

TEST_F(MeshColliderSerializerTest, DefaultsWriteTheGoldenTextAndReadBack)
{
    const std::string golden = ReadTextFile(std::filesystem::path(TV_TEST_DATA_DIR) / "defaults.tmc");
    ASSERT_FALSE(golden.empty());
    const std::string text = MeshColliderSerializer::SerializeToYAML(Ref<MeshColliderAsset>::Create(AssetHandle(42)));
    // The golden file ends with a newline, which the serializer leaves out.
    EXPECT_EQ(text + "\n", golden);
    Ref<MeshColliderAsset> back = Read(golden);
    EXPECT_EQ(back->ColliderMesh, 42u);
    EXPECT_EQ(back->VertexWeldTolerance, 0.1f);
    EXPECT_EQ(back->AreaTestEpsilon, 0.06f);
    EXPECT_TRUE(back->CheckZeroAreaTriangles);
    EXPECT_EQ(MeshColliderSerializer::SerializeToYAML(back) + "\n", golden);
}

TEST_F(MeshColliderSerializerTest, ReaderDefaultsAndBounds)
{
    Ref<MeshColliderAsset> empty = Read("{}");
    EXPECT_EQ(empty->ColliderMesh, 0u);
    EXPECT_EQ(empty->Friction, 0.1f);
    EXPECT_EQ(empty->Restitution, 0.05f);
    // An absent key reads as false, although a new collider has this check switched on, as the
    // golden text shows. The other defaults checked here are not reversed in this way.
    EXPECT_FALSE(empty->CheckZeroAreaTriangles);
    EXPECT_EQ(empty->ColliderScale, glm::vec3(1.0f));

    struct Case {
        const char* Text;
        float Tolerance;
        float Epsilon;
        uint8_t Complexity;
    };
    // Weld tolerance is held between 0.05 and 1: 5 becomes 1, and both 0.01 and NaN become 0.05.
    // The area epsilon has a lower bound of 0.06. The last case gives three fields the wrong kind
    // of value; each falls back to its default and the document as a whole still reads.
    const Case cases[] = {
        {"{VertexWeldTolerance: 5}", 1.0f, 0.06f, 0},
        {"{VertexWeldTolerance: 0.01}", 0.05f, 0.06f, 0},
        {"{VertexWeldTolerance: .nan}", 0.05f, 0.06f, 0},
        {"{AreaTestEpsilon: 0.01}", 0.1f, 0.06f, 0},
        {"{CollisionComplexity: 1}", 0.1f, 0.06f, 49}, // the character '1'
        {"{CollisionComplexity: \"\\x02\"}", 0.1f, 0.06f, 2},
        {"{ColliderMesh: [1], ColliderScale: [1, x, 1], CollisionComplexity: {}}", 0.1f, 0.06f, 0},
    };
    for (const Case& c : cases) {
        Ref<MeshColliderAsset> collider = Read(c.Text);
        EXPECT_EQ(collider->VertexWeldTolerance, c.Tolerance) << c.Text;
        EXPECT_EQ(collider->AreaTestEpsilon, c.Epsilon) << c.Text;
        EXPECT_EQ(collider->CollisionComplexity, c.Complexity) << c.Text;
        EXPECT_EQ(collider->ColliderScale, glm::vec3(1.0f)) << c.Text;
        EXPECT_EQ(collider->ColliderMesh, 0u) << c.Text;
    }

    // Documents that do not parse or whose root is not a map are refused, and the collider passed
    // in must keep its mesh handle of 5.
    Ref<MeshColliderAsset> untouched = Ref<MeshColliderAsset>::Create(AssetHandle(5));
    std::string error;
    for (const char* bad : {"5", "[a: {", "- 1"}) {
        EXPECT_FALSE(MeshColliderSerializer::DeserializeFromYAML(bad, untouched, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(untouched->ColliderMesh, 5u);
}

TEST_F(MeshColliderSerializerTest, FilesOnlyInsideTheAssetDirectoryAndFailedSavesKeepTheOldFile)
{
    AssetImporter::Init();
    MeshColliderSerializer serializer;
    Ref<MeshColliderAsset> collider = Ref<MeshColliderAsset>::Create(AssetHandle(9));
    serializer.Serialize(Metadata("Colliders/crate.tmc"), collider); // the folder does not exist
    // The capture starts after the save into the missing folder, so an open failure from that call
    // cannot satisfy the check for the locked file below.
    LogCapture log;
    serializer.Serialize(Metadata("crate.tmc"), collider);
    Ref<Asset> loaded;
    ASSERT_TRUE(AssetImporter::TryLoadData(Metadata("crate.tmc"), loaded));
    // The asset's own handle comes from the metadata, and the mesh handle 9 from the file.
    EXPECT_EQ(loaded->Handle, 77u);
    EXPECT_EQ(loaded.As<MeshColliderAsset>()->ColliderMesh, 9u);

    // A file that cannot be replaced keeps its old text, and the failure is reported.
    serializer.Serialize(Metadata("locked.tmc"), collider);
    const std::string old = ReadTextFile(m_Dir.Path() / "Assets" / "locked.tmc");
    // Saving goes through a neighbouring file with this suffix. A directory of that name makes
    // opening it fail, while the real file could still be written.
    std::filesystem::create_directories(m_Dir.Path() / "Assets" / "locked.tmc.saving");
    // The changed mesh handle makes the new text differ from the old, so an overwrite would show.
    collider->ColliderMesh = 10;
    serializer.Serialize(Metadata("locked.tmc"), collider);
    EXPECT_TRUE(log.Contains("Failed to open mesh collider file for writing: ")) << log.Text();
    EXPECT_EQ(ReadTextFile(m_Dir.Path() / "Assets" / "locked.tmc"), old);
    // The target folder exists, so a missing folder cannot be the reason that no file appears in
    // it.
    std::filesystem::create_directories(m_Dir.Path() / "outside");
    serializer.Serialize(Metadata("../outside/x.tmc"), collider);
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "outside" / "x.tmc"));
    EXPECT_TRUE(log.Contains("[AssetManager] Asset path '../outside/x.tmc' (handle 77) is outside the asset "
                             "directory")) << log.Text();
    // The same path is refused for loading as well as for saving.
    EXPECT_FALSE(serializer.TryLoadData(Metadata("../outside/x.tmc"), loaded));

    // Not YAML: a failed load, named.
    { std::ofstream(m_Dir.Path() / "Assets" / "bad.tmc") << "[a: {"; }
    EXPECT_FALSE(serializer.TryLoadData(Metadata("bad.tmc"), loaded));
    EXPECT_TRUE(log.Contains("[Serialization] Failed to read mesh collider ")) << log.Text();
    AssetImporter::Shutdown();
}

TEST_F(MeshColliderSerializerTest, PackRecordIsTheTextAsAString)
{
    class OneAsset : public StubAssetManager<> {
    public:
        Ref<Asset> Collider;
        // Every handle but 3 gives null, which provides the failing case for handle 4 below.
        Ref<Asset> GetAsset(AssetHandle handle) override { return handle == 3 ? Collider : nullptr; }
    };
    Ref<OneAsset> manager = Ref<OneAsset>::Create();
    Ref<MeshColliderAsset> collider = Ref<MeshColliderAsset>::Create(AssetHandle(42));
    collider->Friction = 0.75f;
    manager->Collider = collider;
    Project::SetActiveAssetManager(manager);

    MeshColliderSerializer serializer;
    const std::filesystem::path pack = m_Dir.Path() / "pack.bin";
    AssetSerializationInfo info;
    {
        FileStreamWriter writer(pack);
        writer.WriteZero(4);
        // The refused asset must not move the writer: the next record is still expected at offset
        // 4, right after the four zero bytes.
        EXPECT_FALSE(serializer.SerializeToAssetPack(4, writer, info));
        ASSERT_TRUE(serializer.SerializeToAssetPack(3, writer, info));
    }
    const std::string text = MeshColliderSerializer::SerializeToYAML(collider);
    EXPECT_EQ(info.Offset, 4u);
    // Eight bytes come on top of the characters of the string.
    EXPECT_EQ(info.Size, 8 + text.size());
    FileStreamReader reader(pack);
    AssetPackAssetInfo record;
    record.PackedOffset = info.Offset;
    Ref<Asset> back = serializer.DeserializeFromAssetPack(reader, record);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.As<MeshColliderAsset>()->Friction, 0.75f);
    // TearDown resets only the project, so the manager set in this test is removed here.
    Project::SetActiveAssetManager(nullptr);
}
