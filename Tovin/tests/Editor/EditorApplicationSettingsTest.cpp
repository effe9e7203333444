/*
 * Checks how the shared editor settings object is read from and written to
 * Config/EditorApplicationSettings.yaml below the current directory. The fixture makes a temporary
 * directory current and resets the shared object around each test, so neither real settings nor
 * earlier tests leak in. A test usually puts a file in place, calls Init to read it, looks at the
 * values through Get, and then calls Serialize to see what lands on disk. The cases run from a
 * first start with no folder, through partial and invalid files, to paths that cannot be used as a
 * file.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Support/LogCapture.h"
#include "Support/TestSupport.h"
#include "Tovin/Editor/EditorApplicationSettings.h"

using namespace Tovin;

namespace {
    // The round-trip test compares this text byte for byte, so key order, two-space indentation,
    // number format and the lack of a final line break all count. Re-indenting the raw string
    // would change the file's contents.
    const char* const FullFile = R"(EditorApplicationSettings:
  MirelEditor:
    SimpleUX: false
    AdvancedMode: true
    HighlightUnsetMeshes: false
    InstantiatePrefabOnCreation: false
    TranslationSnapValue: 0.25
    RotationSnapValue: 15
    ScaleSnapValue: 2
    MujocoForceToolEnabled: true
    MujocoForcePerMeter: 120
    MujocoForceToolDragCoefficient: 3.5
    MujocoMaxForce: 900
    MujocoTorquePerMeter: 20
    MujocoMaxTorque: 300
    MujocoDrawForceDebug: false
    MujocoRelativeForce: false
  SimpleUXBarStates:
    SidebarOpen: true
    BottomBarOpen: false
    RightBarOpen: true
  Scripting:
    ShowHiddenFields: true
    DebuggerListenPort: 4711
  ContentBrowser:
    ShowAssetTypes: false
    ThumbnailSize: 96)";

    class EditorApplicationSettingsTest : public testing::Test {
    protected:
        // Must stay ahead of m_Current, which is built from its path. Members are destroyed in
        // reverse, so m_Current goes first.
        Testing::TempDirectory m_Directory;
        Testing::ScopedCurrentDirectory m_Current { m_Directory.Path() };

        // Get() hands out the one shared object by reference, so assigning a default-constructed
        // one resets all of it. TearDown repeats this because tests in the same process would
        // otherwise inherit changed values.
        void SetUp() override { EditorApplicationSettings::Get() = EditorApplicationSettings(); }
        void TearDown() override { EditorApplicationSettings::Get() = EditorApplicationSettings(); }

        std::filesystem::path File() const { return m_Directory.Path() / "Config" / "EditorApplicationSettings.yaml"; }
    };
}

TEST_F(EditorApplicationSettingsTest, FirstRunCreatesTheFolderAndTheFile)
{
    EditorApplicationSettings::Init();
    ASSERT_TRUE(std::filesystem::is_regular_file(File()));
    EXPECT_EQ(EditorApplicationSettings::GetSettingsPath(), File());
    std::string text = Testing::ReadTextFile(File());
    // The line break in each search text closes the number: without it, 100 would also match 1000.
    EXPECT_NE(text.find("MujocoForcePerMeter: 100\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TranslationSnapValue: 0.5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DebuggerListenPort: 2550\n"), std::string::npos) << text;
}

TEST_F(EditorApplicationSettingsTest, RoundTripIsByteIdentical)
{
    // The relative path lands in the temporary directory because the fixture made that directory
    // current.
    std::filesystem::create_directories("Config");
    Testing::WriteTextFile(File(), FullFile);
    EditorApplicationSettings::Init();
    const EditorApplicationSettings& s = EditorApplicationSettings::Get();
    // Reading values before saving shows that Init really loaded them. The byte comparison alone
    // would also pass if neither call did anything.
    EXPECT_FALSE(s.SimpleUX);
    EXPECT_FLOAT_EQ(s.MujocoForceToolDragCoefficient, 3.5f);
    EXPECT_EQ(s.DebuggerListenPort, 4711u);
    EXPECT_TRUE(s.RightBarOpen);

    EditorApplicationSettings::Serialize();
    EXPECT_EQ(Testing::ReadTextFile(File()), FullFile);
}

TEST_F(EditorApplicationSettingsTest, MissingKeysAndBadValuesTakeTheirFallbacks)
{
    std::filesystem::create_directories("Config");
    EditorApplicationSettings::Get().SidebarOpen = true; // kept: no bar-state map in the file
    Testing::WriteTextFile(File(), "EditorApplicationSettings:\n  MirelEditor:\n    RotationSnapValue: steep\n  Scripting:\n    DebuggerListenPort: -1\n");
    EditorApplicationSettings::Init();
    const EditorApplicationSettings& s = EditorApplicationSettings::Get();
    // A key missing from a map that is present falls back to 150, while an object that never met
    // such a map holds 100, as the first-run and no-root tests show. The two numbers are separate
    // and both are pinned.
    EXPECT_FLOAT_EQ(s.MujocoForcePerMeter, 150.0f);
    // "steep" is not a number and -1 does not fit an unsigned port, so each falls back by itself
    // without rejecting the rest of the file.
    EXPECT_FLOAT_EQ(s.RotationSnapValue, 45.0f);
    EXPECT_EQ(s.DebuggerListenPort, 2550u);
    EXPECT_TRUE(s.SidebarOpen);

    // Saving writes the fallback out, so the missing key is in the file from then on.
    EditorApplicationSettings::Serialize();
    EXPECT_NE(Testing::ReadTextFile(File()).find("MujocoForcePerMeter: 150\n"), std::string::npos);
}

TEST_F(EditorApplicationSettingsTest, NoRootKeyKeepsValuesAndSaveWritesTheFullFile)
{
    std::filesystem::create_directories("Config");
    EditorApplicationSettings::Get().ThumbnailSize = 64;
    Testing::WriteTextFile(File(), "Other: 1\n");
    EditorApplicationSettings::Init();
    EXPECT_EQ(EditorApplicationSettings::Get().ThumbnailSize, 64u);
    EXPECT_FLOAT_EQ(EditorApplicationSettings::Get().MujocoForcePerMeter, 100.0f);

    EditorApplicationSettings::Serialize();
    std::string text = Testing::ReadTextFile(File());
    // rfind with position 0 can match at index 0 alone, which makes this a starts-with test: the
    // old "Other: 1" line no longer leads the file.
    EXPECT_EQ(text.rfind("EditorApplicationSettings:\n  MirelEditor:\n", 0), 0u) << text;
    // No line break in this search text, because the thumbnail size is the last line and the file
    // ends right after it.
    EXPECT_NE(text.find("ThumbnailSize: 64"), std::string::npos);
}

TEST_F(EditorApplicationSettingsTest, InvalidYamlIsReportedAndNotOverwritten)
{
    std::filesystem::create_directories("Config");
    const std::string broken = "EditorApplicationSettings: [unclosed\n";
    Testing::WriteTextFile(File(), broken);
    EditorApplicationSettings::Get().ThumbnailSize = 64;
    Testing::LogCapture log;
    EditorApplicationSettings::Init();
    EXPECT_TRUE(log.Contains("error: [Core] Cannot read editor settings '" + File().string() + "'"));
    EXPECT_EQ(EditorApplicationSettings::Get().ThumbnailSize, 64u);

    // After a failed read, saving must leave the file alone, or a typing slip in a hand-edited
    // file would cost the user its whole contents.
    EditorApplicationSettings::Serialize();
    EXPECT_EQ(Testing::ReadTextFile(File()), broken);
}

TEST_F(EditorApplicationSettingsTest, UnwritableFileIsSilentlySkipped)
{
    EditorApplicationSettings::Init(m_Directory.Path() / "Config");
    // The regular file has to go first, since create_directories cannot make a folder below a
    // file. The inner "blocked" folder keeps the new folder from being empty, so a plain remove
    // cannot clear it away.
    std::filesystem::remove(File());
    std::filesystem::create_directories(File() / "blocked"); // a folder in the file's place
    EditorApplicationSettings::Serialize();
    EXPECT_TRUE(std::filesystem::is_directory(File()));
}

TEST_F(EditorApplicationSettingsTest, AFolderInTheFilesPlaceIsFatal)
{
    std::filesystem::create_directories(File());
    // EXPECT_EXIT runs Init in a child process, so the exit with code 1 does not end the test run.
    // The source line is matched as digits, so it may move.
    EXPECT_EXIT(EditorApplicationSettings::Init(), testing::ExitedWithCode(1),
                "Verify Failed \\(Tovin/src/Tovin/Editor/EditorApplicationSettings:[0-9]+\\)");
}
