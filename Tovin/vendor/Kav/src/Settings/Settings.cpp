#include "Settings/Settings.h"

#include <filesystem>
#include <fstream>

#include "Core/EditorEvents.h"
#include "Core/KavLog.h"
#include "Core/ResourceRoot.h"
#include "Settings/KeyFiles.h"
#include "Shell/KavFont.h"

namespace Kav {

namespace {
    constexpr const char* OpenRouterKeyFile = "open_router_key.json";
    constexpr const char* TripoKeyFile = "tripo_key.json";

    const nlohmann::json* Member(const nlohmann::json& document, const char* key)
    {
        if (!document.is_object())
            return nullptr;
        auto it = document.find(key);
        return it == document.end() ? nullptr : &*it;
    }

    void LogSettingsError(const std::string& text)
    {
        if (KavLog::isEnabled())
            KavLog::write(3, "Settings", text);
    }

    std::string SettingsDirectory() { return std::filesystem::path(Settings::getSettingsFilePath()).parent_path().string(); }
}

bool getBoolOrDefault(const nlohmann::json& value, const std::string& key, bool defaultValue)
{
    const nlohmann::json* member = Member(value, key.c_str());
    return member && member->is_boolean() ? member->get<bool>() : defaultValue;
}

std::string Settings::getStringOrDefault(const char* key, const char* defaultValue) const
{
    const nlohmann::json* member = Member(document, key);
    return member && member->is_string() ? member->get<std::string>() : std::string(defaultValue);
}

std::string Settings::getTheme() const { return getStringOrDefault("theme", "default"); }
std::string Settings::getFont() const { return getStringOrDefault("font", "SourceCodePro-Regular"); }
std::string Settings::getAgentModel() const { return getStringOrDefault("agent_model", "anthropic/claude-haiku-4.5"); }
bool Settings::isTreesitterEnabled() const { return getBoolOrDefault(document, "treesitter", true); }
bool Settings::getUseOpenRouter() const { return getBoolOrDefault(document, "use_openrouter", false); }
bool Settings::getLspDiagnostics() const { return getBoolOrDefault(document, "lsp_diagnostics", true); }
bool Settings::getAgentAutoAccept() const { return getBoolOrDefault(document, "agent_autoaccept", false); }

std::optional<bool> Settings::getGitChangedLines() const
{
    const nlohmann::json* member = Member(document, "git_changed_lines");
    return member && member->is_boolean() ? std::optional<bool>(member->get<bool>()) : std::nullopt;
}

std::optional<nlohmann::json> Settings::getLspServers() const
{
    const nlohmann::json* member = Member(document, "lsp_servers");
    return member && member->is_array() ? std::optional<nlohmann::json>(*member) : std::nullopt;
}

std::optional<std::string> Settings::getAgentEndpoint() const
{
    const nlohmann::json* member = Member(document, "agent_endpoint");
    return member && member->is_string() ? std::optional<std::string>(member->get<std::string>()) : std::nullopt;
}

std::optional<std::string> Settings::getTripoEndpoint() const
{
    const nlohmann::json* member = Member(document, "tripo_endpoint");
    return member && member->is_string() ? std::optional<std::string>(member->get<std::string>()) : std::nullopt;
}

std::string Settings::getSettingsFilePath() { return getKavResourceRoot() + "/settings/kav.json"; }
std::string Settings::getOpenRouterKeyPath() { return KeyFiles::directory() + "/" + OpenRouterKeyFile; }
std::string Settings::getTripoKeyPath() { return KeyFiles::directory() + "/" + TripoKeyFile; }

bool Settings::loadJsonFile(const std::string& path, nlohmann::json& out)
{
    std::ifstream stream(path);
    if (!stream) {
        LogSettingsError("Failed to open file " + path + " for reading.");
        return false;
    }
    try {
        out = nlohmann::json::parse(stream);
        return true;
    } catch (const nlohmann::json::parse_error& error) {
        LogSettingsError("Error parsing " + path + ": " + error.what());
    } catch (const std::exception& error) {
        LogSettingsError("Generic error loading " + path + ": " + error.what());
    }
    return false;
}

std::string Settings::loadOpenRouterKey() { return KeyFiles::readKey(OpenRouterKeyFile, SettingsDirectory()); }
std::string Settings::loadTripoKey() { return KeyFiles::readKey(TripoKeyFile, SettingsDirectory()); }

int Settings::loadTripoModelQuality()
{
    nlohmann::json file;
    if (!loadJsonFile(getSettingsFilePath(), file))
        return 1;
    const nlohmann::json* member = Member(file, "tripo_model_quality");
    if (!member || !member->is_number_integer())
        return 1;
    return member->is_number_unsigned() ? int(member->get<uint64_t>()) : int(member->get<int64_t>());
}

bool Settings::loadDocument()
{
    nlohmann::json loaded;
    if (!loadJsonFile(getSettingsFilePath(), loaded)) {
        document = nullptr;
        return false;
    }
    document = std::move(loaded);
    return true;
}

void Settings::readBackgroundColor()
{
    backgroundColor.reset();
    const nlohmann::json* member = Member(document, "backgroundColor");
    if (!member || !member->is_array() || member->size() < 4)
        return;
    std::array<float, 4> color {};
    for (size_t i = 0; i < 4; ++i) {
        const nlohmann::json& element = (*member)[i];
        if (!element.is_number() && !element.is_boolean())
            return;
        color[i] = element.is_boolean() ? float(element.get<bool>()) : element.get<float>();
    }
    backgroundColor = color;
}

// 1. Nothing dirty and no force: nothing. 2. Dirty: `changed`, at least 3 redraw frames. 3. The shader
// toggle gets "shader_toggle". 4. The panel flags follow their keys. 5. A pending signal (or force) emits
// settingsChanged. 6. A font flag asks for a reload (the flags stay until the rebuild finished). 7. Unless
// forced, the dirty flag is cleared. A forced pass leaves the dirty flag as it was.
void Settings::handleSettingsChanges(bool& fontReloadRequested, bool& changed, int& redrawFrames,
                                     std::function<void(bool)> onShaderToggle, bool force)
{
    std::function<void(bool)> toggle = std::move(onShaderToggle);
    if (!settingsDirty && !force)
        return;
    if (settingsDirty && !force) {
        changed = true;
        redrawFrames = std::max(redrawFrames, 3);
    }
    readBackgroundColor();
    if (toggle)
        toggle(getBoolOrDefault(document, "shader_toggle", true));
    sidebarVisible = getBoolOrDefault(document, "sidebar_visible", true);
    agentPaneVisible = getBoolOrDefault(document, "agent_pane_visible", true);
    if ((settingsSignalPending || force) && events) {
        events->settingsChanged.emit();
        settingsSignalPending = false;
    }
    if (fontReloadFlags[0] || fontReloadFlags[1]) {
        fontReloadRequested = true;
        if (font)
            font->reloadRequested = true;
    }
    if (!force)
        settingsDirty = false;
}

void Settings::showStatusMessage(const std::string& text, float seconds)
{
    if (text.empty())
        return;
    notificationText = text;
    notificationSeconds = seconds;
    notificationPending = true;
}

void Settings::bindServices(EditorEvents& eventBus, KavFont* fontObject, FileExplorer* explorer, EditorAgent* editorAgent,
                            LSPServices* lsp, KeyBindings* bindings, void* data)
{
    events = &eventBus;
    font = fontObject;
    fileExplorer = explorer;
    agent = editorAgent;
    lspServices = lsp;
    keyBindings = bindings;
    hostData = data;
}

} // namespace Kav
