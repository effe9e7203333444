/*
 * Builds asset pack files byte by byte, loads them with AssetPack and checks lookups, loaded
 * records and error messages. The fixture registers two small serializers that return a record's
 * bytes as an asset, so a test can tell from the text which record was read. Sizes and offsets are
 * worked out from the file's layout: a 16-byte header, 20 bytes of index start, 30 bytes per scene
 * and 32 per asset, followed by the records. A change to that layout means changing the numbers in
 * the tests too.
 */
#include <gtest/gtest.h>

#include "Support/FileFixtures.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetSerializer.h"
#include "Tovin/Scene/Serialization/SceneAssetSerializer.h"
#include "Tovin/Asset/AssetPack.h"
#include "Tovin/Serialization/StreamReader.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
    // Holds the raw bytes of its record, so a test sees which record a load used.
    class RecordAsset : public Asset {
    public:
        RecordAsset(std::string bytes, AssetType type) : Bytes(std::move(bytes)), m_Type(type) {}
        AssetType GetAssetType() const override { return m_Type; }
        std::string Bytes;

    private:
        AssetType m_Type;
    };

    class RecordSerializer : public PendingAssetSerializer {
    public:
        Ref<Asset> DeserializeFromAssetPack(StreamReader& stream, const AssetPackAssetInfo& info) const override
        {
            // The offset counts from the start of the file, not from the end of the index.
            stream.SetStreamPosition(info.PackedOffset);
            std::string bytes(info.PackedSize, '\0');
            stream.ReadData(bytes.data(), bytes.size());
            // A read that fails turns into a null asset instead of one with partly filled bytes.
            return stream.IsStreamGood() ? Ref<Asset>(Ref<RecordAsset>::Create(bytes, AssetType::Texture)) : nullptr;
        }
    };

    class SceneDocumentSerializer : public SceneAssetSerializer {
    public:
        Ref<Asset> DeserializeSceneFromAssetPack(StreamReader& stream, const AssetPackSceneInfo& info) const override
        {
            stream.SetStreamPosition(info.PackedOffset);
            std::string yaml;
            // The stored string carries its own length, so PackedSize is not consulted here.
            stream.ReadString(yaml);
            return stream.IsStreamGood() ? Ref<Asset>(Ref<RecordAsset>::Create(yaml, AssetType::Scene)) : nullptr;
        }
    };

    // A failed load becomes the text "<null>", which gives a readable mismatch instead of a null
    // access.
    std::string RecordOf(const Ref<Asset>& asset) { return asset ? asset.As<RecordAsset>()->Bytes : "<null>"; }

    class AssetPackTest : public testing::Test {
    protected:
        void SetUp() override
        {
            AssetImporter::Init();
            // Registered after Init, so these are the serializers in use while the test runs.
            AssetImporter::SetSerializerForTesting(AssetType::Texture, std::make_unique<RecordSerializer>());
            AssetImporter::SetSerializerForTesting(AssetType::Scene, std::make_unique<SceneDocumentSerializer>());
        }
        void TearDown() override { AssetImporter::Shutdown(); }

        // Writes to the same path each time, replacing the file of an earlier call in the same
        // test.
        Ref<AssetPack> Load(const ByteBuilder& bytes)
        {
            bytes.WriteTo(Path());
            return AssetPack::Load(Path());
        }
        std::filesystem::path Path() const { return m_Dir.Path() / "AssetPack.tap"; }

        TempDirectory m_Dir;
        LogCapture m_Log;
    };
}

TEST_F(AssetPackTest, ReadsTheGoldenPack)
{
    // The index ends at 16 + 20 + 30 + 32 = 98. The records add 4 bytes for "tex!", 8 + 8 for
    // "Scene: A" and 8 + 3 for "abc", which makes 129. The truncation test below depends on the
    // 98.
    ASSERT_EQ(GoldenPack().Size(), 129u);
    Ref<AssetPack> pack = Load(GoldenPack());
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->GetBuildVersion(), 7u);
    EXPECT_TRUE(pack->IsAssetHandleValid(5));
    EXPECT_TRUE(pack->IsAssetHandleValid(11));
    EXPECT_FALSE(pack->IsAssetHandleValid(0));
    EXPECT_FALSE(pack->IsAssetHandleValid(12));
    // Scene 0 names no scene of this pack, yet the asset is found.
    EXPECT_EQ(pack->GetAssetType(0, 11), AssetType::Texture);
    EXPECT_EQ(pack->GetAssetType(5, 12), AssetType::None);

    Ref<Asset> asset = pack->LoadAsset(0, 11);
    ASSERT_TRUE(asset);
    EXPECT_EQ(RecordOf(asset), "tex!");
    // The test serializer sets no handle, so this one was assigned by the pack while loading.
    EXPECT_EQ(uint64_t(asset->Handle), 11u);
    EXPECT_FALSE(pack->LoadAsset(5, 12));

    Ref<Asset> scene = pack->LoadScene<Asset>(5);
    ASSERT_TRUE(scene);
    EXPECT_EQ(RecordOf(scene), "Scene: A");
    EXPECT_EQ(uint64_t(scene->Handle), 5u);
    // Handle 11 is valid, but it is an asset and not a scene.
    EXPECT_FALSE(pack->LoadScene<Asset>(11));

    Buffer app = pack->ReadAppBinary();
    EXPECT_EQ(std::string(app.As<char>(), app.Size), "abc");
    app.Release();
    EXPECT_TRUE(m_Log.Contains("trace: [AssetPack] Deserialized index with 1 scenes from AssetPack"));
}

TEST_F(AssetPackTest, SceneOrderDecidesWhichRecordAnAssetUses)
{
    ByteBuilder bytes = PackHeader(1);
    // The first byte after the index: 16 + 20 + 60 + 64 = 160. "s9" is then at 164, "s5" at 166
    // and the app binary at 168.
    const uint64_t records = 16 + 20 + 2 * 30 + 2 * 32;
    // Scene 9 comes first in the file; lookups still go by ascending scene handle.
    PackIndex(bytes, records + 8, 8, { { 9, records, 4, 0, { { 11, records + 4, 2, 8, 0 } } },
                                       { 5, records, 4, 0, { { 11, records + 6, 2, 8, 0 } } } });
    bytes.Raw("....").Raw("s9").Raw("s5").U64(0);
    Ref<AssetPack> pack = Load(bytes);
    ASSERT_TRUE(pack);
    // Asset 11 is in both scenes with different records. Naming scene 9 picks its own record; with
    // 0 or the unknown scene 7 the lowest scene handle that has the asset wins, which is 5.
    EXPECT_EQ(RecordOf(pack->LoadAsset(9, 11)), "s9");
    EXPECT_EQ(RecordOf(pack->LoadAsset(0, 11)), "s5");
    EXPECT_EQ(RecordOf(pack->LoadAsset(7, 11)), "s5");

    // The record is just a length of 0, which is valid: the buffer is empty and no error is
    // logged.
    Buffer empty = pack->ReadAppBinary();
    EXPECT_FALSE(empty);
    EXPECT_FALSE(m_Log.Contains("error"));
}

TEST_F(AssetPackTest, EmptyPackAndRepeatedScenes)
{
    ByteBuilder empty = PackHeader(2);
    // With no scenes the index ends at 16 + 20 = 36, and the app binary record begins there.
    PackIndex(empty, 36, 8, {}).U64(0);
    Ref<AssetPack> pack = Load(empty);
    ASSERT_TRUE(pack);
    for (uint64_t handle : { 0, 1, 5, 11 }) {
        EXPECT_FALSE(pack->IsAssetHandleValid(handle));
        EXPECT_FALSE(pack->LoadAsset(0, handle));
        EXPECT_FALSE(pack->LoadScene<Asset>(handle));
        EXPECT_EQ(pack->GetAssetType(0, handle), AssetType::None);
    }

    ByteBuilder twice = PackHeader(3);
    const uint64_t records = 16 + 20 + 2 * 30 + 2 * 32;
    // Scene 5 is listed twice with one asset each. The entries are merged: both assets are kept,
    // and the flags of the later entry replace the earlier ones.
    PackIndex(twice, records, 8, { { 5, records, 8, 1, { { 11, records, 1, 8, 0 } } },
                                   { 5, records, 8, 2, { { 12, records, 1, 13, 0 } } } });
    twice.U64(0);
    pack = Load(twice);
    ASSERT_TRUE(pack);
    const AssetPackSceneInfo& scene = pack->GetFile().Index.Scenes.at(5);
    EXPECT_EQ(scene.Flags, 2u);
    EXPECT_EQ(scene.Assets.size(), 2u);
    EXPECT_EQ(pack->GetAssetType(5, 12), AssetType::Font);
}

TEST_F(AssetPackTest, AppBinaryMustMatchItsIndexSize)
{
    const std::string payload(100, 'x');
    // The right size is 108: an 8-byte length and 100 bytes of text. With 107 or 0 the pack itself
    // still loads, and the mismatch is reported when the app binary is read.
    for (uint64_t size : { 108u, 107u, 0u }) {
        m_Log.Clear();
        ByteBuilder bytes = PackHeader(1);
        PackIndex(bytes, 36, size, {}).Str(payload);
        Ref<AssetPack> pack = Load(bytes);
        ASSERT_TRUE(pack) << size;
        Buffer app = pack->ReadAppBinary();
        if (size == 108) {
            EXPECT_EQ(std::string(app.As<char>(), app.Size), payload);
        } else {
            EXPECT_FALSE(app) << size;
            EXPECT_EQ(app.Size, 0u) << size;
            EXPECT_TRUE(m_Log.Contains("error: [AssetPack] Damaged app binary record in asset pack '" + Path().string() + "' at byte 36")) << m_Log.Text();
        }
        app.Release();
    }
}

TEST_F(AssetPackTest, RejectedPacks)
{
    ByteBuilder version2 = PackHeader(1, 2);
    PackIndex(version2, 36, 8, {}).U64(0);
    // The version is the current one here, so the magic number is all that can cause the refusal.
    ByteBuilder magic = PackHeader(1, 3, 0x12345678);
    PackIndex(magic, 36, 8, {}).U64(0);
    struct Case { const char* Name; const ByteBuilder* Bytes; const char* Message; };
    for (const Case& c : { Case { "version 2", &version2, "error: AssetPack version 2 is not compatible with current version 3" },
                           Case { "magic", &magic, nullptr }, Case { "missing", nullptr, nullptr } }) {
        m_Log.Clear();
        // Removes the previous case's file; otherwise the "missing" case would load that one.
        std::filesystem::remove(Path());
        Ref<AssetPack> pack = c.Bytes ? Load(*c.Bytes) : AssetPack::Load(Path());
        EXPECT_FALSE(pack) << c.Name;
        if (c.Message) {
            EXPECT_TRUE(m_Log.Contains(c.Message)) << m_Log.Text();
        }
        // "Damaged" is not used for a wrong version, a wrong magic number or a missing file.
        EXPECT_FALSE(m_Log.Contains("Damaged")) << m_Log.Text();
        EXPECT_TRUE(m_Log.Contains("error: [AssetPack] Failed to load asset pack '" + Path().string() + "'")) << c.Name;
    }
}

TEST_F(AssetPackTest, DamagedIndexIsRefusedWithItsOffset)
{
    // The tail is a number of zero bytes after the index, which sets how much room the file has
    // for records.
    auto pack = [](uint64_t appOffset, uint64_t appSize, std::vector<PackSceneEntry> scenes, size_t tail) {
        ByteBuilder bytes = PackHeader(1);
        PackIndex(bytes, appOffset, appSize, scenes).Zero(tail);
        return bytes;
    };
    ByteBuilder hugeSceneCount = PackHeader(1);
    // Written by hand because PackIndex takes its counts from the entries given. The count follows
    // the header and two 8-byte fields, so it is at byte 16 + 16 = 32.
    hugeSceneCount.U64(0).U64(0).U32(0xFFFFFFFF).Zero(64);
    ByteBuilder hugeAssetCount = PackHeader(1);
    // The scene's asset count comes after 26 bytes of its entry, at 36 + 26 = 62. At 32 bytes per
    // asset, 4294967295 assets need 137438953440 bytes, and just the 64 zeros are left.
    hugeAssetCount.U64(0).U64(0).U32(1).U64(5).U64(0).U64(0).U16(0).U32(0xFFFFFFFF).Zero(64);

    struct Case { const char* Name; ByteBuilder Bytes; const char* Expected; };
    const std::vector<Case> cases = {
        { "scene count", hugeSceneCount, "at byte 32: scene count 4294967295" },
        { "asset count", hugeAssetCount, "at byte 62: asset count 4294967295 of scene 5 needs 137438953440 bytes, 64 left" },
        { "scene record past the end", pack(0, 0, { { 5, 64, 8, 0, {} } }, 4), "at byte 36: record of scene 5 (offset 64, size 8)" },
        { "asset record past the end", pack(0, 0, { { 5, 0, 0, 0, { { 11, ~uint64_t(0), 2, 8, 0 } } } }, 0),
          "at byte 66: record of asset 11 (offset 18446744073709551615, size 2)" },
        { "app binary past the end", pack(30, 8, {}, 0), "at byte 16: app binary record (offset 30, size 8)" },
    };
    for (const Case& c : cases) {
        m_Log.Clear();
        EXPECT_FALSE(Load(c.Bytes)) << c.Name;
        EXPECT_TRUE(m_Log.Contains("Damaged asset pack '" + Path().string() + "' " + c.Expected)) << c.Name << "\n" << m_Log.Text();
        EXPECT_TRUE(m_Log.Contains("Failed to load asset pack")) << c.Name;
    }

    const ByteBuilder golden = GoldenPack();
    // Every length from 0 to 97 cuts the header or the index, so each one must be refused, the
    // empty file included.
    for (size_t size = 0; size < 98; size++) {
        m_Log.Clear();
        ByteBuilder::WriteBytes(Path(), golden.Prefix(size));
        EXPECT_FALSE(AssetPack::Load(Path())) << size;
        EXPECT_TRUE(m_Log.Contains("Damaged asset pack")) << size << "\n" << m_Log.Text();
    }
}

TEST_F(AssetPackTest, TypesWithoutASerializerLoadNothing)
{
    ByteBuilder bytes = PackHeader(1);
    // One scene with three assets, so the index ends at 16 + 20 + 30 + 96 = 162. All the records
    // point into the same 8 zero bytes, because the index accepts only records that lie inside the
    // file.
    const uint64_t records = 16 + 20 + 30 + 3 * 32;
    PackIndex(bytes, records, 8, { { 5, records, 8, 0, { { 1, records, 1, 14, 0 }, { 2, records, 1, 0, 0 }, { 3, records, 1, 8, 0 } } } });
    bytes.U64(0);
    Ref<AssetPack> pack = Load(bytes);
    ASSERT_TRUE(pack);
    EXPECT_FALSE(pack->LoadAsset(5, 1)); // Script
    EXPECT_FALSE(pack->LoadAsset(5, 2)); // None
    EXPECT_TRUE(pack->LoadAsset(5, 3));
    // Without serializers neither assets nor scenes can be loaded, but the handle check below
    // still succeeds because it needs only the index.
    AssetImporter::Shutdown();
    EXPECT_FALSE(pack->LoadAsset(5, 3));
    EXPECT_FALSE(pack->LoadScene<Asset>(5));
    EXPECT_TRUE(pack->IsAssetHandleValid(3));
}
