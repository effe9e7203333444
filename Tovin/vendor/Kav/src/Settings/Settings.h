#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Kav {

struct EditorEvents;
class KavFont;
class FileExplorer;
class EditorAgent;
class LSPServices;
class KeyBindings;

// The boolean at the key; the default when the value is not an object, the key is absent, or its value is not
// a boolean (null, a number or a string).
bool getBoolOrDefault(const nlohmann::json& value, const std::string& key, bool defaultValue);

// The editor's settings: the document of "settings/kav.json" below the resource root, the change flags a
// settings edit raises, and the one pending status message. Every query answers its default whenever the
// document is not an object, the key is missing or its value has another JSON type; none throws. Used on the
// host's user-interface thread; the key readers touch no member and run on any thread.
class Settings {
public:
    // The first is cleared by Editor::closePopups when the second is false.
    std::array<bool, 2> leadingFlags {};
    nlohmann::json document;
    bool settingsDirty = false;
    bool settingsSignalPending = false;
    // Either one makes the next change pass ask for a font reload; KavFont::finishFontReload clears both.
    std::array<bool, 2> fontReloadFlags {};
    float fontSize = 17.0f;

    // Set once by bindServices; not owned.
    EditorEvents* events = nullptr;
    KavFont* font = nullptr;
    FileExplorer* fileExplorer = nullptr;
    EditorAgent* agent = nullptr;
    LSPServices* lspServices = nullptr;
    KeyBindings* keyBindings = nullptr;
    void* hostData = nullptr;

    float notificationSeconds = 0.0f;
    std::string notificationText;
    bool notificationPending = false;

    // "backgroundColor" as the last change pass found it: an array of at least four numbers, or nothing.
    std::optional<std::array<float, 4>> backgroundColor;

    // Written by the change pass, read by the host's panels.
    static inline bool sidebarVisible = false;
    static inline bool agentPaneVisible = false;

    std::string getTheme() const;
    std::string getFont() const;
    std::string getAgentModel() const;
    bool isTreesitterEnabled() const;
    bool getUseOpenRouter() const;
    bool getLspDiagnostics() const;
    // Only a boolean true switches it on.
    bool getAgentAutoAccept() const;
    // No default: absent or not a boolean gives nothing, and the git tracker decides.
    std::optional<bool> getGitChangedLines() const;
    // Keys that the language-server and agent parts give meaning: their value when it has its type.
    std::optional<nlohmann::json> getLspServers() const;
    std::optional<std::string> getAgentEndpoint() const;
    std::optional<std::string> getTripoEndpoint() const;

    static std::string getSettingsFilePath();
    static std::string getOpenRouterKeyPath();
    static std::string getTripoKeyPath();

    // One JSON file into `out`; false, with the reason logged under "Settings", when it cannot be opened or
    // parsed. The settings document keeps the parser's message in its log line.
    static bool loadJsonFile(const std::string& path, nlohmann::json& out);
    // Read at every call; "" when missing, refused or malformed (see KeyFiles).
    static std::string loadOpenRouterKey();
    static std::string loadTripoKey();
    // "tripo_model_quality" of the settings file on disk (an integer), else 1.
    static int loadTripoModelQuality();

    // Reads the settings file into `document`; a file that cannot be read leaves it null (every default).
    bool loadDocument();

    // One change pass (see the source for its steps); `onShaderToggle` is destroyed before it returns.
    void handleSettingsChanges(bool& fontReloadRequested, bool& changed, int& redrawFrames,
                               std::function<void(bool)> onShaderToggle, bool force);
    // An empty text is ignored; otherwise it replaces any message not shown yet.
    void showStatusMessage(const std::string& text, float seconds);
    void bindServices(EditorEvents& events, KavFont* font, FileExplorer* fileExplorer, EditorAgent* agent,
                      LSPServices* lspServices, KeyBindings* keyBindings, void* hostData);

private:
    std::string getStringOrDefault(const char* key, const char* defaultValue) const;
    void readBackgroundColor();
};

} // namespace Kav
