/*
 * Tests asset kinds that refer to external files, and the writing of a new script, all through
 * AssetImporter. The fixture opens a project with a script, a model and a table. One test takes
 * each handle through loading, packing and unpacking; the other fills the script template and
 * serializes over the existing script.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "Support/AssetFixtures.h"
#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetMetadata.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Asset/ScriptFileAsset.h"
#include "Tovin/Script/Assets/ScriptFileSerializer.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

class ExternalFileSerializersTest : public ::testing::Test {
protected:
    // Returns a value only so that it can run as a member initializer.
    bool WriteProject()
    {
        m_Project.Write("Scripts/Player.cs", "class Player {}");
        // Neither this text nor the next is a real model or table, so a loader that parsed the
        // file would fail.
        m_Project.Write("Policies/walk.onnx", "not read");
        m_Project.Write("Motions/wave.parquet", "not read");
        m_Project.WriteRegistry({ { 40, "Scripts/Player.cs", "ScriptFile" }, { 41, "Policies/walk.onnx", "OnnxModel" },
                                  { 42, "Motions/wave.parquet", "ParquetFile" } });
        return true;
    }

    TestProject m_Project;
    // Members are initialized in the order of declaration: the project, then its files, then the
    // manager, which needs the registry on disk when it is built. SetUp() would run too late for
    // that.
    bool m_Written = WriteProject();
    ActiveEditorProject m_Active { m_Project };
};

} // namespace

// Each kind gives its file a handle without reading it; the pack gets no payload (the model and the table at
// the writer's position, the script not even an info record); a pack record of any of them is damage.
TEST_F(ExternalFileSerializersTest, TheThreeKindsGiveHandlesAndPackNothing)
{
    const struct {
        AssetHandle Handle;
        AssetType Type;
        bool FillsInfo;
    } cases[] = { { 40, AssetType::ScriptFile, false }, { 41, AssetType::OnnxModel, true }, { 42, AssetType::ParquetFile, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(AssetTypeToString(c.Type));
        Ref<Asset> asset;
        ASSERT_TRUE(AssetImporter::TryLoadData(m_Active->GetMetadata(c.Handle), asset));
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->GetAssetType(), c.Type);
        EXPECT_EQ(asset->Handle, c.Handle);

        Buffer buffer;
        MemoryStreamWriter writer(buffer, 256);
        // Moves the writer off zero, so that an offset of 100 can only be its position.
        writer.WriteZero(100);
        AssetSerializationInfo info;
        // Marker values: the script has to leave 7 and 9 alone, while the other two kinds
        // overwrite them with 100 and 0.
        info.Offset = 7;
        info.Size = 9;
        EXPECT_TRUE(AssetImporter::SerializeToAssetPack(c.Handle, c.Type, writer, info));
        EXPECT_EQ(writer.GetStreamPosition(), 100u);
        EXPECT_EQ(info.Offset, c.FillsInfo ? 100u : 7u);
        EXPECT_EQ(info.Size, c.FillsInfo ? 0u : 9u);
        buffer.Release();

        AssetPackAssetInfo record;
        // The record ends at byte 1250 of 2000, so the refusal is due to its type and not to a
        // read past the end.
        record.PackedOffset = 1234;
        record.PackedSize = 16;
        record.Type = c.Type;
        const std::vector<uint8_t> bytes(2000, 0);
        MemoryStreamReader reader(bytes);
        LogCapture log;
        EXPECT_FALSE(AssetImporter::DeserializeFromAssetPack(reader, record));
        EXPECT_TRUE(log.Contains(std::string("The asset pack's record at byte 1234 (16 bytes) is of type ") + AssetTypeToString(c.Type)))
            << log.Text();
    }
}

// The template's tokens, each replaced wherever it stands; a new script's file is the filled template.
TEST_F(ExternalFileSerializersTest, ANewScriptIsWrittenFromTheTemplate)
{
    EXPECT_EQ(ScriptFileSerializer::FillTemplate("namespace $NAMESPACE_NAME$\n{\nclass $CLASS_NAME$ { $CLASS_NAME$() {} }\n}\n",
                                                 "Game", "Hero"),
              "namespace Game\n{\nclass Hero { Hero() {} }\n}\n");

    TempDirectory directory;
    // The template is looked up relative to the current directory, and this one is still empty, so
    // the first Serialize() has to fail. Being declared after the directory, this object is
    // destroyed before it.
    ScopedCurrentDirectory current(directory.Path());
    Ref<ScriptFileAsset> script = Ref<ScriptFileAsset>::Create();
    script->ClassNamespace = "Game";
    script->ClassName = "Hero";
    // The metadata decides the target, so the class Hero is written to Scripts/Player.cs.
    AssetMetadata metadata = m_Active->GetMetadata(40);
    {
        LogCapture log;
        AssetImporter::Serialize(metadata, script);
        EXPECT_TRUE(log.Contains("the template 'Resources/Templates/NewClassTemplate.cs' cannot be opened")) << log.Text();
        EXPECT_EQ(ReadTextFile(m_Project.AssetDirectory() / "Scripts/Player.cs"), "class Player {}") << "nothing written";
    }
    std::filesystem::create_directories("Resources/Templates");
    // The repository's template, as the build puts it beside the player.
    std::filesystem::copy_file(std::filesystem::path(TV_TEST_DATA_DIR) / "../../../../Resources/Templates/NewClassTemplate.cs",
                               "Resources/Templates/NewClassTemplate.cs");
    AssetImporter::Serialize(metadata, script);
    const std::string written = ReadTextFile(m_Project.AssetDirectory() / "Scripts/Player.cs");
    EXPECT_NE(written.find("namespace Game"), std::string::npos) << written;
    EXPECT_NE(written.find("public class Hero : Entity"), std::string::npos) << written;
    // A remaining dollar sign is taken for an unfilled token, so the template cannot use that sign
    // for anything else.
    EXPECT_EQ(written.find('$'), std::string::npos) << written;
}
