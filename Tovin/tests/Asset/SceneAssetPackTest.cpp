/*
 * Packs a scene and a prefab through AssetImporter and compares the records with their text. The
 * fixture writes both files and their registry to a temporary project, then activates it with the
 * editor manager. Pack returns the written bytes and fills in the record's offset and size, which
 * RecordText uses to read the string back. The scene test shows that a record follows the saved
 * file and not a scene being edited; the prefab test also loads its record again.
 */
#include <gtest/gtest.h>

#include "Support/AssetFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Scene/Prefab.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

constexpr AssetHandle SceneHandle = 1100;
constexpr AssetHandle PrefabHandle = 1200;

// Compared character for character with the packed text, so spacing, key order and number format
// all matter. The last newline is not part of the record, which is why the test adds one before
// comparing.
const char* const kPrefabText = "Prefab:\n"
                                "  - Entity: 30\n"
                                "    Domain: Client\n"
                                "    TagComponent:\n"
                                "      Tag: Crate\n"
                                "    Parent: 0\n"
                                "    Children:\n"
                                "      []\n"
                                "    TransformComponent:\n"
                                "      Position: [0, 2, 0]\n"
                                "      Rotation: [0, 0, 0]\n"
                                "      Scale: [1, 1, 1]\n";

// A project holding one scene (a "Crate" entity at UUID 30) and one prefab, both registered, active with
// the editor manager.
class SceneAssetPackTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetMainThread();
        Ref<Scene> scene = Ref<Scene>::Create("Level", true, false);
        scene->CreateEntityWithID(30, EntityDomain::Client, "Crate");
        std::filesystem::create_directories(m_Project.AssetDirectory() / "Scenes");
        SceneSerializer(scene).Serialize(ScenePath());
        m_Project.Write("Prefabs/Crate.tprefab", kPrefabText);
        m_Project.WriteRegistry({ { uint64_t(SceneHandle), "Scenes/Level.tscene", "Scene" },
                                  { uint64_t(PrefabHandle), "Prefabs/Crate.tprefab", "Prefab" } });
        // Built last, when both files and the registry that names them are on disk.
        m_Editor.emplace(m_Project);
    }
    void TearDown() override { m_Editor.reset(); }

    std::filesystem::path ScenePath() const { return m_Project.AssetDirectory() / "Scenes" / "Level.tscene"; }

    // The record the importer writes for the asset, after 4 bytes of other data; empty when it refuses.
    static std::string Pack(AssetHandle handle, AssetType type, AssetSerializationInfo& info)
    {
        Buffer buffer;
        std::string bytes;
        {
            // The writer has its own scope so that it is gone before Release frees the buffer it
            // writes into.
            MemoryStreamWriter stream(buffer, 1 << 16);
            // Moves the record away from the start: a correct Offset is 4, and code that assumed 0
            // would be noticed.
            stream.WriteRaw<uint32_t>(0xABCD);
            if (AssetImporter::SerializeToAssetPack(handle, type, stream, info))
                bytes.assign(reinterpret_cast<const char*>(buffer.Data), stream.GetStreamPosition());
        }
        buffer.Release();
        return bytes;
    }

    // The span points into the string without copying, so the string must outlive any reader built
    // on it.
    static std::span<const uint8_t> AsBytes(const std::string& bytes)
    {
        return { reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size() };
    }

    // The string record at the info's offset.
    static std::string RecordText(const std::string& bytes, const AssetSerializationInfo& info)
    {
        MemoryStreamReader reader(AsBytes(bytes));
        reader.SetStreamPosition(info.Offset);
        std::string text;
        reader.ReadString(text);
        return text;
    }

    TestProject m_Project;
    std::optional<ActiveEditorProject> m_Editor;
};

} // namespace

TEST_F(SceneAssetPackTest, ScenesArePackedAsTheirFilesStand)
{
    AssetSerializationInfo first;
    const std::string bytes = Pack(SceneHandle, AssetType::Scene, first);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(first.Offset, 4u);
    // Size covers the record alone, without the four bytes in front of it.
    EXPECT_EQ(first.Size, bytes.size() - 4);
    EXPECT_EQ(RecordText(bytes, first), ReadTextFile(ScenePath()));

    // The scene opened and edited in memory, not saved: the pack still gets the file's state.
    Ref<Scene> open = Ref<Scene>::Create("Level", true, false);
    ASSERT_TRUE(SceneSerializer(open).Deserialize(ScenePath()));
    open->GetEntityWithUUID(30).GetComponent<TransformComponent>().Translation = { 5.0f, 0.0f, 0.0f };
    open->CreateEntityWithID(40, EntityDomain::Client, "Added");
    AssetSerializationInfo second;
    // Comparing all the bytes shows that neither the moved Crate nor the added entity reached the
    // record.
    EXPECT_EQ(Pack(SceneHandle, AssetType::Scene, second), bytes);
    EXPECT_EQ(second.Offset, first.Offset);
    EXPECT_EQ(second.Size, first.Size);

    // Saved, the edit reaches the next pack.
    open->Handle = SceneHandle;
    // The metadata carries the registered path, so this save replaces Level.tscene, the file the
    // next Pack takes its text from.
    AssetImporter::Serialize(m_Editor->Manager()->GetMetadata(SceneHandle), open);
    AssetSerializationInfo saved;
    const std::string edited = Pack(SceneHandle, AssetType::Scene, saved);
    EXPECT_NE(edited, bytes);
    EXPECT_EQ(RecordText(edited, saved), ReadTextFile(ScenePath()));
    EXPECT_NE(RecordText(edited, saved).find("Tag: Added"), std::string::npos);
}

TEST_F(SceneAssetPackTest, PrefabsArePackedAsOneStringRecord)
{
    AssetSerializationInfo info;
    const std::string bytes = Pack(PrefabHandle, AssetType::Prefab, info);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(info.Offset, 4u);
    const std::string text = RecordText(bytes, info);
    // The string record takes eight bytes more than its text. A text of 240 characters would give
    // Size 248, and with Offset 4 the stream would end at 252.
    EXPECT_EQ(info.Size, 8 + text.size());
    EXPECT_EQ(info.Offset + info.Size, bytes.size());
    EXPECT_EQ(text + "\n", kPrefabText);

    // Read back through the pack slot: the same entity.
    MemoryStreamReader reader(AsBytes(bytes));
    AssetPackAssetInfo record;
    record.PackedOffset = info.Offset;
    record.PackedSize = info.Size;
    record.Type = AssetType::Prefab;
    Ref<Asset> asset = AssetImporter::DeserializeFromAssetPack(reader, record);
    ASSERT_TRUE(asset);
    Entity crate = asset.As<Prefab>()->Scene->GetEntityWithUUID(30);
    ASSERT_TRUE(crate.IsValid());
    // The 2 comes from the Position line of the prefab text, so the components were read back and
    // not just the entity.
    EXPECT_EQ(crate.GetComponent<TransformComponent>().Translation.y, 2.0f);
}
