/*
 * Checks how prefabs become YAML text and come back, and how the importer treats prefab and scene
 * files. The fixture gives each of its tests a project in a temporary directory, makes it active
 * before the importer starts, and takes both down in reverse order. The round trip calls the
 * serializer directly, while the load tests go through the importer with metadata made by hand.
 * The last test needs no project and reads from a buffer in memory.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Scene/Serialization/PrefabSerializer.h"
#include "Tovin/Scene/Serialization/SceneAssetSerializer.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Prefab.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/MemoryStreamReader.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class PrefabSerializerTest : public testing::Test {
protected:
    void SetUp() override
    {
        Ref<Project> project = Ref<Project>::Create();
        project->Config.ProjectDirectory = m_Dir.Path();
        project->Config.AssetDirectory = "Assets";
        // The directory has to exist on disk, since the tests write into it with ofstream, which
        // creates files but no directories.
        std::filesystem::create_directories(m_Dir.Path() / "Assets");
        Project::SetActiveProject(project);
        AssetImporter::Init();
    }
    void TearDown() override
    {
        AssetImporter::Shutdown();
        Project::SetActiveProject(nullptr);
    }

    // Each record carries handle 88, so a test can tell that a loaded asset took its handle from
    // the metadata.
    static AssetMetadata Metadata(const char* path, AssetType type = AssetType::Prefab)
    {
        AssetMetadata metadata;
        metadata.Handle = 88;
        metadata.Type = type;
        metadata.FilePath = path;
        return metadata;
    }

    TempDirectory m_Dir;
};

} // namespace

TEST_F(PrefabSerializerTest, EntitiesAreWrittenInRegistryOrder)
{
    Ref<Prefab> prefab = Ref<Prefab>::Create();
    // A prefab without entities still writes its key, with an empty list and no newline at the
    // end.
    EXPECT_EQ(PrefabSerializer::SerializeToYAML(prefab), "Prefab:\n  []");

    Scene& scene = *prefab->Scene;
    // The ids come as 30, 10, 40 and 20, sorted neither up nor down, so registry order cannot be
    // confused with an order by id.
    Entity crate = scene.CreateEntityWithID(30, EntityDomain::Client, "Crate");
    Entity lid = scene.CreateEntityWithID(10, EntityDomain::Client, "Lid");
    Entity gone = scene.CreateEntityWithID(40, EntityDomain::Client, "Gone");
    Entity label = scene.CreateEntityWithID(20, EntityDomain::Both, "Label");
    lid.SetParent(crate);
    label.SetParent(crate);
    crate.AddComponent<BoxColliderComponent>().HalfSize = {1.0f, 0.5f, 0.25f};
    lid.AddComponent<RigidBodyComponent>().Mass = 2.0f;
    scene.DestroyEntity(gone);
    Entity(scene.GetRegistry().Create(), &scene); // no IDComponent: not written

    const std::string text = PrefabSerializer::SerializeToYAML(prefab);
    const std::string golden = ReadTextFile(std::filesystem::path(TV_TEST_DATA_DIR) / "crate.tprefab");
    ASSERT_FALSE(golden.empty());
    // The serializer's text ends without a newline and the golden file ends with one, so one is
    // added for the comparison.
    EXPECT_EQ(text + "\n", golden);

    // A read creates the entities in file order, so writing it lists them the other way round; a second
    // round trip gives the golden text again.
    auto roundTrip = [](const std::string& from) {
        Ref<Prefab> back = Ref<Prefab>::Create();
        std::string error;
        EXPECT_TRUE(PrefabSerializer::DeserializeFromYAML(from, back, error)) << error;
        // Entity 10 is the lid; its mass shows that component values survive the read, not only
        // the entities.
        EXPECT_EQ(back->Scene->GetEntityWithUUID(10).GetComponent<RigidBodyComponent>().Mass, 2.0f);
        return PrefabSerializer::SerializeToYAML(back) + "\n";
    };
    const std::string reversed = roundTrip(golden);
    // One trip must change the order. Otherwise the match after the second trip would not show
    // that two reversals cancel out.
    EXPECT_NE(reversed, golden);
    EXPECT_EQ(roundTrip(reversed), golden);
}

TEST_F(PrefabSerializerTest, OtherDocumentsAreRefused)
{
    LogCapture log;
    // Three kinds of bad input: a map without the Prefab key, a bare number, and text that does
    // not parse as YAML. The temporary stream closes the file before the importer opens it.
    for (const char* text : {"Scene: Level\nEntities: []", "5", "[a: {"}) {
        { std::ofstream(m_Dir.Path() / "Assets" / "x.tprefab") << text; }
        Ref<Asset> asset;
        EXPECT_FALSE(AssetImporter::TryLoadData(Metadata("x.tprefab"), asset)) << text;
        EXPECT_FALSE(asset);
    }
    EXPECT_TRUE(log.Contains("[Serialization] Failed to read prefab ")) << log.Text();

    { std::ofstream(m_Dir.Path() / "Assets" / "empty.tprefab") << "Prefab: []"; }
    Ref<Asset> asset;
    // An empty list is a valid prefab, unlike the inputs above.
    ASSERT_TRUE(AssetImporter::TryLoadData(Metadata("empty.tprefab"), asset));
    EXPECT_EQ(asset->Handle, 88u);
    EXPECT_EQ(asset->GetAssetType(), AssetType::Prefab);
}

TEST_F(PrefabSerializerTest, SceneAssetsLoadAsEmptyPlaceholders)
{
    Ref<Asset> asset;
    // The test writes no Level.tscene, so the load succeeds without the file and gives an empty
    // scene that carries the handle.
    ASSERT_TRUE(AssetImporter::TryLoadData(Metadata("Level.tscene", AssetType::Scene), asset));
    Ref<Scene> scene = asset.As<Scene>();
    EXPECT_EQ(scene->GetName(), "SceneAsset");
    EXPECT_EQ(scene->Handle, 88u);
    EXPECT_TRUE(scene->GetEntityMap().empty());
}

// Scenes sit in the pack's scene table: a scene asked for through the asset table is refused with an error.
TEST(SceneAssetSerializerTest, TheAssetTableSlotRefusesScenes)
{
    const uint8_t bytes[16] = {};
    MemoryStreamReader reader(bytes);
    LogCapture log;
    // The 8 in the record is the position that the error message repeats.
    EXPECT_FALSE(SceneAssetSerializer().DeserializeFromAssetPack(reader, AssetPackAssetInfo { 8, 4, AssetType::Scene }));
    EXPECT_TRUE(log.Contains("The asset record at 8 is read as a scene, but scenes are read from the pack's scene table"));
}
