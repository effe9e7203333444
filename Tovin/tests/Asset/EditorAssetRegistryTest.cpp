/*
 * Runs the editor asset manager over real project files and checks its registry from two sides:
 * the map it holds in memory and the text it leaves on disk. Most tests lay down asset files and a
 * registry text, call Open(), then compare the returned map, ReadWritten() and the captured log.
 * The files have to be in place first, because reading, importing and writing back all happen
 * within Open(). The relocation tie and the extension rules are tested by calling their functions
 * directly, without a manager.
 */
#include <gtest/gtest.h>

#include <map>

#include "Support/AssetFixtures.h"
#include "Support/LogCapture.h"
#include "Tovin/Asset/AssetRegistryFile.h"
#include "Tovin/Asset/EditorAssetManager.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Project/Project.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// An entry parsed back from the file, without its handle, which is the key of WrittenMap. The
// defaulted equality lets EXPECT_EQ compare whole maps at once.
struct Written {
    std::string FilePath;
    std::string Type;
    bool operator==(const Written&) const = default;
};
using WrittenMap = std::map<uint64_t, Written>;

class EditorAssetRegistryTest : public testing::Test {
protected:
    void SetUp() override { SetMainThread(); }

    // Builds the manager over the project, then shuts it down: the registry file as the two writes left it.
    AssetRegistryMap Open()
    {
        // The returned map is built before this local is destroyed, so the caller's copy outlives
        // the shutdown.
        ActiveEditorProject editor(m_Project);
        return editor->GetAssetRegistry();
    }

    // Shows the file as it is on disk now, so it is called after Open(). A parse error fails the
    // test but does not stop it; the checks that follow then run on whatever entries the document
    // received.
    WrittenMap ReadWritten() const
    {
        AssetRegistryDocument document;
        std::string error;
        EXPECT_TRUE(ParseAssetRegistry(m_Project.ReadRegistry(), m_Project.RegistryPath(), document, error)) << error;
        WrittenMap written;
        // Repeated handles fall onto one key and the last one wins, so the size of the result
        // counts distinct handles, not list items.
        for (const AssetRegistryFileEntry& entry : document.Entries)
            written[entry.Handle] = { entry.FilePath, entry.Type };
        return written;
    }

    // Counts occurrences, so a line holding the text twice adds two. The search goes on one
    // character after each hit, which also counts overlaps: "aa" is found twice in "aaa".
    size_t CountLines(const std::string& text) const
    {
        size_t count = 0;
        const std::string log = m_Log.Text();
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            count++;
        return count;
    }

    TestProject m_Project;
    // Members are destroyed in reverse order, so the capture declared here goes before the project
    // does.
    LogCapture m_Log;
};

} // namespace

TEST_F(EditorAssetRegistryTest, WithoutARegistryEveryImportableFileIsWritten)
{
    m_Project.Write("Textures/a.png");
    // The upper-case extension is deliberate: x.FBX has to be imported as a MeshSource, while
    // notes.txt below has no asset type and has to be left out.
    m_Project.Write("Meshes/x.FBX");
    m_Project.Write("notes.txt");
    const AssetRegistryMap registry = Open();

    // This has to stop the test on failure, since begin() and rbegin() are dereferenced below and
    // an empty map has neither.
    ASSERT_EQ(registry.size(), 2u);
    WrittenMap expected;
    for (const auto& [handle, metadata] : registry) {
        EXPECT_EQ(metadata.RegistryHandle, 0u);
        EXPECT_NE(metadata.FileLastWriteTime, 0u);
        // The manager picks the handles of imported files, so the expected file content is derived
        // from its own map. generic_string() gives the forward slashes that the file uses.
        expected[handle] = { metadata.FilePath.generic_string(), AssetTypeToString(metadata.Type) };
    }
    EXPECT_EQ(ReadWritten(), expected);
    // Which of the two files comes first depends on the handles they were given, so the types are
    // compared as a set.
    EXPECT_EQ(std::set<std::string>({ expected.begin()->second.Type, expected.rbegin()->second.Type }),
              std::set<std::string>({ "Texture", "MeshSource" }));
    // The loaded count is taken before the import and the written count after it, hence 0 and then
    // 2 in the same run.
    EXPECT_TRUE(m_Log.Contains("info: [AssetManager] Loaded 0 asset entries"));
    EXPECT_TRUE(m_Log.Contains("info: [AssetManager] Serializing asset registry with 2 entries"));
}

// Types, separators, the registry's own folder and the unsigned order, against the golden file.
TEST_F(EditorAssetRegistryTest, WrittenFileMatchesTheGolden)
{
    m_Project.Write("Meshes/arm.fbx");
    m_Project.Write("Meshes/x.fbx");
    m_Project.Write("a/b.wav");
    m_Project.Write("notes.txt");
    m_Project.Write("Sub/near.png");
    // The two large handles are 2^64-1 and 2^63. Read as signed numbers both would be negative and
    // sort before 1; in unsigned order they come last. The first path also carries a backslash
    // that has to be normalized.
    m_Project.WriteRegistryText("Assets:\n"
                                "  - Handle: 18446744073709551615\n    FilePath: Meshes\\arm.fbx\n    Type: MeshSource\n"
                                "  - Handle: 9223372036854775808\n    FilePath: Meshes/x.fbx\n    Type: MeshAsset\n"
                                "  - Handle: 1\n    FilePath: a/b.wav\n    Type: Texture\n"
                                "  - Handle: 2\n    FilePath: notes.txt\n    Type: Texture\n");
    // An external registry without a handle of its own names a file from its own folder.
    m_Project.Write("Sub/Extra.tvr", "Assets:\n  - Handle: 3\n    FilePath: near.png\n    Type: Texture\n");
    const AssetRegistryMap registry = Open();

    // The extension overrules the stored "Texture": .wav gives Audio and .txt gives None. An entry
    // of type None stays registered, although such a file would not be imported by itself.
    EXPECT_EQ(registry.at(1).Type, AssetType::Audio);
    EXPECT_EQ(registry.at(2).Type, AssetType::None);
    EXPECT_EQ(registry.at(3).FilePath, "Sub/near.png");
    EXPECT_EQ(CountLines("warning: [AssetManager] Mismatch between stored AssetType and extension type when reading asset registry!"), 2u);
    // The whole text is compared, so a change of layout or order needs a new golden file. This
    // works because each image, mesh and sound above has a fixed handle; a further one would be
    // imported under a handle the golden file cannot foresee.
    EXPECT_EQ(m_Project.ReadRegistry(), ReadTextFile(std::filesystem::path(TV_TEST_DATA_DIR) / "EditorRegistry.tvr"));
}

TEST_F(EditorAssetRegistryTest, EntriesDroppedWhileReading)
{
    m_Project.Write("a.png");
    m_Project.Write("b.png");
    m_Project.Write("c.png");
    m_Project.Write("d.png");
    // Only the first entry is sound. The others each break one rule: a repeated handle, handle 0,
    // an unknown type, a handle that is no number, no handle, a list as path, and a plain text in
    // place of a map.
    m_Project.WriteRegistryText("Assets:\n"
                                "  - Handle: 5\n    FilePath: a.png\n    Type: Texture\n"
                                "  - Handle: 5\n    FilePath: b.png\n    Type: Texture\n"
                                "  - Handle: 0\n    FilePath: c.png\n    Type: Texture\n"
                                "  - Handle: 7\n    FilePath: d.png\n    Type: Foo\n"
                                "  - Handle: abc\n    FilePath: d.png\n    Type: Texture\n"
                                "  - FilePath: d.png\n    Type: Texture\n"
                                "  - Handle: 8\n    FilePath: [d.png]\n    Type: Texture\n"
                                "  - just text\n");
    const AssetRegistryMap registry = Open();

    // The first entry of a repeated handle wins; b.png does not replace a.png.
    EXPECT_EQ(registry.at(5).FilePath, "a.png");
    EXPECT_FALSE(registry.contains(7));
    const std::string path = m_Project.RegistryPath().string();
    EXPECT_TRUE(m_Log.Contains("warning: [AssetManager] Duplicate asset handle 5 encountered while loading registry " + path + ", skipping"));
    EXPECT_TRUE(m_Log.Contains("warning: [AssetManager] AssetHandle for c.png is 0"));
    // Entries are numbered from 1 in the messages, so 'abc', the fifth item of the list, is entry
    // 5.
    EXPECT_TRUE(m_Log.Contains("warning: [AssetManager] Skipping malformed entry 5 in asset registry " + path +
                               ": \"Handle\" 'abc' is not an unsigned decimal number"));
    EXPECT_TRUE(m_Log.Contains("entry 6 in asset registry " + path + ": \"Handle\" is missing"));
    EXPECT_TRUE(m_Log.Contains("entry 7 in asset registry " + path + ": \"FilePath\" is not a text"));
    EXPECT_TRUE(m_Log.Contains("entry 8 in asset registry " + path + ": the entry is not a map"));
    EXPECT_FALSE(m_Log.Contains("Foo"));

    // The file keeps one entry per handle; b.png, c.png and d.png were imported again under new handles.
    const WrittenMap written = ReadWritten();
    EXPECT_EQ(written.at(5), (Written { "a.png", "Texture" }));
    // Four is a.png plus the three files imported again. d.png counts once, although four of the
    // dropped entries name it.
    EXPECT_EQ(written.size(), 4u);
    EXPECT_FALSE(written.contains(0));
    EXPECT_FALSE(written.contains(7));
}

TEST_F(EditorAssetRegistryTest, UnreadableRegistriesAreKeptAsBackup)
{
    struct Case {
        std::string Text;
        // Compared as a part of the log, so it may stop early: the second case ends at the colon
        // and leaves the parser's own wording open.
        std::string Message;
    };
    const std::string path = m_Project.RegistryPath().string();
    // In order: valid text without "Assets", text that does not parse, and "Assets" of the wrong
    // kind.
    const std::vector<Case> cases = {
        { "Items: []\n", "error: [AssetManager] Asset Registry " + path + " is corrupted!" },
        { "Assets: [ { Handle: 1\n", "error: [AssetManager] Failed to parse asset registry " + path + ": " },
        { "Assets: 5\n", "error: [AssetManager] Failed to parse asset registry " + path + ": \"Assets\" is not a list" },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Text);
        m_Log.Clear();
        // A log line or backup left by the previous round could satisfy the checks below, so both
        // are cleared. Removing a file that does not exist is no error, which covers the first
        // round.
        std::filesystem::remove(path + ".bak");
        m_Project.WriteRegistryText(test.Text);
        Open();
        EXPECT_TRUE(m_Log.Contains(test.Message)) << m_Log.Text();
        EXPECT_TRUE(m_Log.Contains("warning: [AssetManager] Asset registry " + path + " could not be read; its text is kept in " + path + ".bak"));
        EXPECT_EQ(ReadTextFile(path + ".bak"), test.Text);
        // This test writes no asset files, so there is nothing to import and the replaced registry
        // ends up as an empty list.
        EXPECT_EQ(m_Project.ReadRegistry(), "Assets:\n  []\n");
    }

    // An empty list is no fault.
    m_Log.Clear();
    std::filesystem::remove(path + ".bak");
    m_Project.WriteRegistryText("Assets: []\n");
    Open();
    EXPECT_FALSE(m_Log.Contains("warning")) << m_Log.Text();
    EXPECT_FALSE(m_Log.Contains("error"));
    EXPECT_FALSE(std::filesystem::exists(path + ".bak"));
}

TEST_F(EditorAssetRegistryTest, ExternalRegistries)
{
    m_Project.Write("a.png");
    m_Project.Write("b.png");
    m_Project.Write("c.png");
    // Handle 5 is used here for a.png and again in Named.tvr for b.png, to show which of the two
    // registries has precedence.
    m_Project.WriteRegistry({ { 5, "a.png", "Texture" } });
    m_Project.Write("Packs/Named.tvr", "Handle: 77\nAssets:\n  - Handle: 5\n    FilePath: b.png\n    Type: Texture\n"
                                       "  - Handle: 6\n    FilePath: b.png\n    Type: Texture\n");
    m_Project.Write("Packs/Plain.tvr", "Assets:\n  - Handle: 9\n    FilePath: c.png\n    Type: Texture\n");
    m_Project.Write("Packs/Empty.tvr", "Handle: 78\n");
    m_Project.Write("Packs/BadHandle.tvr", "Handle: abc\nAssets: []\n");
    // This file and the next two are bait. Their text cannot be parsed, so reading one would log
    // an error; the checks at the end show that the two names and the upper-case extension keep
    // them from being loaded.
    m_Project.Write("Deep/AudioCommandsRegistry_old.tvr", "Assets: [ {\n");
    m_Project.Write("AudioCommandsRegistry.tvr", "Assets: [ {\n");
    m_Project.Write("Upper.TVR", "Assets: [ {\n");
    const AssetRegistryMap registry = Open();

    EXPECT_EQ(registry.at(5).FilePath, "a.png"); // the project's entry is read first and kept
    EXPECT_EQ(registry.at(5).RegistryHandle, 0u);
    // An entry carries the root handle of the registry it came from, here 77, and is then kept out
    // of the project's file.
    EXPECT_EQ(registry.at(6).RegistryHandle, 77u);
    // Plain.tvr has no root handle, so its entry counts as the project's own: it gets 0 here and
    // is written to the project's registry below.
    EXPECT_EQ(registry.at(9).RegistryHandle, 0u);
    const WrittenMap written = ReadWritten();
    EXPECT_FALSE(written.contains(6));
    EXPECT_EQ(written.at(9), (Written { "c.png", "Texture" }));
    EXPECT_EQ(written.size(), 2u); // b.png is registered through the external registry, not imported again

    const std::string assets = m_Project.AssetDirectory().string();
    EXPECT_TRUE(m_Log.Contains("info: [AssetManager] Loading external asset registry " + assets + "/Packs/Named.tvr"));
    EXPECT_TRUE(m_Log.Contains("Asset registry " + assets + "/Packs/BadHandle.tvr has a root \"Handle\" that is not an unsigned decimal number"));
    EXPECT_FALSE(m_Log.Contains("error")) << m_Log.Text(); // Empty.tvr names itself, so no "Assets" is no fault
    EXPECT_FALSE(m_Log.Contains("AudioCommandsRegistry"));
    EXPECT_FALSE(m_Log.Contains("Upper"));
}

TEST_F(EditorAssetRegistryTest, MissingFilesAreRelocated)
{
    m_Project.Write("Meshes/Robots/arm.fbx");
    m_Project.Write("Other/leg.fbx");
    m_Project.Write("Props/leg.fbx");
    m_Project.Write("Zone/Head.fbx");
    // Four situations: a file moved into a subfolder, one moved up with a namesake elsewhere, one
    // that is gone, and one whose name now differs in case.
    m_Project.WriteRegistryText("Assets:\n"
                                "  - Handle: 1\n    FilePath: Meshes/arm.fbx\n    Type: MeshSource\n"
                                "  - Handle: 2\n    FilePath: Props/Old/leg.fbx\n    Type: MeshSource\n"
                                "  - Handle: 3\n    FilePath: gone.png\n    Type: Texture\n"
                                "  - Handle: 4\n    FilePath: Zone/head.fbx\n    Type: MeshSource\n");
    const AssetRegistryMap registry = Open();

    EXPECT_EQ(registry.at(1).FilePath, "Meshes/Robots/arm.fbx");
    // Other/leg.fbx has the same name, but Props/leg.fbx shares the folder Props with the old path
    // and so is the better match.
    EXPECT_EQ(registry.at(2).FilePath, "Props/leg.fbx");
    EXPECT_FALSE(registry.contains(3));
    EXPECT_FALSE(registry.contains(4)); // names differ in case only
    const std::string path = m_Project.RegistryPath().string();
    EXPECT_TRUE(m_Log.Contains("warning: [AssetManager] Missing asset 'Meshes/arm.fbx' detected in registry file '" + path + "', trying to locate..."));
    EXPECT_TRUE(m_Log.Contains("warning: [AssetManager] Found most likely match 'Meshes/Robots/arm.fbx'"));
    EXPECT_TRUE(m_Log.Contains("error: [AssetManager] Failed to locate a potential match for 'gone.png'"));
    EXPECT_TRUE(m_Log.Contains("error: [AssetManager] Failed to locate a potential match for 'Zone/head.fbx'"));
    // The new path is saved under the old handle, so whatever refers to handle 1 stays valid.
    EXPECT_EQ(ReadWritten().at(1), (Written { "Meshes/Robots/arm.fbx", "MeshSource" }));
}

TEST_F(EditorAssetRegistryTest, EqualScoresKeepTheFirstInWalkOrder)
{
    m_Project.Write("A/leg.fbx");
    m_Project.Write("B/leg.fbx");
    std::vector<std::string> walk;
    // The order of a directory walk is unspecified, so the test records it instead of assuming
    // that A comes before B.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Project.AssetDirectory())) {
        if (entry.path().filename() == "leg.fbx")
            walk.push_back(entry.path().string());
    }
    ASSERT_EQ(walk.size(), 2u);
    const std::filesystem::path assets = m_Project.AssetDirectory();
    const std::optional<std::filesystem::path> found =
        RelocateMissingAsset(assets, "leg.fbx", "leg.fbx", m_Project.RegistryPath());

    ASSERT_TRUE(found);
    // The result is relative to the asset directory and has to be joined with it before the
    // comparison.
    EXPECT_EQ(assets / *found, walk[0]);
    const std::string log = m_Log.Text();
    const size_t multiple = log.find("Multiple candidates found...");
    // npos is the largest value of size_t, so without this stop the EXPECT_LT below would pass
    // even if the message were absent.
    ASSERT_NE(multiple, std::string::npos);
    // Both score the same parts of the absolute path; the second is logged after the first took the lead.
    const size_t second = log.find("'" + walk[1] + "' has a score of ");
    EXPECT_GT(second, multiple);
    EXPECT_LT(log.find("'" + walk[0] + "' has a score of "), multiple);
}

TEST_F(EditorAssetRegistryTest, PathsOutsideTheAssetDirectoryAreRefused)
{
    const std::filesystem::path outside = m_Project.Directory() / "secret.png";
    WriteTextFile(outside, "A");
    // The link's own path lies inside the asset directory and only its target is outside, so
    // comparing path texts would not be enough to refuse it.
    std::filesystem::create_symlink(outside, m_Project.AssetDirectory() / "link.png");
    m_Project.Write("in.png");
    m_Project.WriteRegistryText("Assets:\n"
                                "  - Handle: 1\n    FilePath: ../secret.png\n    Type: Texture\n"
                                "  - Handle: 2\n    FilePath: " + outside.string() + "\n    Type: Texture\n"
                                "  - Handle: 3\n    FilePath: link.png\n    Type: Texture\n"
                                "  - Handle: 4\n    FilePath: in.png\n    Type: Texture\n");
    const AssetRegistryMap registry = Open();

    EXPECT_EQ(registry.size(), 1u);
    EXPECT_TRUE(registry.contains(4));
    for (uint64_t handle : { 1, 2, 3 })
        EXPECT_TRUE(m_Log.Contains("(handle " + std::to_string(handle) + ") is outside the asset directory")) << handle;
    EXPECT_EQ(ReadWritten().size(), 1u); // the import of the link is refused as well
}

TEST_F(EditorAssetRegistryTest, FailuresOfTheDirectoryAndTheWrite)
{
    // No asset directory: one warning, no entries, nothing written.
    TestProject bare;
    std::filesystem::remove_all(bare.AssetDirectory());
    {
        // The inner scope shuts the manager down before the log is checked, so a warning from the
        // shutdown would be counted too.
        ActiveEditorProject editor(bare);
        EXPECT_TRUE(editor->GetAssetRegistry().empty());
    }
    EXPECT_EQ(CountLines("warning"), 1u);
    EXPECT_TRUE(m_Log.Contains("warning: [AssetManager] Asset directory " + bare.AssetDirectory().string() + " does not exist"));
    EXPECT_FALSE(m_Log.Contains("error"));

    // A directory where the temporary file goes: the write fails and the old file stays.
    m_Log.Clear();
    m_Project.Write("a.png");
    // gone.png does not exist, so its entry would be dropped and the text would change. That makes
    // an unchanged file proof that the write did not go through.
    m_Project.WriteRegistry({ { 5, "a.png", "Texture" }, { 6, "gone.png", "Texture" } });
    const std::string before = m_Project.ReadRegistry();
    std::filesystem::create_directory(m_Project.RegistryPath().string() + ".saving");
    Open();
    EXPECT_EQ(m_Project.ReadRegistry(), before);
    EXPECT_TRUE(m_Log.Contains("error: [AssetManager] Failed to write asset registry " + m_Project.RegistryPath().string() + ": "));

    // A directory in the registry's place cannot be opened.
    m_Log.Clear();
    std::filesystem::remove_all(m_Project.RegistryPath().string() + ".saving");
    // The file has to go first, because a directory cannot be created under a name that is taken.
    std::filesystem::remove(m_Project.RegistryPath());
    std::filesystem::create_directory(m_Project.RegistryPath());
    Open();
    EXPECT_TRUE(m_Log.Contains("error: [AssetManager] Failed to open asset registry file " + m_Project.RegistryPath().string()));
}

TEST(AssetTypeFromPath, ExtensionsAreLowerCasedAfterTheLastDot)
{
    // Only a dot in the last path part counts, so "a.b/noext" has no type, and of "x.tar.json"
    // only ".json" is used. ".png" is taken as an extension, whereas std::filesystem would see a
    // name without one.
    const std::vector<std::pair<std::string, AssetType>> cases = {
        { "a/b.PNG", AssetType::Texture }, { "x.tar.json", AssetType::Motion }, { ".png", AssetType::Texture },
        { "png", AssetType::None },        { "a.b/noext", AssetType::None },   { "s.TScene", AssetType::Scene },
    };
    for (const auto& [path, type] : cases)
        EXPECT_EQ(EditorAssetManager::GetAssetTypeFromPath(path), type) << path;
    EXPECT_EQ(EditorAssetManager::GetAssetTypeFromExtension(".XML"), AssetType::MujocoScene);
}
