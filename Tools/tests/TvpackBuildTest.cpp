/*
 * Runs the tvpack commands on a throwaway copy of the sample project and checks exit codes,
 * messages and the bytes written. The fixture copies the project and generates its sounds and
 * images. Register adds a document and its registry entry; Build then packs what the registry
 * lists into an asset pack and a sound bank. Tests inspect the result through the dump command, or
 * load the pack and deserialize single records at the offsets its index gives. Several failure
 * tests keep the bytes of an earlier good pack and compare them afterwards, since a failed build
 * must leave its old output alone.
 */
#include <gtest/gtest.h>

#include <cstring>


#include <fmt/format.h>
#include <yaml-cpp/yaml.h>
#include <glm/gtc/quaternion.hpp>

#include "SandboxScripts.h"
#include "TvpackRun.h"
#include "Support/ByteBuilder.h"
#include "Support/TestSupport.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/AssetManagerBase.h"
#include "Tovin/Asset/AssetPack.h"
#include "Tovin/Asset/AssetPackFile.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Audio/SoundBank.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Core/Hash.h"
#include "Tovin/Renderer/Animation.h"
#include "Tovin/Renderer/AnimationKey.h"
#include "Tovin/Renderer/ImageFiles.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/Skeleton.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TrackCodec.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Tovin/Serialization/FileStream.h"
#include "Tovin/SoundGraph/SoundGraphAsset.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
    const std::filesystem::path kSandboxDir = TV_SANDBOX_DIR;


    // The non-scene entries of a registry file.
    size_t NonSceneAssets(const std::filesystem::path& registry)
    {
        size_t count = 0;
        // Each comparison adds 0 or 1. OnnxModel entries are left out along with scenes, so a
        // registry of one Scene, one OnnxModel and two Material entries gives 2.
        for (const YAML::Node& entry : YAML::LoadFile(registry.string())["Assets"])
            count += entry["Type"].as<std::string>() != "Scene" && entry["Type"].as<std::string>() != "OnnxModel";
        return count;
    }

    // Counts the places where the part occurs, overlapping ones included, because the search
    // resumes one character after each hit: "aa" is found twice in "aaa". The part must not be
    // empty, or every position would count.
    size_t Count(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            count++;
        return count;
    }

    // The caption's font, from the distribution's fonts-dejavu-core as the sample's build copies it.
    const std::filesystem::path kSerifFont = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";

    // A copy of the sample in a fresh directory with its sounds, images and font, packed by the commands as the
    // build does.
    class TvpackBuildTest : public testing::Test {
    protected:
        void SetUp() override
        {
            // The copy comes first: the commands below read their YAML descriptions from it and
            // write beside them, so the source tree stays as it is. An ASSERT that fails in SetUp
            // keeps the test body from running.
            std::filesystem::copy(kSandboxDir, Dir(), std::filesystem::copy_options::recursive);
            const std::filesystem::path assets = Dir() / "Assets";
            ASSERT_EQ(Tvpack({ "tones", (assets / "Audio" / "Tones.yaml").string(), (assets / "Audio").string() }).Code, 0);
            ASSERT_EQ(Tvpack({ "images", (assets / "Images.yaml").string(), assets.string() }).Code, 0);
            // copy_file does not create missing parent directories, so the folder has to exist
            // first.
            std::filesystem::create_directories(assets / "Fonts");
            std::filesystem::copy_file(kSerifFont, assets / "Fonts" / "DejaVuSerif-Bold.ttf");
        }
        // Build fills the process-wide script registry; emptying it here keeps the sample's
        // classes out of later tests.
        void TearDown() override { FakeScripts::Reset(); }

        // The project sits one level below the temporary root, which leaves room beside it for
        // files that are outside the project but still removed with the test's data.
        std::filesystem::path Dir() const { return m_Temp.Path() / "Sandbox"; }
        std::filesystem::path Pack() const { return Dir() / "Assets" / "AssetPack.tap"; }
        std::filesystem::path Bank() const { return Dir() / "Assets" / "SoundBank.tsb"; }

        // In this process the engine knows the sample's scripts as tvpack's runtime would (a project's
        // runtime stop forgets them, so before every build).
        TvpackResult Build(std::vector<std::string> extra = {})
        {
            KnowTheSandboxScripts();
            // Extra arguments follow the directory: Build({ "--build-version", "7" }) runs "build
            // <dir> --build-version 7".
            std::vector<std::string> args = { "build", Dir().string() };
            args.insert(args.end(), extra.begin(), extra.end());
            return Tvpack(args);
        }

        // Writes the document under Assets and appends its entry to the registry as plain text.
        // This works only while the Assets list is the last thing in the registry and the file
        // ends with a newline. Nothing checks for a handle that is already listed, so tests must
        // pick unused ones.
        void Register(uint64_t handle, const std::string& path, const std::string& type, const std::string& text)
        {
            std::filesystem::create_directories((Dir() / "Assets" / path).parent_path());
            WriteTextFile(Dir() / "Assets" / path, text);
            const std::filesystem::path registry = Dir() / "Assets" / "AssetRegistry.tvr";
            WriteTextFile(registry, ReadTextFile(registry) + "  - Handle: " + std::to_string(handle) + "\n    FilePath: " + path
                                        + "\n    Type: " + type + "\n");
        }

        // Declared before the core, so the directory is destroyed after it.
        TempDirectory m_Temp;
        ScopedCore m_Core;
    };
}

TEST_F(TvpackBuildTest, PacksTheSampleTheSameWayTwice)
{
    // The project file is written by its own command, apart from the pack, and is dumped further
    // down.
    TvpackResult project = Tvpack({ "project", Dir().string(), "--start-scene", "Scenes/Sandbox.tscene", "--settings", "ProjectSettings.yaml" });
    ASSERT_EQ(project.Code, 0) << project.Err;
    // An app binary starts the script runtime (TvpackScriptsTest); without one the record is empty.
    TvpackResult built = Build({ "--build-version", "7" });
    ASSERT_EQ(built.Code, 0) << built.Err;
    EXPECT_EQ(built.Err, "");
    // The version is part of the pack's header, so both builds must be given the same number for
    // their bytes to match. Equal bytes also mean that nothing in the pack depends on the time or
    // on the order in which a container happens to be walked.
    const std::vector<uint8_t> first = ByteBuilder::ReadBytes(Pack());
    ASSERT_EQ(Build({ "--build-version", "7" }).Code, 0);
    EXPECT_EQ(ByteBuilder::ReadBytes(Pack()), first);
    EXPECT_FALSE(std::filesystem::exists(Dir() / "Assets" / "AssetPack.tap.partial"));

    TvpackResult dump = Tvpack({ "dump", Pack().string() });
    ASSERT_EQ(dump.Code, 0) << dump.Err;
    const size_t assets = NonSceneAssets(Dir() / "Assets" / "AssetRegistry.tvr");
    // rfind with position 0 can only match at the very start, so this is a prefix check that does
    // not search the rest of the dump.
    EXPECT_EQ(dump.Out.rfind("TVAP v3 build 7\n", 0), 0u) << dump.Out;
    EXPECT_NE(dump.Out.find("app-binary offset "), std::string::npos) << dump.Out;
    EXPECT_NE(dump.Out.find("scene 1100 "), std::string::npos) << dump.Out;
    EXPECT_NE(dump.Out.find(" assets " + std::to_string(assets) + "\n"), std::string::npos) << dump.Out;
    for (const char* type : { " Prefab ", " Material ", " MeshCollider ", " MeshSource ", " StaticMesh ", " AnimationGraph " })
        EXPECT_NE(dump.Out.find(type), std::string::npos) << type;
    // The ground's and the crate's boxes and the pendulum scene's bowl, imported from their OBJ files, and the
    // waver's glTF, under every scene.
    const size_t scenes = Count(dump.Out, "\nscene ");
    // The scene count relies on the newline before "scene", which the first scene has too because
    // the header lines come before it. Per scene there are four mesh sources (two boxes, the bowl
    // and the glTF) but three static meshes, since the waver's glTF has none.
    EXPECT_EQ(Count(dump.Out, " MeshSource offset "), 4 * scenes) << dump.Out;
    EXPECT_EQ(Count(dump.Out, " StaticMesh offset "), 3 * scenes) << dump.Out;

    TvpackResult file = Tvpack({ "dump", (Dir() / "Project.tdat").string() });
    ASSERT_EQ(file.Code, 0) << file.Err;
    EXPECT_EQ(file.Out.rfind("TDAT v1 start-scene 1100 streaming-threshold 10\n", 0), 0u) << file.Out;
    EXPECT_NE(file.Out.find("layer \"Ground\" self 0 collides 1 \"Default\"\n"), std::string::npos) << file.Out;
    EXPECT_NE(file.Out.find("tag \"Scene\" enabled 1 level 0\n"), std::string::npos) << file.Out;

    // The start scene may also be named by handle.
    ASSERT_EQ(Build().Code, 0);
    // Without --build-version the pack carries build number 1.
    EXPECT_NE(Tvpack({ "dump", Pack().string() }).Out.find("TVAP v3 build 1\napp-binary offset "), std::string::npos);
    EXPECT_EQ(Tvpack({ "project", Dir().string(), "--start-scene", "1100" }).Code, 0);
}

TEST_F(TvpackBuildTest, EveryPackedRecordReadsBack)
{
    ASSERT_EQ(Build().Code, 0);
    Ref<AssetPack> pack = AssetPack::Load(Pack());
    ASSERT_TRUE(pack);
    // Records are read by the serializers that Init sets up, so it comes before the first
    // DeserializeFromAssetPack and is paired with Shutdown at the end.
    AssetImporter::Init();
    const AssetPackSceneInfo& scene = pack->GetFile().Index.Scenes.at(1100);
    // A scene's table lists the registry's non-scene assets as a whole, not just those the scene
    // refers to, so the two counts must agree.
    EXPECT_EQ(scene.Assets.size(), NonSceneAssets(Dir() / "Assets" / "AssetRegistry.tvr"));
    for (const auto& [handle, info] : scene.Assets) {
        // A new reader for each asset means that no record's position can influence the next one.
        FileStreamReader reader(Pack());
        // An animation asset reads back only beside its mesh source and mesh, which no manager holds here:
        // its record is its document's text.
        if (info.Type == AssetType::Animation) {
            // Seek to the record by hand and read it as a string, without going through the
            // animation serializer. The text must name mesh source 1705, which the sample's clips
            // come from.
            reader.SetStreamPosition(info.PackedOffset);
            std::string text;
            reader.ReadString(text);
            EXPECT_NE(text.find("AnimationSource: 1705"), std::string::npos) << uint64_t(handle);
            continue;
        }
        Ref<Asset> asset = AssetImporter::DeserializeFromAssetPack(reader, info);
        // A motion (a policy descriptor the node reads as a file) has an empty record: no asset.
        if (info.Type == AssetType::Motion) {
            // An empty record is a valid result here, so the missing asset must not reach the
            // ASSERT below.
            EXPECT_EQ(info.PackedSize, 0u) << uint64_t(handle);
            EXPECT_FALSE(asset) << uint64_t(handle);
            continue;
        }
        ASSERT_TRUE(asset) << uint64_t(handle);
        EXPECT_EQ(asset->GetAssetType(), info.Type) << uint64_t(handle);
    }
    // The scene record holds the text the scene file holds.
    FileStreamReader reader(Pack());
    // The scene's offset leads straight to its text. The record lacks the file's last newline, so
    // one is added before the comparison.
    reader.SetStreamPosition(scene.PackedOffset);
    std::string text;
    reader.ReadString(text);
    EXPECT_EQ(text + "\n", ReadTextFile(kSandboxDir / "Assets" / "Scenes" / "Sandbox.tscene"));
    AssetImporter::Shutdown();
}

// A script the app binary lacks is packed as the scene file has it, with one warning per entity.
TEST_F(TvpackBuildTest, KeepsScriptsTheAppBinaryLacks)
{
    // Two entities carry the same unknown script, which tells a warning per entity apart from a
    // warning per script.
    std::string scene = "Scene: Gone\nEntities:\n";
    for (const char* entity : {"31", "32"})
        scene += fmt::format("  - Entity: {}\n    ScriptComponent:\n      ScriptID: 5\n      ScriptName: Game.Gone\n"
                             "      Fields:\n        - ID: 3\n          Name: Speed\n          Type: Float\n"
                             "          Value: 2.5\n", entity);
    Register(9004, "Scenes/Gone.tscene", "Scene", scene);
    // A missing script is only a warning: the build still ends with 0.
    TvpackResult built = Build();
    ASSERT_EQ(built.Code, 0) << built.Err;
    for (const char* entity : {"31", "32"}) {
        const std::string warning = fmt::format("Script 'Game.Gone' (5) on entity {} is not in the app binary; its "
                                                "component is kept as written\n", entity);
        EXPECT_EQ(Count(built.Err, warning), 1u) << built.Err;
    }
    // Scene records are stored as plain text, so the component can be searched for in the raw
    // bytes of the pack. A std::string built from iterators keeps zero bytes, so the search covers
    // the whole file. Two hits are one for each entity, with ID, type and value unchanged.
    const std::vector<uint8_t> bytes = ByteBuilder::ReadBytes(Pack());
    const std::string pack(bytes.begin(), bytes.end());
    EXPECT_EQ(Count(pack, "    ScriptComponent:\n      ScriptID: 5\n      ScriptName: Game.Gone\n      Fields:\n"
                          "        - ID: 3\n          Name: Speed\n          Type: Float\n          Value: 2.5\n"), 2u);
}

// Script sources, ONNX models and Parquet files are listed with an empty payload: their files stay files.
TEST_F(TvpackBuildTest, FilesOpenedByPathAreListedWithoutPayload)
{
    Register(9001, "Scripts/Player.cs", "ScriptFile", "class Player {}\n");
    // The content is no ONNX model, and the next one no Parquet file. The build would have to fail
    // or complain if it parsed them, so its success shows that they are only listed.
    Register(9002, "Policies/walk.onnx", "OnnxModel", "not read\n");
    Register(9003, "Motions/wave.parquet", "ParquetFile", "not read\n");
    TvpackResult built = Build();
    ASSERT_EQ(built.Code, 0) << built.Err;
    EXPECT_EQ(built.Out.find("skipping"), std::string::npos) << built.Out;
    const std::string dump = Tvpack({ "dump", Pack().string() }).Out;
    // The spaces around the handle keep it from matching inside a longer number, such as an
    // offset.
    for (const char* handle : { " 9001 ", " 9002 ", " 9003 " })
        EXPECT_NE(dump.find(handle), std::string::npos) << handle << "\n" << dump;
}

TEST_F(TvpackBuildTest, FailuresKeepTheOldPack)
{
    ASSERT_EQ(Build().Code, 0);
    // The reference for both failures: each failed build must leave exactly these bytes in place.
    const std::vector<uint8_t> good = ByteBuilder::ReadBytes(Pack());

    // The document has no Scene key, unlike the one that KeepsScriptsTheAppBinaryLacks registers,
    // and the build must refuse it.
    Register(9002, "Scenes/Broken.tscene", "Scene", "Entities: []\n");
    TvpackResult scene = Build();
    EXPECT_EQ(scene.Code, 1);
    EXPECT_NE(scene.Err.find("tvpack: failed to pack asset 9002 Scene (Scenes/Broken.tscene)\n"), std::string::npos) << scene.Err;
    EXPECT_EQ(ByteBuilder::ReadBytes(Pack()), good);

    // Only the file goes; its registry entry is not edited here. The next build must get past that
    // entry and fail on the texture instead.
    std::filesystem::remove(Dir() / "Assets" / "Scenes" / "Broken.tscene");
    Register(9003, "Textures/Crate.png", "Texture", "not an image");
    TvpackResult texture = Build();
    EXPECT_EQ(texture.Code, 1);
    EXPECT_NE(texture.Err.find("tvpack: failed to pack asset 9003 Texture (Textures/Crate.png)\n"), std::string::npos) << texture.Err;
    EXPECT_EQ(ByteBuilder::ReadBytes(Pack()), good);
}

TEST_F(TvpackBuildTest, MjcfFilesOutsideTheProjectAreRefused)
{
    ASSERT_EQ(Build().Code, 0);
    const std::vector<uint8_t> good = ByteBuilder::ReadBytes(Pack());
    // Both files exist and lie beside the project, so a refusal is about where they are and not
    // about a file that cannot be found.
    WriteTextFile(m_Temp.Path() / "secret.stl", "solid secret\nendsolid secret\n");
    WriteTextFile(m_Temp.Path() / "secret.xml", "<mujoco/>");
    const std::string include = (m_Temp.Path() / "secret.xml").string();
    struct Case {
        uint64_t Handle;
        std::string Xml, Reference;
    };
    // One case uses a relative path, the other an absolute one. The documents are written to
    // Assets/Mujoco, so the three steps up lead from there to Assets, to the project and to the
    // temporary root, where secret.stl lies.
    const Case cases[] = {
        {9101, R"(<mujoco><asset><mesh file="../../../secret.stl"/></asset></mujoco>)", "../../../secret.stl"},
        {9102, R"(<mujoco><include file=")" + include + R"("/></mujoco>)", include},
    };
    for (const Case& c : cases) {
        const std::string path = fmt::format("Mujoco/Outside{}.xml", c.Handle);
        Register(c.Handle, path, "MujocoScene", c.Xml);
        TvpackResult built = Build();
        EXPECT_EQ(built.Code, 1);
        // The message must quote the reference as the document writes it, followed by the full
        // path of the document that holds it.
        EXPECT_NE(built.Err.find(fmt::format("File '{}' referenced by '{}' resolves outside the project directory", c.Reference,
                                             (Dir() / "Assets" / path).generic_string())),
                  std::string::npos)
            << built.Err;
        EXPECT_NE(built.Err.find(fmt::format("tvpack: failed to pack asset {} MujocoScene ({})\n", c.Handle, path)), std::string::npos)
            << built.Err;
        EXPECT_EQ(ByteBuilder::ReadBytes(Pack()), good);
        // Each case is undone before the next, so that a later build cannot fail because of an
        // earlier document.
        std::filesystem::remove(Dir() / "Assets" / path);
        const std::filesystem::path registry = Dir() / "Assets" / "AssetRegistry.tvr";
        std::string text = ReadTextFile(registry);
        // Erasing with one argument cuts from the entry to the end of the text, which fits because
        // Register appends at the end. If the entry were not there, find would return npos and
        // erase would throw std::out_of_range.
        text.erase(text.find(fmt::format("  - Handle: {}", c.Handle)));
        WriteTextFile(registry, text);
    }
}

TEST_F(TvpackBuildTest, ErrorsAndUsage)
{
    const std::filesystem::path empty = m_Temp.Path() / "Empty";
    std::filesystem::create_directories(empty / "Assets");
    const std::string missing = (m_Temp.Path() / "Missing").string();
    struct Case {
        std::vector<std::string> Args;
        int Code;
        std::string Err;
    };
    // Code 1 stands for a command that was understood but failed, code 2 for wrong arguments,
    // which print the usage text. The empty project's message shows its canonical path, while a
    // missing directory is shown as typed, since std::filesystem::canonical throws for a path that
    // does not exist.
    const std::vector<Case> cases = {
        { { "build", empty.string() }, 1, "tvpack: no scene registered in '" + std::filesystem::canonical(empty).string() + "'\n" },
        { { "project", Dir().string(), "--start-scene", "Scenes/None.tscene" }, 1,
          "tvpack: start scene 'Scenes/None.tscene' is not a registered Scene asset\n" },
        { { "project", Dir().string(), "--start-scene", "1200" }, 1, "tvpack: start scene '1200' is not a registered Scene asset\n" },
        { { "project", Dir().string(), "--start-scene", "1100", "--settings", "None.yaml" }, 1, "tvpack: settings file '" },
        { { "build", missing }, 1, "tvpack: project directory '" + missing + "' does not exist\n" },
        { { "project", missing, "--start-scene", "1100" }, 1, "tvpack: project directory '" + missing + "' does not exist\n" },
        { { "build", Dir().string(), "--app-binary", missing }, 1, "tvpack: app binary '" + missing + "' cannot be read\n" },
        { { "build" }, 2, "usage: tvpack dump <file>\n" },
        { { "build", Dir().string(), "--fast" }, 2, "       tvpack build <dir> [--build-version N] [--app-binary F]\n" },
        { { "build", Dir().string(), "--build-version", "seven" }, 2, "usage:" },
        { { "build", Dir().string(), "--build-version" }, 2, "usage:" },
        { { "build", Dir().string(), "other" }, 2, "usage:" },
        { { "project", Dir().string() }, 2, "       tvpack project <dir> --start-scene <Assets path | handle> [--settings F]\n" },
        { { "project", Dir().string(), "--start-scene", "1100", "--start-scene", "1100" }, 2, "usage:" },
    };
    for (const Case& c : cases) {
        TvpackResult result = Tvpack(c.Args);
        EXPECT_EQ(result.Code, c.Code) << c.Err;
        // Err need only be part of the output, so a case may give a whole line or just the start
        // of one, as "usage:" does.
        EXPECT_NE(result.Err.find(c.Err), std::string::npos) << result.Err;
    }
    // None of the cases may leave a project file or a pack behind, not even those that name the
    // real project directory.
    EXPECT_FALSE(std::filesystem::exists(Dir() / "Project.tdat"));
    EXPECT_FALSE(std::filesystem::exists(Pack()));
}

// Graph assets go through their serializers: a motion is listed with an empty record (the player gets no
// asset from it); a graph whose document cannot be compiled yet fails the build with the serializer's
// message.
TEST_F(TvpackBuildTest, GraphAssetsGoThroughTheirSerializers)
{
    Register(9004, "Motions/walk.json", "Motion", "{}\n");
    TvpackResult built = Build();
    ASSERT_EQ(built.Code, 0) << built.Err;
    const std::vector<uint8_t> good = ByteBuilder::ReadBytes(Pack());
    Ref<AssetPack> pack = AssetPack::Load(Pack());
    ASSERT_TRUE(pack);
    // at() throws for a handle that is not listed, so reaching the next line already shows that
    // the motion is in the scene's table.
    const AssetPackAssetInfo& motion = pack->GetFile().Index.Scenes.at(1100).Assets.at(9004);
    EXPECT_EQ(motion.Type, AssetType::Motion);
    EXPECT_EQ(motion.PackedSize, 0u);
    AssetImporter::Init();
    FileStreamReader reader(Pack());
    // Reading a record of size 0 gives a null Ref rather than an error.
    EXPECT_FALSE(AssetImporter::DeserializeFromAssetPack(reader, motion));
    AssetImporter::Shutdown();

    struct Case {
        uint64_t Handle;
        const char* Path;
        const char* Type;
        const char* Message;
    } cases[] = {
        { 9005, "Graphs/Walk.tmograph", "MotionGraph", "Asset 9005 is not a loaded motion graph asset\n" },
        { 9006, "Graphs/Walk.tanimgraph", "AnimationGraph", "Asset 9006 is not a loaded animation graph asset\n" },
    };
    // Taken after the motion was registered, so the restored registry still lists what the good
    // pack was built from.
    const std::string registry = ReadTextFile(Dir() / "Assets" / "AssetRegistry.tvr");
    for (const Case& c : cases) {
        // Writing the saved text back drops the entry of the case before. That case's graph file
        // stays on disk, but without an entry it is not packed.
        WriteTextFile(Dir() / "Assets" / "AssetRegistry.tvr", registry);
        Register(c.Handle, c.Path, c.Type, "Nodes: []\n");
        TvpackResult graph = Build();
        EXPECT_EQ(graph.Code, 1) << c.Type;
        EXPECT_NE(graph.Err.find(c.Message), std::string::npos) << graph.Err;
        EXPECT_NE(graph.Err.find(fmt::format("tvpack: failed to pack asset {} {} ({})\n", c.Handle, c.Type, c.Path)), std::string::npos)
            << graph.Err;
        EXPECT_EQ(ByteBuilder::ReadBytes(Pack()), good);
    }
}

// A static mesh document is packed as its text; its source need not be in the project.
TEST_F(TvpackBuildTest, StaticMeshDocumentsAreListedAndReadBack)
{
    // No asset with handle 1234 is registered: the document is packed without looking its source
    // up.
    Register(9010, "Meshes/Crate.tsmesh", "StaticMesh", "Mesh:\n  MeshSource: 1234\n  SubmeshIndices: [0]\n");
    TvpackResult built = Build();
    ASSERT_EQ(built.Code, 0) << built.Err;
    TvpackResult dump = Tvpack({ "dump", Pack().string() });
    EXPECT_EQ(dump.Code, 0) << dump.Err;
    // Every scene of the sample lists it once.
    const size_t scenes = Count(dump.Out, "\nscene ");
    EXPECT_GE(scenes, 1u) << dump.Out;
    // Registered assets appear under every scene, whether the scene uses them or not, so the
    // number of hits equals the number of scenes.
    EXPECT_EQ(Count(dump.Out, "asset 9010 StaticMesh offset "), scenes) << dump.Out;

    Ref<AssetPack> pack = AssetPack::Load(Pack());
    ASSERT_TRUE(pack);
    const AssetPackAssetInfo& info = pack->GetFile().Index.Scenes.at(1100).Assets.at(9010);
    EXPECT_EQ(info.Type, AssetType::StaticMesh);
    AssetImporter::Init();
    FileStreamReader reader(Pack());
    Ref<Asset> asset = AssetImporter::DeserializeFromAssetPack(reader, info);
    ASSERT_TRUE(asset);
    ASSERT_EQ(asset->GetAssetType(), AssetType::StaticMesh);
    // The read asset holds its source as a bare handle, which therefore comes back even though
    // nothing stands behind it. The braces below make a vector with one element, 0, and not an
    // empty one.
    EXPECT_EQ(asset.As<StaticMesh>()->GetMeshSource(), 1234u);
    EXPECT_EQ(asset.As<StaticMesh>()->GetSubmeshIndices(), std::vector<uint32_t>{0});
    AssetImporter::Shutdown();
}

// A sound graph's record is its document text: its size is the text's length and the u64 before it.
TEST_F(TvpackBuildTest, SoundGraphsPackAsTheirDocument)
{
    const std::string document = "Nodes: []\nLinks: []\nGraphState: walk\n";
    // The graph names no CachedPrototype, so it is packed without being compiled, although it has
    // no nodes at all. SoundGraphsCompileIntoTheCache shows the same document failing once it
    // names one.
    Register(9007, "Sounds/Walk.sound_graph", "SoundGraphSound", document);
    TvpackResult built = Build();
    ASSERT_EQ(built.Code, 0) << built.Err;

    Ref<AssetPack> pack = AssetPack::Load(Pack());
    ASSERT_TRUE(pack);
    const AssetPackAssetInfo& sound = pack->GetFile().Index.Scenes.begin()->second.Assets.at(9007);
    EXPECT_EQ(sound.Type, AssetType::SoundGraphSound);
    AssetImporter::Init();
    FileStreamReader reader(Pack());
    Ref<Asset> unpacked = AssetImporter::DeserializeFromAssetPack(reader, sound);
    // Shut down before the ASSERT, which would otherwise return past this call on failure. The Ref
    // keeps the asset alive for the check of its state.
    AssetImporter::Shutdown();
    ASSERT_TRUE(unpacked);
    EXPECT_EQ(unpacked.As<SoundGraphAsset>()->GraphState, "walk");

    const std::vector<uint8_t> bytes = ByteBuilder::ReadBytes(Pack());
    uint64_t length = 0;
    // The length is read straight from the file's bytes; memcpy is used because the pointer need
    // not be aligned for a 64-bit value. A text of 37 bytes makes a record of 45.
    std::memcpy(&length, bytes.data() + sound.PackedOffset, 8);
    EXPECT_EQ(sound.PackedSize, length + 8);
    const std::string dump = Tvpack({ "dump", Pack().string() }).Out;
    EXPECT_NE(dump.find(fmt::format("  asset 9007 SoundGraphSound offset {} size {} ", sound.PackedOffset, sound.PackedSize)), std::string::npos)
        << dump;
}

// Each sound graph naming a cached prototype compiles when loaded, into the project's cache; one that does not
// compile fails the build naming it, after its problem lines.
TEST_F(TvpackBuildTest, SoundGraphsCompileIntoTheCache)
{
    // The graph is taken from the engine's own test data, found next to the sample's directory.
    const std::filesystem::path voice = std::filesystem::path(kSandboxDir).parent_path() / "Tovin" / "tests" / "SoundGraph" / "data" / "Voice.sound_graph";
    Register(9011, "Sounds/Voice.sound_graph", "SoundGraphSound", ReadTextFile(voice));
    TvpackResult good = Build();
    EXPECT_EQ(good.Code, 0) << good.Err;
    // Both streams are joined so that the check does not depend on which of them carries the
    // compiler's line.
    EXPECT_NE((good.Out + good.Err).find("[SoundGraph] Graph has been compiled into Cache/SoundGraph/sound_graph_cache_voice (3 nodes, 5 connections)."),
              std::string::npos)
        << good.Out << good.Err;
    EXPECT_TRUE(std::filesystem::exists(Dir() / "Cache" / "SoundGraph" / "sound_graph_cache_voice"));

    // The empty graph must compile because it names a prototype, and it cannot: its input is not
    // linked and it has no output node. Both problems have to be printed, not just the first.
    Register(9012, "Sounds/Broken.sound_graph", "SoundGraphSound", "Nodes: []\nLinks: []\nCachedPrototype: broken\n");
    TvpackResult built = Build();
    EXPECT_EQ(built.Code, 1);
    const std::string printed = built.Out + built.Err;
    EXPECT_NE(printed.find("[SoundGraph] Sound graph 'Broken.sound_graph': 'Play' of Input Action is not linked"), std::string::npos) << printed;
    EXPECT_NE(printed.find("[SoundGraph] Sound graph 'Broken.sound_graph': no Output Audio node"), std::string::npos) << printed;
    EXPECT_NE(built.Err.find("Sound graph 'Sounds/Broken.sound_graph' did not compile; it cannot be packed"), std::string::npos) << built.Err;
    EXPECT_NE(built.Err.find("tvpack: failed to pack asset 9012 SoundGraphSound (Sounds/Broken.sound_graph)\n"), std::string::npos) << built.Err;
    // A graph that fails to compile leaves no entry in the cache.
    EXPECT_FALSE(std::filesystem::exists(Dir() / "Cache" / "SoundGraph" / "sound_graph_cache_broken"));
}

TEST_F(TvpackBuildTest, PacksEveryAudioFileIntoTheSoundBank)
{
    TvpackResult built = Build();
    ASSERT_EQ(built.Code, 0) << built.Err;
    EXPECT_NE(built.Out.find("tvpack: wrote '" + Bank().string() + "' (2 sounds)\n"), std::string::npos) << built.Out;

    Ref<SoundBank> bank = Ref<SoundBank>::Create(Bank());
    ASSERT_TRUE(bank->IsLoaded());
    EXPECT_EQ(bank->GetIndex().size(), 2u);
    // The expected values of both files. The Ogg Vorbis sound has a bit depth of 0, since its
    // compressed form has no fixed sample width.
    const struct {
        uint64_t Handle;
        const char* File;
        double Duration;
        uint32_t Rate;
        uint16_t Bits, Channels;
    } sounds[] = { { 1900, "Hum.wav", 2.0, 48000, 16, 1 }, { 1901, "Chime.ogg", 1.0, 44100, 0, 2 } };
    for (const auto& sound : sounds) {
        SCOPED_TRACE(sound.File);
        const std::vector<uint8_t> file = ByteBuilder::ReadBytes(Dir() / "Assets" / "Audio" / sound.File);
        const SoundBankEntry& entry = bank->GetIndex().at(sound.Handle);
        // Sounds start at multiples of 8 in the bank.
        EXPECT_EQ(entry.Offset % 8, 0u);
        // An exact comparison works here because 2.0 and 1.0 have exact binary forms.
        EXPECT_EQ(entry.Info.Duration, sound.Duration);
        EXPECT_EQ(entry.Info.SamplingRate, sound.Rate);
        EXPECT_EQ(entry.Info.BitDepth, sound.Bits);
        EXPECT_EQ(entry.Info.NumChannels, sound.Channels);
        // The reader covers just this sound's range of the bank, so its stream size is the size of
        // the original file. The bytes must match the whole file, header included, which shows
        // that sounds are stored without conversion.
        std::unique_ptr<RangedFileReader> reader = bank->CreateReader(sound.Handle);
        ASSERT_TRUE(reader);
        std::vector<uint8_t> packed(reader->GetStreamSize());
        reader->ReadData(reinterpret_cast<char*>(packed.data()), packed.size());
        EXPECT_EQ(packed, file);
    }
    // The sounds lie in the order of their handles.
    EXPECT_LT(bank->GetIndex().at(1900).Offset, bank->GetIndex().at(1901).Offset);

    TvpackResult dump = Tvpack({ "dump", Bank().string() });
    ASSERT_EQ(dump.Code, 0) << dump.Err;
    EXPECT_EQ(dump.Out.rfind("SoundBank '" + Bank().string() + "': TVSB v1, 2 files\n", 0), 0u) << dump.Out;
    EXPECT_NE(dump.Out.find("duration 2.000 s rate 48000 Hz bits 16 channels 1 "), std::string::npos) << dump.Out;
    EXPECT_NE(dump.Out.find("duration 1.000 s rate 44100 Hz bits 0 channels 2 "), std::string::npos) << dump.Out;
}

TEST_F(TvpackBuildTest, AnAudioFileThatCannotBePackedStopsTheBuild)
{
    const std::filesystem::path hum = Dir() / "Assets" / "Audio" / "Hum.wav";
    const std::filesystem::path registryPath = Dir() / "Assets" / "AssetRegistry.tvr";
    // Damage changes the project just before the build. The lambdas capture the two paths by
    // reference, which is valid because both are declared before the table and outlive it.
    struct Case {
        const char* Name;
        std::function<void()> Damage;
        std::string File;
        std::string Reason;
    };
    const Case cases[] = {
        { "deleted", [&] { std::filesystem::remove(hum); }, "Audio/Hum.wav", "the file does not exist" },
        { "not a sound", [&] { WriteTextFile(hum, "RIFF junk"); }, "Audio/Hum.wav",
          "it is not a WAV or Ogg Vorbis file the engine can read" },
        { "not an audio extension",
          [&] {
              std::string text = ReadTextFile(registryPath);
              // 13 is the length of "Audio/Hum.wav", so the whole path is replaced. The file is
              // renamed as well; otherwise the build would report it as missing instead of
              // complaining about its extension.
              text.replace(text.find("Audio/Hum.wav"), 13, "Audio/Hum.txt");
              WriteTextFile(registryPath, text);
              std::filesystem::rename(hum, hum.parent_path() / "Hum.txt");
          },
          "Audio/Hum.txt", "its extension is not that of an audio file" },
        { "a sample rate no device plays",
          [&] {
              std::vector<uint8_t> bytes = ByteBuilder::ReadBytes(hum);
              // The fixed offsets hold only if the format chunk directly follows the 12-byte RIFF
              // header. Then bytes 24 to 27 are the sample rate, and four 0xFF bytes make
              // 4294967295 Hz. The ASSERT leaves just this lambda.
              ASSERT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "fmt ");
              std::fill(bytes.begin() + 24, bytes.begin() + 28, uint8_t(0xFF));
              ByteBuilder::WriteBytes(hum, bytes);
          },
          "Audio/Hum.wav", "its sample rate (\"SampleRate\" of its header) is 4294967295 Hz, outside 8000 to 384000 Hz" },
    };
    // The manager drops a missing file's entry from the registry it writes back, so each case starts over.
    const std::string registry = ReadTextFile(registryPath);
    // The sound's bytes are saved as well, because the cases delete, overwrite, rename or change
    // the file.
    const std::vector<uint8_t> sound = ByteBuilder::ReadBytes(hum);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteTextFile(registryPath, registry);
        ByteBuilder::WriteBytes(hum, sound);
        c.Damage();
        TvpackResult built = Build();
        EXPECT_EQ(built.Code, 1);
        EXPECT_NE(built.Err.find("tvpack: audio asset 1900 '" + c.File + "' cannot be packed: " + c.Reason + "\n"),
                  std::string::npos) << built.Err;
        // No build succeeds in this test, so neither file may exist. The absent pack shows that a
        // bad sound stops the build before the pack is written too.
        EXPECT_FALSE(std::filesystem::exists(Bank()));
        EXPECT_FALSE(std::filesystem::exists(Pack()));
    }
}

namespace {
    // Encodes bytes for the data URIs of the glTF below. Each group of three bytes forms a 24-bit
    // number that is cut into four 6-bit digits; absent bytes count as zero and their digits
    // become '='. The single byte "M" (0x4D) gives digits 19 and 16, so "TQ==". Empty input gives
    // empty text.
    std::string Base64(const std::vector<uint8_t>& bytes)
    {
        static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string text;
        for (size_t i = 0; i < bytes.size(); i += 3) {
            const uint32_t n = uint32_t(bytes[i]) << 16 | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                               (i + 2 < bytes.size() ? bytes[i + 2] : 0);
            text += digits[n >> 18 & 63];
            text += digits[n >> 12 & 63];
            text += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
            text += i + 2 < bytes.size() ? digits[n & 63] : '=';
        }
        return text;
    }

    // The handle the import gives a texture the model names.
    uint64_t ModelTextureHandle(uint64_t model, const std::string& path)
    {
        // The key joins the model's handle and the texture's path, as in "9020:Normal.png". It has
        // to match the import's own rule exactly, or the lookups in the pack find nothing.
        const std::string key = std::to_string(model) + ":" + path;
        return Hash::FNV1a64(key.data(), key.size());
    }
}

// A model's textures follow its record under handles made from the model's handle and the paths it names, so
// the pack is the same on every build and the material records find them.
TEST_F(TvpackBuildTest, AModelsTexturesArePackedUnderHandlesMadeFromTheModel)
{
    std::vector<uint8_t> albedo(8 * 8 * 4), normal(4 * 4 * 4, 128);
    // 5 is odd, so the 256 bytes take 256 different values modulo 256. A swapped channel, a
    // flipped row or a shifted texel would show in the comparison at the end.
    for (size_t i = 0; i < albedo.size(); i++)
        albedo[i] = uint8_t(i * 5 + 1);
    const std::filesystem::path meshes = Dir() / "Assets" / "Meshes";
    // The last argument is the number of bytes in a row: 8 texels of 4 bytes make 32, and 4 texels
    // make 16 below.
    ASSERT_TRUE(ImageFiles::WritePng(meshes / "Albedo.png", 8, 8, albedo.data(), 32));
    ASSERT_TRUE(ImageFiles::WritePng(meshes / "Normal.png", 4, 4, normal.data(), 16));
    // The albedo image is kept only as bytes for embedding. With its file removed, the pack can
    // get it from nowhere but the model itself, while the normal map stays a file beside the
    // model.
    const std::string png = ReadTextFile(meshes / "Albedo.png");
    std::filesystem::remove(meshes / "Albedo.png");
    // Three positions, three normals and three texture coordinates of one triangle: 9, 9 and 6
    // floats, or 36, 36 and 24 bytes. The buffer views below use the same offsets, 0, 36 and 72,
    // so a change here must be made there too.
    const std::vector<float> geometry = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    std::vector<uint8_t> buffer(geometry.size() * 4);
    std::memcpy(buffer.data(), geometry.data(), buffer.size());
    // Doubled braces are literal ones for fmt. The three single pairs take the encoded image, the
    // buffer's size of 96 and the encoded buffer, in that order.
    const std::string gltf = fmt::format(
        R"({{"asset":{{"version":"2.0"}},"scene":0,"scenes":[{{"nodes":[0]}}],"nodes":[{{"mesh":0}}],)"
        R"("meshes":[{{"primitives":[{{"attributes":{{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2}},"material":0}}]}}],)"
        R"("materials":[{{"name":"Tile","pbrMetallicRoughness":{{"baseColorTexture":{{"index":0}}}},"normalTexture":{{"index":1}}}}],)"
        R"("textures":[{{"source":0}},{{"source":1}}],"images":[{{"uri":"data:image/png;base64,{}"}},{{"uri":"Normal.png"}}],)"
        R"("buffers":[{{"byteLength":{},"uri":"data:application/octet-stream;base64,{}"}}],)"
        R"("bufferViews":[{{"buffer":0,"byteOffset":0,"byteLength":36}},{{"buffer":0,"byteOffset":36,"byteLength":36}},)"
        R"({{"buffer":0,"byteOffset":72,"byteLength":24}}],)"
        R"("accessors":[{{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]}},)"
        R"({{"bufferView":1,"componentType":5126,"count":3,"type":"VEC3"}},{{"bufferView":2,"componentType":5126,"count":3,"type":"VEC2"}}]}})",
        Base64(std::vector<uint8_t>(png.begin(), png.end())), buffer.size(), Base64(buffer));
    Register(9020, "Meshes/Tile.gltf", "MeshSource", gltf);

    TvpackResult built = Build();
    ASSERT_EQ(built.Code, 0) << built.Err;
    const std::vector<uint8_t> first = ByteBuilder::ReadBytes(Pack());
    ASSERT_EQ(Build().Code, 0);
    EXPECT_EQ(ByteBuilder::ReadBytes(Pack()), first) << "two builds give the same pack";

    // "*0" is the name the import gives the model's first embedded image; the normal map goes by
    // the path in the document.
    const uint64_t embedded = ModelTextureHandle(9020, "*0"), file = ModelTextureHandle(9020, "Normal.png");
    Ref<AssetPack> pack = AssetPack::Load(Pack());
    ASSERT_TRUE(pack);
    const auto& assets = pack->GetFile().Index.Scenes.at(1100).Assets;
    // Checked together up front, because at() below would throw for a handle that is not there.
    ASSERT_TRUE(assets.contains(embedded) && assets.contains(file));
    EXPECT_EQ(assets.at(embedded).Type, AssetType::Texture);
    EXPECT_EQ(assets.at(file).Type, AssetType::Texture);

    // The runtime's manager keeps the materials the record makes.
    Project::SetActiveAssetManager(Ref<RuntimeAssetManager>::Create());
    AssetImporter::Init();
    FileStreamReader reader(Pack());
    // Reading the mesh source also creates its materials and hands them to the active manager, so
    // the manager must be set before this call. GetAsset then finds them by the handles the source
    // lists.
    Ref<Asset> source = AssetImporter::DeserializeFromAssetPack(reader, assets.at(9020));
    ASSERT_TRUE(source && source->GetAssetType() == AssetType::MeshSource);
    // The model's material (the import adds a default one after it).
    ASSERT_FALSE(source.As<MeshSource>()->GetMaterials().empty());
    Ref<MaterialAsset> material = AssetManager::GetAsset<MaterialAsset>(source.As<MeshSource>()->GetMaterials()[0]);
    ASSERT_TRUE(material);
    EXPECT_EQ(uint64_t(material->GetAlbedoMapHandle()), embedded);
    EXPECT_EQ(uint64_t(material->GetNormalMapHandle()), file);
    FileStreamReader textureReader(Pack());
    Ref<Texture2D> texture = AssetImporter::DeserializeFromAssetPack(textureReader, assets.at(embedded)).As<Texture2D>();
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->GetSize(), glm::uvec2(8, 8));
    // 8 x 8 texels of 4 bytes are 256 bytes. PNG loses nothing, so they must equal the generated
    // ones.
    EXPECT_EQ(std::vector<uint8_t>(texture->GetHostTexels().As<uint8_t>(), texture->GetHostTexels().As<uint8_t>() + 256), albedo);
    AssetImporter::Shutdown();
    Project::SetActiveAssetManager(nullptr);
}

// A registered texture that does not decode stops the build before anything is written.
TEST_F(TvpackBuildTest, ATextureThatDoesNotDecodeStopsTheBuild)
{
    ASSERT_EQ(Build().Code, 0);
    const std::vector<uint8_t> old = ByteBuilder::ReadBytes(Pack());
    // The text shares only its beginning with the signature of a PNG file, so the name suggests an
    // image that the content is not.
    Register(9030, "Textures/Broken.png", "Texture", "\x89PNX not a picture");
    TvpackResult built = Build();
    EXPECT_EQ(built.Code, 1);
    // The message is checked in two parts because the path between them contains the temporary
    // directory.
    EXPECT_NE(built.Err.find("Texture '"), std::string::npos) << built.Err;
    EXPECT_NE(built.Err.find("Broken.png' could not be decoded"), std::string::npos) << built.Err;
    EXPECT_NE(built.Err.find("tvpack: failed to pack asset 9030 Texture (Textures/Broken.png)"), std::string::npos) << built.Err;
    EXPECT_EQ(ByteBuilder::ReadBytes(Pack()), old);
}

// The mesh source's record carries the clips its animation assets play: the Waver's "Wave" reads back from
// the pack and bends the elbow a quarter turn about Z one second in. The Waver's graph compiles on the way,
// and only the compiler's lines of the "Animation" tag are printed.
TEST_F(TvpackBuildTest, MeshSourcesCarryTheirAnimationsClips)
{
    const TvpackResult build = Build();
    ASSERT_EQ(build.Code, 0);
    // One line announces the compiled graph, and the total of two leaves room for just one more
    // line with this tag.
    EXPECT_EQ(Count(build.Out, "[Animation] Graph has been compiled."), 1u) << build.Out;
    EXPECT_EQ(Count(build.Out, "[Animation] "), 2u) << build.Out;
    Ref<AssetPack> pack = AssetPack::Load(Pack());
    ASSERT_TRUE(pack);
    AssetImporter::Init();
    FileStreamReader reader(Pack());
    Ref<Asset> asset = AssetImporter::DeserializeFromAssetPack(reader, pack->GetFile().Index.Scenes.at(1100).Assets.at(1705));
    ASSERT_TRUE(asset);
    const Ref<MeshSource> source = asset.As<MeshSource>();
    // The clip is looked up by a key made from its name and its import options, so these arguments
    // must be the ones the clip was stored with; a different flag would give a different key.
    const uint64_t key = MakeAnimationKey("Wave", false, 0, glm::bvec3(false), glm::bvec3(false), false);
    ASSERT_TRUE(source->GetAnimations().contains(key));
    const Animation& wave = *source->GetAnimations().at(key);
    EXPECT_NEAR(wave.GetDuration(), 2.0f, 1e-4f);
    // The context must be bound to the clip's tracks before it can seek. One second is the middle
    // of the two-second clip.
    DecompressionContext context;
    ASSERT_TRUE(context.Initialize(wave.GetCompressedTracks()));
    context.Seek(1.0f);
    // Decompression calls Write for the tracks in turn, and this writer keeps the rotation of a
    // single one. It starts at the identity, so if the track were never written the angle would be
    // 0 and the check would fail.
    struct Elbow : TrackWriter {
        uint32_t Track = 0;
        glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
        void Write(uint32_t track, const glm::quat& rotation, const glm::vec3&, const glm::vec3&) override
        {
            if (track == Track)
                Rotation = rotation;
        }
    } elbow;
    // Track numbers run one ahead of bone indices: bone 0 is track 1.
    elbow.Track = source->GetSkeleton()->GetBoneIndex("Elbow") + 1;
    context.DecompressTracks(elbow);
    EXPECT_NEAR(glm::degrees(glm::angle(elbow.Rotation)), 90.0f, 0.1f);
    // The absolute value accepts a turn in either direction about Z.
    EXPECT_NEAR(std::abs(glm::axis(elbow.Rotation).z), 1.0f, 1e-3f);
    AssetImporter::Shutdown();
}
