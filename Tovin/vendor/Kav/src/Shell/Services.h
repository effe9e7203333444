#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace Kav {

struct EditorEvents;
class FileExplorer;
class FileFinder;
class FileTree;
class KavFont;
class LanguageClient;
class Settings;
class AppServices;
class LSPServices;

// The editor's key bindings; reading and applying "keybinds.json" belongs to the host's panels.
class KeyBindings {
public:
    KeyBindings(Settings& settings, LSPServices& lspServices);

    Settings* settings;
    LSPServices* lspServices;
    nlohmann::json bindings = nlohmann::json::object();
    std::map<std::string, int64_t> actions;
    std::string lastError;
    int64_t lastCheckTime = 0;
    int64_t lastWriteTime = INT64_MIN;
    int32_t version = 0;
    std::string fileName = "keybinds.json";
};

// Each getter makes its object on the first call and returns the same object afterwards. A constructor that
// throws stores nothing, and the next call tries again. The editor's user-interface thread only.
class FileServices {
public:
    FileServices(LSPServices& lspServices, Settings& settings, EditorEvents& events);
    ~FileServices();
    FileServices(const FileServices&) = delete;
    FileServices& operator=(const FileServices&) = delete;

    FileExplorer* getFileExplorer();
    FileTree* getFileTree();
    // Starts the finder's scan thread on its first call; needs `appServices`.
    FileFinder* getFileFinder();
    bool hasFileFinder() const { return fileFinder != nullptr; }

    LSPServices* lspServices;
    Settings* settings;
    EditorEvents* events;
    AppServices* appServices = nullptr;

private:
    std::unique_ptr<FileExplorer> fileExplorer;
    std::unique_ptr<FileTree> fileTree;
    std::unique_ptr<FileFinder> fileFinder;
};

class LSPServices {
public:
    LSPServices(Settings& settings, EditorEvents& events, const std::string& workspacePath);
    ~LSPServices();
    LSPServices(const LSPServices&) = delete;
    LSPServices& operator=(const LSPServices&) = delete;

    // The one client, made on the first call by the factory the language-server library installs; null while
    // none is installed (then every later call asks the factory again).
    LanguageClient* getClient();

    Settings* settings;
    EditorEvents* events;
    std::string workspacePath;
    KeyBindings* keyBindings = nullptr;
    FileExplorer* fileExplorer = nullptr;

private:
    std::unique_ptr<LanguageClient> lspClient;
};

class AppServices {
public:
    AppServices(Settings& settings, LSPServices& lspServices, FileServices& fileServices);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    KavFont* getFont();
    KeyBindings* getKeyBindings();

    Settings* settings;
    LSPServices* lspServices;
    FileServices* fileServices;

private:
    std::unique_ptr<KavFont> font;
    std::unique_ptr<KeyBindings> keyBindings;
};

} // namespace Kav
