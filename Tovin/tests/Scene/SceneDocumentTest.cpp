/*
 * Checks how a whole scene document is written, and how it is read back from a .tscene file, from
 * YAML text and from a record in an asset pack. Good input must give the same kind of scene by
 * file and by pack, and bad input a failure that names the file or the pack offset. Scratch files
 * live in m_Dir, and a new scene is made for each load, because a load fills the scene it is given
 * and leaves a hash in it. The later tests pin the written text: its order, what it leaves out and
 * when a write is skipped.
 */
#include <filesystem>

#include "SceneYAMLTestSupport.h"
#include "Support/TestSupport.h"
#include "Tovin/Scene/SceneSettings.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/FileStream.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class SceneDocumentTest : public SceneYAMLTest {
protected:
    Ref<Scene> NewScene(const std::string& name = "UntitledScene") { return Ref<Scene>::Create(name, false, false); }

    // Writes the text as a pack string record after some leading bytes and reads it back.
    bool ReadThroughPack(const Ref<Scene>& scene, const std::string& text, uint64_t sizeCut = 0, int64_t indexSizeChange = 0)
    {
        const std::filesystem::path path = m_Dir.Path() / "scene.bin";
        AssetPackSceneInfo info;
        {
            FileStreamWriter writer(path);
            // Thirteen bytes put the record at offset 13 and not at the start, so a reader that
            // ignored PackedOffset would fail. The messages checked below name that 13.
            writer.WriteZero(13);
            info.PackedOffset = writer.GetStreamPosition();
            writer.WriteString(text);
            // The size covers the 8-byte length as well as the text: "Scene: A" gives 8 + 8 = 16.
            // A non-zero indexSizeChange makes only the index wrong, while the bytes of the record
            // stay right.
            info.PackedSize = writer.GetStreamPosition() - info.PackedOffset + indexSizeChange;
            // With more bytes behind the record, an index entry that is a little too long still
            // ends inside the file, so the mismatch has to be found by comparing sizes and not by
            // reaching the end.
            writer.WriteString("trailing record");
        }
        // The inner scope has closed the writer, so all its bytes count in file_size and are there
        // for the reader.
        if (sizeCut)
            std::filesystem::resize_file(path, std::filesystem::file_size(path) - sizeCut);
        FileStreamReader reader(path);
        return SceneSerializer(scene).DeserializeFromAssetPack(reader, info);
    }

    TempDirectory m_Dir;
};

} // namespace

TEST_F(SceneDocumentTest, ANameAloneGivesAnEmptySceneOnBothPaths)
{
    Ref<Scene> scene = NewScene();
    ASSERT_TRUE(ReadThroughPack(scene, "Scene: Level1"));
    EXPECT_EQ(scene->GetName(), "Level1");
    // Settings that the document does not mention keep the defaults of SceneSettings.
    EXPECT_EQ(scene->GetSettings().StrictUIHz, SceneSettings().StrictUIHz);
    EXPECT_TRUE(scene->GetPrefabManager().GetInstances().empty());

    WriteTextFile(m_Dir.Path() / "L.tscene", "Scene: Level1\n");
    Ref<Scene> fromFile = NewScene();
    EXPECT_TRUE(SceneSerializer(fromFile).Deserialize(m_Dir.Path() / "L.tscene"));
    EXPECT_NE(fromFile->GetLastSerializedHash(), 0u);
}

TEST_F(SceneDocumentTest, UnreadableDocumentsFailWithTheFileOrPackOffset)
{
    LogCapture log;
    // Four ways to fail: no Scene key, a map where the name belongs, an instance ID that is not a
    // number, and a path with no file behind it.
    WriteTextFile(m_Dir.Path() / "empty.tscene", "Entities: []\n");
    WriteTextFile(m_Dir.Path() / "map.tscene", "Scene: {a: 1}\n");
    WriteTextFile(m_Dir.Path() / "instances.tscene", "Scene: A\nPrefabManager: [{PrefabID: 1, Instances: [x]}]\n");
    for (const char* name : {"empty.tscene", "map.tscene", "instances.tscene", "missing.tscene"}) {
        SceneLoadProgress progress;
        EXPECT_FALSE(SceneSerializer(NewScene()).Deserialize(m_Dir.Path() / name, &progress)) << name;
        EXPECT_TRUE(progress.HasFailed) << name;
        const std::string expected = "Failed to deserialize scene '" + (m_Dir.Path() / name).string() + "': ";
        // The captured text piles up over the loop, but the expected part holds the file name, so
        // one round cannot pass on the message of another.
        EXPECT_NE(log.ConsoleText().find(expected), std::string::npos) << name << "\n" << log.ConsoleText();
        // With position 0, rfind can match only at the very start, which makes this a starts-with
        // check.
        EXPECT_EQ(progress.FailureMessage.rfind(expected, 0), 0u) << progress.FailureMessage;
    }

    EXPECT_FALSE(ReadThroughPack(NewScene(), "Entities: []"));
    EXPECT_FALSE(ReadThroughPack(NewScene(), "Scene: [a"));
    EXPECT_TRUE(log.Contains("[SceneSerializer] Failed to deserialize scene at pack offset 13: "));
    // The next failure has the same wording, so the earlier messages must go first.
    log.Clear();
    // The trailing record takes 8 + 15 = 23 bytes, so a cut of 27 also removes the last 4 of the 8
    // text bytes, while the index still gives 16.
    EXPECT_FALSE(ReadThroughPack(NewScene(), "Scene: A", 27));
    EXPECT_TRUE(log.Contains("Failed to deserialize scene at pack offset 13: ")) << log.Text();
}

TEST_F(SceneDocumentTest, APackRecordLongerOrShorterThanItsIndexEntryIsDamage)
{
    LogCapture log;
    // The right size is 16, so the index gives 12, 19 and 0 in turn: too short, too long, and too
    // small even for the length.
    for (int64_t change : { -4, 3, -16 }) {
        log.Clear();
        EXPECT_FALSE(ReadThroughPack(NewScene(), "Scene: A", 0, change)) << change;
        EXPECT_TRUE(log.Contains("[AssetPack] Damaged scene record in asset pack '" + (m_Dir.Path() / "scene.bin").string()
                                 + "' at byte 13: the index gives " + std::to_string(16 + change)
                                 + " bytes with its length, the record 8 bytes of text")) << log.Text();
    }
    // The unchanged size loads the same text, so the failures above come from the index entry
    // alone.
    EXPECT_TRUE(ReadThroughPack(NewScene(), "Scene: A"));
}

TEST_F(SceneDocumentTest, AutosaveFilesAreRewrittenOnlyWhenTheTextChanged)
{
    Ref<Scene> scene = NewScene("Level");
    const std::filesystem::path autosave = m_Dir.Path() / "L.auto";
    // This write stores the hash of the text in the scene. The marker then shows whether the
    // second write touched the file.
    SceneSerializer(scene).Serialize(autosave);
    WriteTextFile(autosave, "marker");
    SceneSerializer(scene).Serialize(autosave);
    EXPECT_EQ(ReadTextFile(autosave), "marker");

    const std::filesystem::path file = m_Dir.Path() / "L.tscene";
    // The scene and its text are the same as before, but a .tscene file is written again whatever
    // the stored hash says.
    SceneSerializer(scene).Serialize(file);
    WriteTextFile(file, "marker");
    SceneSerializer(scene).Serialize(file);
    EXPECT_NE(ReadTextFile(file), "marker");

    // A failed write is reported and leaves the hash alone, so the next autosave still goes out.
    LogCapture log;
    Ref<Scene> changed = NewScene("Changed");
    SceneSerializer(changed).Serialize(m_Dir.Path() / "missing" / "L.auto");
    EXPECT_TRUE(log.Contains("Failed to write scene file '" + (m_Dir.Path() / "missing" / "L.auto").string()));
    EXPECT_EQ(changed->GetLastSerializedHash(), 0u);
}

TEST_F(SceneDocumentTest, EntitiesInUuidOrderPrefabsAndNames)
{
    Ref<Scene> scene = NewScene("Order");
    // The ids are created out of order, and the largest one would come first if it were compared
    // as a signed number.
    for (uint64_t id : {5ull, 1ull, 0xFFFFFFFFFFFFFFFFull})
        scene->CreateEntityWithID(id, EntityDomain::Client);
    // A prefab with an empty instance list is left out of the text, while 71 with its one instance
    // is written.
    scene->GetPrefabManager().GetInstances()[70] = {};
    scene->GetPrefabManager().GetInstances()[71] = {5};
    YAML::Emitter out;
    SceneSerializer(scene).SerializeToYAML(out);
    const std::string text = out.c_str();
    // The line break in the pattern keeps "Entity: 1" from matching the start of
    // 18446744073709551615.
    const size_t first = text.find("- Entity: 1\n");
    const size_t second = text.find("- Entity: 5\n");
    const size_t third = text.find("- Entity: 18446744073709551615\n");
    // Just the last position needs this check: npos is the largest size_t, so a lost first or
    // second entry fails one of the comparisons below.
    EXPECT_NE(third, std::string::npos) << text;
    EXPECT_LT(first, second) << text;
    EXPECT_LT(second, third) << text;
    EXPECT_EQ(text.find("PrefabID: 70"), std::string::npos);
    EXPECT_NE(text.find("PrefabManager:\n  - PrefabID: 71\n    Instances:\n      - 5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("SceneAudio:\n  {}"), std::string::npos) << text;

    Ref<Scene> merged = NewScene();
    // Entries that repeat a PrefabID are joined in reading order, and repeated instances are kept:
    // [1] and [2, 2] give 1, 2, 2.
    ASSERT_TRUE(SceneSerializer(merged).DeserializeFromYAML(
        "Scene: M\nPrefabManager: [{PrefabID: 3, Instances: [1]}, {PrefabID: 3, Instances: [2, 2]}]"));
    EXPECT_EQ(merged->GetPrefabManager().GetInstances().at(3), (std::vector<UUID>{1, 2, 2}));

    // The name UntitledScene gives way to the file name, which loses its last extension only:
    // my.level.tscene becomes my.level.
    WriteTextFile(m_Dir.Path() / "my.level.tscene", "Scene: UntitledScene\n");
    Ref<Scene> named = NewScene();
    ASSERT_TRUE(SceneSerializer(named).Deserialize(m_Dir.Path() / "my.level.tscene"));
    EXPECT_EQ(named->GetName(), "my.level");
}

TEST_F(SceneDocumentTest, PrefabListsAndOverrideHashesAreWrittenInAscendingOrder)
{
    auto write = [](const Ref<Scene>& scene) {
        YAML::Emitter out;
        SceneSerializer(scene).SerializeToYAML(out);
        return std::string(out.c_str());
    };
    Ref<Scene> scene = NewScene("Prefabs");
    auto& instances = scene->GetPrefabManager().GetInstances();
    for (uint64_t prefab : {30u, 10u, 20u})
        instances[prefab] = {UUID(prefab + 1)};
    Entity entity = scene->CreateEntityWithID(5, EntityDomain::Client, "P", false);
    entity.AddComponent<PrefabComponent>().OverriddenComponentHashes = {300, 100, 200};
    const std::string first = write(scene);
    EXPECT_LT(first.find("PrefabID: 10"), first.find("PrefabID: 20"));
    EXPECT_LT(first.find("PrefabID: 20"), first.find("PrefabID: 30"));
    const size_t hashes = first.find("OverriddenComponentHashes");
    ASSERT_NE(hashes, std::string::npos) << first;
    EXPECT_LT(first.find("- 100", hashes), first.find("- 200", hashes));
    EXPECT_LT(first.find("- 200", hashes), first.find("- 300", hashes));

    Ref<Scene> read = NewScene();
    ASSERT_TRUE(SceneSerializer(read).DeserializeFromYAML(first));
    // Equal text after a round trip shows that the order does not depend on how the scene was
    // filled, by hand or by a load.
    EXPECT_EQ(write(read), first);
}
