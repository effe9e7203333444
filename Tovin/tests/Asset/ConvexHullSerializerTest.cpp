/*
 * Checks the binary record that ConvexHullSerializer writes for a convex hull asset, both as a
 * file and as an asset pack entry. NewHeader builds the expected bytes independently of the
 * serializer, so the tests can compare a written file with it or damage a copy and expect a
 * particular log message. Metadata gives each file the same handle, 77, and the fixture makes a
 * test project active so that relative names resolve to its asset directory. The last test also
 * installs a stub asset manager, which records dependency calls and supplies the assets to pack.
 */
#include <gtest/gtest.h>

#include "Support/AssetFixtures.h"
#include "Support/ByteBuilder.h"
#include "Support/LogCapture.h"
#include "Support/StubAssetManager.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/ConvexHullAsset.h"
#include "Tovin/Asset/ConvexHullSerializer.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Serialization/FileStream.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class ConvexHullSerializerTest : public testing::Test {
protected:
    void SetUp() override { Project::SetActiveProject(m_Project.MakeProject()); }
    // The active project and asset manager are global state, so both are cleared here, including
    // the manager that only the dependency test installs.
    void TearDown() override
    {
        Project::SetActiveAssetManager(nullptr);
        Project::SetActiveProject(nullptr);
    }

    static AssetMetadata Metadata(const char* path)
    {
        AssetMetadata metadata;
        metadata.Handle = 77;
        metadata.Type = AssetType::ConvexHull;
        metadata.FilePath = path;
        return metadata;
    }
    std::filesystem::path File(const char* name) const { return m_Project.AssetDirectory() / name; }
    std::vector<uint8_t> Bytes(const char* name) const
    {
        const std::string text = ReadTextFile(File(name));
        return {text.begin(), text.end()};
    }

    // The header of a new asset, written by hand, up to (not including) the region count.
    static ByteBuilder NewHeader()
    {
        // The header is 43 bytes: 4 for the tag, 2 for the version, 8 for the 64-bit field, 1 for
        // the byte and 28 for the seven 4-byte values. The region count therefore sits at byte 43
        // and, with no regions, the hull count at byte 47.
        ByteBuilder bytes;
        bytes.Raw("VHCH").U16(1).U64(0).U8(1).F32(0.05f).Put(int32_t(-1)).Put(int32_t(256)).U32(400000);
        bytes.F32(0.001f).F32(0.0001f).U32(1);
        return bytes;
    }

    static Ref<ConvexHullAsset> Tetrahedron()
    {
        Ref<ConvexHullAsset> asset = ConvexHullAsset::Create();
        // Four vertices and twelve indices, three for each of the four faces.
        asset->Hulls.push_back({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}});
        return asset;
    }

    TestProject m_Project;
    ConvexHullSerializer m_Serializer;
};

} // namespace

TEST_F(ConvexHullSerializerTest, WritesTheRecordByteForByteAndReadsItBack)
{
    m_Serializer.Serialize(Metadata("new.tchull"), ConvexHullAsset::Create());
    EXPECT_EQ(Bytes("new.tchull"), NewHeader().U32(0).U32(0).Bytes());

    Ref<ConvexHullAsset> written = Tetrahedron();
    written->SourceMesh = 5;
    written->Settings.DetailRegions.push_back({{1, 2, 3}, {0.5f, 0.5f, 0.5f}, {0, 0.25f, 0}, 4});
    written->Settings.VHACDMaxVerticesPerHull = 32; // not in the record
    m_Serializer.Serialize(Metadata("one.tchull"), written);
    // 51 bytes are the header and the two counts. The region takes 40: three vectors of 12 bytes
    // and a 4-byte multiplier. The hull takes 104: two 4-byte counts, 4 vertices of 12 bytes and
    // 12 indices of 4 bytes.
    EXPECT_EQ(Bytes("one.tchull").size(), 51u + 40u + 104u);

    Ref<Asset> loaded;
    ASSERT_TRUE(m_Serializer.TryLoadData(Metadata("one.tchull"), loaded));
    Ref<ConvexHullAsset> back = loaded.As<ConvexHullAsset>();
    // The handle comes from the metadata passed to the load; the record has no place for it.
    EXPECT_EQ(uint64_t(back->Handle), 77u);
    EXPECT_EQ(uint64_t(back->SourceMesh), 5u);
    EXPECT_EQ(back->Hulls, written->Hulls);
    ASSERT_EQ(back->Settings.DetailRegions.size(), 1u);
    EXPECT_EQ(back->Settings.DetailRegions[0].ResolutionMultiplier, 4u);
    EXPECT_EQ(back->Settings.DetailRegions[0].Rotation.y, 0.25f);
    // The 32 set above is lost on saving, so a loaded asset has 128 here. The next two settings
    // are likewise absent from the record and keep their defaults.
    EXPECT_EQ(back->Settings.VHACDMaxVerticesPerHull, 128u);
    EXPECT_EQ(back->Settings.VolumeErrorPct, 1.0f);
    EXPECT_EQ(back->Settings.MaxRecursionDepth, 10u);
}

TEST_F(ConvexHullSerializerTest, RefusesForeignAndDamagedRecords)
{
    // The hull starts at byte 51 and promises 4 * 12 + 12 * 4 = 96 bytes after its two counts, but
    // only the 12 bytes of one vertex follow.
    ByteBuilder cut = NewHeader().U32(0).U32(1).U32(4).U32(12);
    cut.F32(0).F32(0).F32(0); // one of four vertices
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        std::string Message;
    } cases[] = {
        {"version.tchull", NewHeader().PatchAt(4, uint16_t(2)).U32(0).U32(0).Bytes(),
         "ConvexHullSerializer: Invalid file format or version in "},
        {"short.tchull", {'V', 'H'}, "ConvexHullSerializer: Invalid file format or version in "},
        // 2^32 - 1 hulls, each of at least 8 bytes, with the count's own 4 and 5 more left.
        {"count.tchull", NewHeader().U32(0).U32(0xFFFFFFFFu).Zero(5).Bytes(),
         "at byte 47: hull count 4294967295 needs more than the 5 bytes left"},
        {"regions.tchull", NewHeader().U32(0x10000000u).Zero(8).Bytes(),
         "at byte 43: region count 268435456 needs more than the 8 bytes left"},
        {"cut.tchull", cut.Bytes(), "at byte 51: hull of 4 vertices and 12 indices needs more than the 12 bytes left"},
    };
    for (const auto& c : cases) {
        ByteBuilder::WriteBytes(File(c.Name), c.Bytes);
        // A fresh capture for each case keeps one record's message from satisfying the check of
        // the next.
        LogCapture log;
        Ref<Asset> loaded;
        EXPECT_FALSE(m_Serializer.TryLoadData(Metadata(c.Name), loaded)) << c.Name;
        EXPECT_FALSE(loaded) << c.Name;
        EXPECT_TRUE(log.Contains(c.Message)) << c.Name << ": " << log.Text();
        EXPECT_TRUE(log.Contains(File(c.Name).string())) << c.Name << ": " << log.Text();
    }
    // A file that does not exist fails the load silently, unlike the damaged records above.
    LogCapture log;
    Ref<Asset> loaded;
    EXPECT_FALSE(m_Serializer.TryLoadData(Metadata("missing.tchull"), loaded));
    EXPECT_EQ(log.Text(), "");
}

TEST_F(ConvexHullSerializerTest, RegistersTheSourceMeshAndPacksTheFileBytes)
{
    Ref<HoldingAssetManager> manager = Ref<HoldingAssetManager>::Create();
    Project::SetActiveAssetManager(manager);
    Ref<ConvexHullAsset> withMesh = Tetrahedron();
    withMesh->SourceMesh = 1702;
    m_Serializer.Serialize(Metadata("none.tchull"), ConvexHullAsset::Create());
    m_Serializer.Serialize(Metadata("mesh.tchull"), withMesh);
    m_Serializer.RegisterDependencies(Metadata("none.tchull"));
    m_Serializer.RegisterDependencies(Metadata("mesh.tchull"));
    // Only the asset with a source mesh is registered, as source 1702 with dependant 77; a source
    // mesh of 0 adds no call.
    EXPECT_EQ(manager->Calls, std::vector<std::string>{"+1702>77"});
    {
        LogCapture log;
        m_Serializer.RegisterDependencies(Metadata("absent.tchull"));
        EXPECT_TRUE(log.Contains("ConvexHullSerializer: Failed to open ")) << log.Text();
    }

    manager->Assets[3] = withMesh;
    const std::filesystem::path pack = m_Project.Directory() / "pack.bin";
    AssetSerializationInfo info;
    {
        FileStreamWriter writer(pack);
        // The four leading bytes make the entry's offset differ from zero. Handle 4 is not held by
        // the manager, and its refusal must write nothing, or the entry for handle 3 would not
        // start at byte 4. The block closes the writer before the pack is read.
        writer.WriteZero(4);
        EXPECT_FALSE(m_Serializer.SerializeToAssetPack(4, writer, info));
        ASSERT_TRUE(m_Serializer.SerializeToAssetPack(3, writer, info));
    }
    const std::string packed = ReadTextFile(pack);
    const std::vector<uint8_t> file = Bytes("mesh.tchull");
    EXPECT_EQ(info.Offset, 4u);
    ASSERT_EQ(info.Size, file.size());
    EXPECT_EQ(std::vector<uint8_t>(packed.begin() + 4, packed.end()), file);

    FileStreamReader reader(pack);
    AssetPackAssetInfo record;
    record.PackedOffset = info.Offset;
    record.PackedSize = info.Size;
    Ref<Asset> back = m_Serializer.DeserializeFromAssetPack(reader, record);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.As<ConvexHullAsset>()->Hulls, withMesh->Hulls);
    // A record cut short in the pack is refused, not read into whatever follows.
    record.PackedSize = info.Size - 1;
    LogCapture log;
    EXPECT_FALSE(m_Serializer.DeserializeFromAssetPack(reader, record));
    // The message gives the position in the pack: 4 leading bytes plus the hull's offset of 51.
    // With the size one short, 95 bytes remain after the hull's counts where 96 are needed,
    // although the last byte is still present in the pack.
    EXPECT_TRUE(log.Contains("ConvexHullSerializer: Damaged record in the asset pack entry at byte 55: ")) << log.Text();
}
