// The editor's settings document "settings/kav.json" and its key files, read whenever the editor starts or asks
// for a key.
#include <cstdlib>
#include <filesystem>

#include "Core/ResourceRoot.h"
#include "Lsp/LanguageServerConfig.h"
#include "Settings/KeyFiles.h"
#include "Settings/Settings.h"
#include "Support/FuzzTarget.h"

namespace Tovin::Fuzzing {

// Run writes the same input as the settings document and as a key file, then loads the settings
// and calls the getters, the server configuration reader, the change handler and the key loader.
// Setup must come first: it makes the directories Run writes into, and points the resource root
// and XDG_CONFIG_HOME at the scratch directory, so the files are looked for there. Results are
// dropped, so a run shows only whether some content makes a reader raise or crash.
void Setup()
{
    std::filesystem::create_directories(ScratchDirectory() / "kav" / "fonts");
    std::filesystem::create_directories(ScratchDirectory() / "kav" / "settings");
    std::filesystem::create_directories(ScratchDirectory() / "config" / "Tovin" / "keys");
    // Octal 0700 leaves the directory to its owner alone, whatever mode the umask gave it on
    // creation.
    std::filesystem::permissions(ScratchDirectory() / "config" / "Tovin" / "keys", std::filesystem::perms(0700));
    Kav::setCustomKavResourceRoot((ScratchDirectory() / "kav").string());
    setenv("XDG_CONFIG_HOME", (ScratchDirectory() / "config").c_str(), 1);
}

void Run(std::span<const uint8_t> input)
{
    WriteScratchFile("kav/settings/kav.json", input);
    const std::filesystem::path key = WriteScratchFile("config/Tovin/keys/open_router_key.json", input);
    // Octal 0600 is read and write for the owner only. It is set after the write, since the file
    // must exist before its mode can change.
    std::filesystem::permissions(key, std::filesystem::perms(0600));

    Kav::Settings settings;
    settings.loadDocument();
    (void)settings.getTheme();
    (void)settings.getFont();
    (void)settings.getAgentModel();
    (void)settings.isTreesitterEnabled();
    (void)settings.getUseOpenRouter();
    (void)settings.getLspDiagnostics();
    (void)settings.getAgentAutoAccept();
    (void)settings.getGitChangedLines();
    (void)settings.getLspServers();
    (void)Kav::readServerConfigs(settings);
    (void)settings.getAgentEndpoint();
    (void)settings.getTripoEndpoint();
    bool reload = false, changed = false;
    int redraw = 0;
    // No setter has run, so the flag is raised by hand before the change handler is called.
    settings.settingsDirty = true;
    settings.handleSettingsChanges(reload, changed, redraw, [](bool) {}, false);
    (void)Kav::Settings::loadTripoModelQuality();
    (void)Kav::Settings::loadOpenRouterKey();
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("empty.json", "{}");
    seeds.Add("settings.json", R"({"theme": "dark", "font": "Mono.ttf", "treesitter": false, "use_openrouter": true,)"
                               R"( "git_changed_lines": true, "backgroundColor": [0.1, 0.2, 0.3, 1.0],)"
                               R"( "tripo_model_quality": 2, "lsp_servers": [{"language": "c"}]})");
    seeds.Add("key.json", R"({"key": "sk-test"})");
    // This parses as JSON, but the values have other types than in settings.json: a number for a
    // boolean, an array for a string, a string among the colour parts and a fraction for a whole
    // number.
    seeds.Add("wrong-types.json", R"({"treesitter": 1, "theme": [], "backgroundColor": [1, "a"], "tripo_model_quality": 2.5})");
    // The string and the object are left open, so here the parse itself fails.
    seeds.Add("broken.json", R"({"key": "sk-)");
    // The first two records are complete apart from the optional-looking arguments of the second.
    // Those after them lack a field, have no paths or hold a wrong type, such as language 3 or
    // paths as a plain string, and the last three entries are not objects at all.
    seeds.Add("lsp-servers.json", R"({"lsp_servers": [)"
                                  R"({"language": "cpp", "extensions": [".CPP", ".h"], "paths": ["/usr/bin/clangd"], "arguments": ["--log=error"]},)"
                                  R"({"language": "py", "extensions": [".py"], "paths": ["%HOME%/bin/pylsp"]},)"
                                  R"({"extensions": [".rs"], "paths": []}, {"language": "go", "paths": ["/x"]},)"
                                  R"({"language": 3, "extensions": [], "paths": []}, {"language": "a", "extensions": [1], "paths": []},)"
                                  R"({"language": "b", "extensions": [], "paths": "/x"}, {"language": "c", "extensions": [], "paths": [], "arguments": [null]},)"
                                  R"("record", null, []]})");
}

} // namespace Tovin::Fuzzing
