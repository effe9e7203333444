/*
 * Checks how settings are read from the settings document, how key files are read and written, and
 * what a change pass does with the dirty flags. Tests that need files create a ResourceRootFixture
 * first, so that loads look in a temporary resource root and key directory. The others assign a
 * parsed document straight to the settings object. A KavLogCapture is added where the number or
 * the content of log lines is part of the expected result.
 */
#include <gtest/gtest.h>

#include "Core/EditorEvents.h"
#include "KavFixtures.h"
#include "Settings/KeyFiles.h"
#include "Settings/Settings.h"
#include "Shell/KavFont.h"

namespace Kav {
namespace {

// One settings document and what the getters return after loading it. The last field is how often
// "[Settings]" occurs in the log.
struct DocumentCase {
    const char* file;
    std::string theme, font, model;
    bool treesitter, openRouter, diagnostics, autoAccept;
    size_t settingsLogLines;
};

TEST(KavSettingsTest, DocumentsReadAsTheirValuesOrDefaults)
{
    // A missing file and a document cut off in the middle give the defaults and one log line.
    // Values of the wrong type, and an array in place of the object, give the same defaults
    // without a log line.
    const DocumentCase cases[] = {
        { "", "default", "SourceCodePro-Regular", "anthropic/claude-haiku-4.5", true, false, true, false, 1 },
        { "{}", "default", "SourceCodePro-Regular", "anthropic/claude-haiku-4.5", true, false, true, false, 0 },
        { R"({"treesitter": 1, "use_openrouter": "true", "font": 5})", "default", "SourceCodePro-Regular",
          "anthropic/claude-haiku-4.5", true, false, true, false, 0 },
        { "[]", "default", "SourceCodePro-Regular", "anthropic/claude-haiku-4.5", true, false, true, false, 0 },
        { "{\"theme\": ", "default", "SourceCodePro-Regular", "anthropic/claude-haiku-4.5", true, false, true, false, 1 },
        { R"({"theme": "dark", "font": "Mono.ttf", "agent_model": "m", "treesitter": false, "use_openrouter": true,
             "lsp_diagnostics": false, "agent_autoaccept": true})",
          "dark", "Mono.ttf", "m", false, true, false, true, 0 },
    };
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.file);
        // Built anew for each case, so a file written for one case is gone before the next.
        Testing::ResourceRootFixture fixture;
        Testing::KavLogCapture log;
        if (*c.file)
            fixture.writeSettings(c.file);
        Settings settings;
        settings.loadDocument();
        EXPECT_EQ(settings.getTheme(), c.theme);
        EXPECT_EQ(settings.getFont(), c.font);
        EXPECT_EQ(settings.getAgentModel(), c.model);
        EXPECT_EQ(settings.isTreesitterEnabled(), c.treesitter);
        EXPECT_EQ(settings.getUseOpenRouter(), c.openRouter);
        EXPECT_EQ(settings.getLspDiagnostics(), c.diagnostics);
        EXPECT_EQ(settings.getAgentAutoAccept(), c.autoAccept);
        EXPECT_EQ(log.count("[Settings]"), c.settingsLogLines) << log.text();
    }
}

TEST(KavSettingsTest, KeysOfLaterPartsAreTheirTypeOrAbsent)
{
    Settings settings;
    settings.document = nlohmann::json::parse(R"({"lsp_servers": [{"language": "c"}], "agent_endpoint": "https://a",
                                                  "tripo_endpoint": 3, "git_changed_lines": false})");
    EXPECT_EQ(settings.getLspServers()->size(), 1u);
    EXPECT_EQ(settings.getAgentEndpoint(), "https://a");
    EXPECT_FALSE(settings.getTripoEndpoint());
    EXPECT_EQ(settings.getGitChangedLines(), false);
    // With the document gone, keys that were present a moment ago must read as absent.
    settings.document = nullptr;
    EXPECT_FALSE(settings.getLspServers());
    EXPECT_FALSE(settings.getGitChangedLines());
}

TEST(KavSettingsTest, TripoQualityIsAnIntegerOfTheFile)
{
    // 2.0 is a floating-point number in JSON, so it is not taken as an integer and the default 1
    // comes back, as it does without a file.
    const std::pair<const char*, int> cases[] = { { R"({"tripo_model_quality": 2})", 2 },
                                                  { R"({"tripo_model_quality": 2.0})", 1 },
                                                  { R"({"tripo_model_quality": 3})", 3 },
                                                  { "", 1 } };
    for (const auto& [file, expected] : cases) {
        Testing::ResourceRootFixture fixture;
        if (*file)
            fixture.writeSettings(file);
        EXPECT_EQ(Settings::loadTripoModelQuality(), expected) << file;
    }
}

// One key file, by content and mode, with the key it yields and a text the log must contain.
struct KeyCase {
    const char* bytes;
    unsigned mode;
    const char* expectedKey;
    const char* expectedLog;
};

TEST(KavSettingsTest, KeyFilesAreReadOnlyWhenPrivateAndNeverLogged)
{
    // The same bytes are accepted with mode 0600 and refused with 0644. A key that is a number
    // yields nothing, and a truncated file is logged by its name and byte position.
    const KeyCase cases[] = {
        { R"({"key": "sk-x"})", 0600, "sk-x", "" },
        { R"({"key": "sk-x"})", 0644, "", "is readable by others; not used" },
        { R"({"key": 5})", 0600, "", "" },
        { R"({"key": "sk-x)", 0600, "", "open_router_key.json at byte " },
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.bytes);
        Testing::ResourceRootFixture fixture;
        Testing::KavLogCapture log;
        fixture.writeKeyFile("open_router_key.json", c.bytes, c.mode);
        EXPECT_EQ(Settings::loadOpenRouterKey(), c.expectedKey);
        EXPECT_NE(log.text().find(c.expectedLog), std::string::npos) << log.text();
        // Matters most for the truncated file: a JSON parse error can quote the text it last read,
        // which here would be the key.
        EXPECT_EQ(log.text().find("sk-x"), std::string::npos) << log.text();
        EXPECT_EQ(Settings::getOpenRouterKeyPath(), (fixture.keyDirectory() / "open_router_key.json").string());
    }
}

TEST(KavSettingsTest, KeyFileAtTheOldPlaceIsIgnoredAndWrittenKeysArePrivate)
{
    Testing::ResourceRootFixture fixture;
    Testing::KavLogCapture log;
    // Planted in the settings directory of the resource root. The load must not return this key,
    // but log where the file belongs.
    Testing::WriteBytes(fixture.root() / "settings" / "tripo_key.json", R"({"key": "sk-old"})");
    EXPECT_EQ(Settings::loadTripoKey(), "");
    EXPECT_TRUE(log.contains("in the resource directory is ignored; move it to '" + Settings::getTripoKeyPath() + "'"));

    // This test never calls writeKeyFile, so the fixture has not made the key directory, and its
    // mode 0700 comes from the code under test.
    ASSERT_TRUE(KeyFiles::writeKey("tripo_key.json", "sk-new"));
    EXPECT_EQ(std::filesystem::status(Settings::getTripoKeyPath()).permissions(), std::filesystem::perms(0600));
    EXPECT_EQ(std::filesystem::status(fixture.keyDirectory()).permissions(), std::filesystem::perms(0700));
    EXPECT_EQ(Settings::loadTripoKey(), "sk-new");
    // The prefix covers both the old and the new key.
    EXPECT_EQ(log.text().find("sk-"), std::string::npos);
}

TEST(KavSettingsTest, ChangePassActsOnlyOnDirtySettings)
{
    EditorEvents events;
    KavFont font;
    Settings settings;
    settings.bindServices(events, &font, nullptr, nullptr, nullptr, nullptr, nullptr);
    // sidebar_visible is null instead of a boolean, and the color has five numbers; the pass must
    // still leave the sidebar visible and yield a color with 0.2 at index 1.
    settings.document = nlohmann::json::parse(R"({"shader_toggle": false, "sidebar_visible": null,
                                                  "backgroundColor": [0.1, 0.2, 0.3, 1, 9]})");
    int emitted = 0;
    events.settingsChanged.subscribe([&] { ++emitted; });

    settings.settingsDirty = true;
    settings.settingsSignalPending = true;
    settings.fontReloadFlags[0] = true;
    // These start at the opposite of what the pass should set, so a value left untouched fails its
    // check.
    bool reload = false, changed = false, toggle = true;
    int redraw = 0;
    settings.handleSettingsChanges(reload, changed, redraw, [&](bool on) { toggle = on; }, false);
    EXPECT_TRUE(reload);
    EXPECT_TRUE(changed);
    EXPECT_EQ(redraw, 3);
    EXPECT_FALSE(toggle);
    EXPECT_TRUE(Settings::sidebarVisible);
    EXPECT_TRUE(font.reloadRequested);
    EXPECT_EQ(emitted, 1);
    ASSERT_TRUE(settings.backgroundColor);
    EXPECT_FLOAT_EQ((*settings.backgroundColor)[1], 0.2f);
    EXPECT_FALSE(settings.settingsDirty);

    // Nothing dirty: twice, and nothing moves.
    bool called = false;
    for (int i = 0; i < 2; ++i) {
        reload = changed = false;
        // Differs from the 3 that a dirty pass set above, so a write would show.
        redraw = 5;
        settings.handleSettingsChanges(reload, changed, redraw, [&](bool) { called = true; }, false);
        EXPECT_FALSE(reload);
        EXPECT_FALSE(changed);
        EXPECT_EQ(redraw, 5);
    }
    EXPECT_FALSE(called);
    EXPECT_EQ(emitted, 1);

    // A forced pass emits and leaves the dirty flag alone.
    settings.handleSettingsChanges(reload, changed, redraw, {}, true);
    // `changed` is still false from the loop, so the check below shows that a forced pass emits
    // the signal without reporting a change.
    EXPECT_EQ(emitted, 2);
    EXPECT_FALSE(settings.settingsDirty);
    EXPECT_FALSE(changed);
}

TEST(KavSettingsTest, StatusMessageIgnoresEmptyText)
{
    Settings settings;
    settings.showStatusMessage("first", 3.0f);
    settings.showStatusMessage("", 1.0f);
    // The second call must change neither the text nor the time, which stays at 3 seconds instead
    // of 1.
    EXPECT_EQ(settings.notificationText, "first");
    EXPECT_FLOAT_EQ(settings.notificationSeconds, 3.0f);
    EXPECT_TRUE(settings.notificationPending);
}

} // namespace
} // namespace Kav
