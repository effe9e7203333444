/*
 * Writes asset packs and a project file into a temporary directory and compares them byte for byte
 * with expected bytes. Record makes callbacks that put an asset's bytes on the stream and report
 * their offset and size, and GoldenWriter uses one to fill a PackWriter with a fixed pack. The
 * tests then call Write on that writer, on a variant spoiled in one place or on one filled by
 * hand, and look at the file, the directory and the error left behind.
 */
#include <gtest/gtest.h>

#include "PackTools/PackWriter.h"
#include "PackTools/ProjectFileWriter.h"
#include "Support/FileFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetPack.h"
#include "Tovin/Project/ProjectFile.h"
#include "Tovin/Project/ProjectSerializer.h"
#include "Tovin/Serialization/StreamWriter.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
    PackWriter::RecordWriter Record(std::string bytes)
    {
        // The bytes are captured by value because the callback outlives Record's parameter. Offset
        // is taken before the write, so it marks the record's first byte; "tex!" reports Size 4,
        // with no length prefix.
        return [bytes](StreamWriter& stream, AssetSerializationInfo& info) {
            info.Offset = stream.GetStreamPosition();
            stream.WriteData(bytes.data(), bytes.size());
            info.Size = bytes.size();
            return true;
        };
    }

    PackWriter GoldenWriter(bool sceneThroughWriter = false)
    {
        PackWriter writer;
        if (sceneThroughWriter)
            writer.AddScene(5, 0, [](StreamWriter& stream, AssetSerializationInfo& info) {
                info.Offset = stream.GetStreamPosition();
                stream.WriteString("Scene: A");
                // Size is the distance the stream moved, so it covers all that WriteString emits,
                // not just the 8 characters.
                info.Size = stream.GetStreamPosition() - info.Offset;
                return true;
            });
        else
            writer.AddScene(5, "Scene: A");
        writer.AddAsset({ 5 }, 11, AssetType::Texture, 0, Record("tex!"));
        writer.SetAppBinary(Buffer("abc", 3));
        return writer;
    }

    class PackWriterTest : public testing::Test {
    protected:
        std::filesystem::path Path() const { return m_Dir.Path() / "AssetPack.tap"; }
        TempDirectory m_Dir;
    };
}

TEST_F(PackWriterTest, WritesTheGoldenBytes)
{
    ASSERT_TRUE(GoldenWriter().Write(Path(), 7)) << GoldenWriter().GetError();
    EXPECT_EQ(ByteBuilder::ReadBytes(Path()), GoldenPack().Bytes());
    ASSERT_TRUE(GoldenWriter().Write(Path(), 7));
    EXPECT_EQ(ByteBuilder::ReadBytes(Path()), GoldenPack().Bytes()); // same input, same bytes
    EXPECT_FALSE(std::filesystem::exists(m_Dir.Path() / "AssetPack.tap.partial"));
    // A scene record from its writer is the same record as the text form's.
    ASSERT_TRUE(GoldenWriter(true).Write(Path(), 7));
    EXPECT_EQ(ByteBuilder::ReadBytes(Path()), GoldenPack().Bytes());
}

TEST_F(PackWriterTest, SharedAssetsAreWrittenOnceAndOrderedByHandle)
{
    PackWriter writer;
    writer.AddScene(9, "Scene: nine");
    writer.AddScene(5, "Scene: five");
    writer.AddAsset({ 9, 5 }, 11, AssetType::Texture, 3, Record("shared"));
    writer.AddAsset({ 9 }, 4, AssetType::Font, 0, Record("f"));
    ASSERT_TRUE(writer.Write(Path(), 1)) << writer.GetError();

    // Records start at 192: 36 fixed bytes, 30 for each of two scenes and 32 for each of three
    // asset entries, as asset 11 is listed under both scenes.
    const uint64_t records = 16 + 20 + 2 * 30 + 3 * 32;
    ByteBuilder expected = PackHeader(1);
    // The offsets are 192, 211, 230, 231 and 237. A scene record takes 19 bytes, 8 more than its
    // 11 characters, and lower handles come first although scene 9 and asset 11 were added before
    // them.
    const uint64_t five = records, nine = five + 19, font = nine + 19, shared = font + 1, app = shared + 6;
    PackIndex(expected, app, 8, { { 5, five, 19, 0, { { 11, shared, 6, 8, 3 } } },
                                  { 9, nine, 19, 0, { { 4, font, 1, 13, 0 }, { 11, shared, 6, 8, 3 } } } });
    expected.Str("Scene: five").Str("Scene: nine").Raw("f").Raw("shared").U64(0);
    EXPECT_EQ(ByteBuilder::ReadBytes(Path()), expected.Bytes());

    Ref<AssetPack> pack = AssetPack::Load(Path());
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->GetAssetType(9, 11), AssetType::Texture);
    Buffer binary = pack->ReadAppBinary();
    EXPECT_EQ(binary.Size, 0u);
}

TEST_F(PackWriterTest, FailuresLeaveNoFile)
{
    struct Case { const char* Name; PackWriter Writer; };
    std::vector<Case> cases;
    // Each case starts from the golden writer and spoils it with one addition, so the failure
    // comes from that addition.
    cases.push_back({ "record fails", GoldenWriter() });
    cases.back().Writer.AddAsset({ 5 }, 12, AssetType::Font, 0, [](StreamWriter&, AssetSerializationInfo&) { return false; });
    cases.push_back({ "scene record fails", GoldenWriter() });
    cases.back().Writer.AddScene(5, 0, [](StreamWriter&, AssetSerializationInfo&) { return false; });
    cases.push_back({ "unknown scene", GoldenWriter() });
    cases.back().Writer.AddAsset({ 6 }, 12, AssetType::Font, 0, Record("x"));
    cases.push_back({ "no scene", GoldenWriter() });
    cases.back().Writer.AddAsset({}, 12, AssetType::Font, 0, Record("x"));
    cases.push_back({ "record misreported", GoldenWriter() });
    // Claims 4 bytes but writes none: a callback that returns true is not taken at its word.
    cases.back().Writer.AddAsset({ 5 }, 12, AssetType::Font, 0, [](StreamWriter& stream, AssetSerializationInfo& info) {
        info = { 0, 4 };
        return true;
    });
    for (Case& c : cases) {
        std::filesystem::remove(Path());
        EXPECT_FALSE(c.Writer.Write(Path(), 1)) << c.Name;
        EXPECT_FALSE(c.Writer.GetError().empty()) << c.Name;
        EXPECT_FALSE(std::filesystem::exists(Path())) << c.Name;
        // An empty directory also rules out a leftover partial file, which the check on Path()
        // would miss.
        EXPECT_TRUE(std::filesystem::is_empty(m_Dir.Path())) << c.Name;
    }
    ASSERT_TRUE(GoldenWriter().Write(Path(), 7));
    EXPECT_FALSE(cases[0].Writer.Write(Path(), 8));
    EXPECT_EQ(ByteBuilder::ReadBytes(Path()), GoldenPack().Bytes()); // the older pack stays
    EXPECT_FALSE(GoldenWriter().Write(m_Dir.Path() / "missing" / "AssetPack.tap", 7));
}

TEST_F(PackWriterTest, ProjectFileWriterWritesTheGoldenBytes)
{
    ProjectFile file;
    file.StartScene = 5;
    file.StreamingThreshold = 30.0;
    file.Layers = { { "Player", false, { "Default" } } };
    file.Tags = { { "Asset Pack", { true, LogSeverity::Trace } } };
    const std::filesystem::path path = m_Dir.Path() / "Project.tdat";
    ASSERT_TRUE(ProjectFileWriter::Write(path, file));
    EXPECT_EQ(ByteBuilder::ReadBytes(path), GoldenProject().Bytes());
    EXPECT_FALSE(ProjectFileWriter::Write(m_Dir.Path() / "missing" / "Project.tdat", file));

    // Another listen address travels as the file's last field and reads back.
    file.ListenAddress = "::1";
    // The default address adds nothing to the file: the first write matched GoldenProject() alone,
    // while "::1" follows the same bytes as one more string.
    ASSERT_TRUE(ProjectFileWriter::Write(path, file));
    EXPECT_EQ(ByteBuilder::ReadBytes(path), GoldenProject().Str("::1").Bytes());
    ProjectFile read;
    ASSERT_TRUE(ProjectSerializer::ReadProjectFile(path, read));
    EXPECT_EQ(read.ListenAddress, "::1");
    EXPECT_EQ(read.Tags.size(), 1u);
}
