#pragma once

#include <memory>
#include <string>

#include "Core/EditorEvents.h"
#include "Settings/Settings.h"
#include "Shell/KavCallbacks.h"

namespace Kav {

class AppServices;
class Editor;
class EditorAgent;
class FileServices;
class LSPServices;

// The root of one editor instance, owned by its host: the event bus, the host's hooks, the settings and, made
// on first demand, the service bags, the agent and the editor. Created, used and destroyed on the host's
// user-interface thread; workers find it through their thread's current context.
class KavContext {
public:
    KavContext();
    ~KavContext();
    KavContext(const KavContext&) = delete;
    KavContext& operator=(const KavContext&) = delete;

    // Makes the services once, in the order LSPServices, FileServices, AppServices, the agent, and wires them.
    void ensureServicesInitialized();
    Editor& getEditor();
    AppServices* getAppServices();
    Settings& getSettings() { return settings; }

    FileServices* getFileServices() const { return fileServices.get(); }
    LSPServices* getLspServices() const { return lspServices.get(); }
    // Null while no agent library installed its factory.
    EditorAgent* getAgent() const { return aiAgent.get(); }

    EditorEvents events;
    KavCallbacks callbacks;
    Settings settings;
    // Copied into LSPServices when the services are made.
    std::string workspacePath;
    // Cleared by KavFont::clearFontAtlasForReload.
    bool fontAtlasReady = false;
    // Handed unchanged to Settings::bindServices.
    void* hostData = nullptr;

private:
    std::unique_ptr<Editor> editor;
    std::unique_ptr<EditorAgent> aiAgent;
    std::unique_ptr<FileServices> fileServices;
    std::unique_ptr<LSPServices> lspServices;
    std::unique_ptr<AppServices> appServices;
};

} // namespace Kav
