/*
 * Builds, wires and tears down the objects behind one editor instance. getEditor is the usual way
 * in: it makes the services on first demand, then the editor on top of them. The parts know each
 * other by plain pointers and by callbacks that capture this context, so the order of creation and
 * of destruction matters.
 */
#include "Shell/KavContext.h"

#include "Files/FileExplorer.h"
#include "Files/FileTree.h"
#include "Shell/Editor.h"
#include "Shell/EditorAgent.h"
#include "Shell/LanguageClient.h"
#include "Shell/Services.h"

namespace Kav {

namespace {
    EditorAgent::Factory s_AgentFactory;
}

void EditorAgent::setFactory(Factory factory) { s_AgentFactory = std::move(factory); }
const EditorAgent::Factory& EditorAgent::factory() { return s_AgentFactory; }

KavContext::KavContext() = default;

// The editor first (it leaves the bus and stops its workers), then the agent and the bags it used.
KavContext::~KavContext()
{
    // FileServices goes before AppServices because its finder was built with a reference to
    // AppServices. LSPServices goes last, as both other bags point to it.
    editor.reset();
    aiAgent.reset();
    fileServices.reset();
    appServices.reset();
    lspServices.reset();
}

void KavContext::ensureServicesInitialized()
{
    if (fileServices)
        return;
    lspServices = std::make_unique<LSPServices>(settings, events, workspacePath);
    fileServices = std::make_unique<FileServices>(*lspServices, settings, events);
    appServices = std::make_unique<AppServices>(settings, *lspServices, *fileServices);
    if (EditorAgent::factory())
        aiAgent = EditorAgent::factory()(settings, *fileServices, *lspServices, callbacks, events);

    // These pointers run against the order of creation, so no constructor could take them.
    // getClient passes the current value of keyBindings to the factory, so a client made before
    // this step would be given null.
    lspServices->keyBindings = appServices->getKeyBindings();
    lspServices->fileExplorer = fileServices->getFileExplorer();
    fileServices->appServices = appServices.get();

    FileExplorer* explorer = fileServices->getFileExplorer();
    // The agent is looked up on each call, so without one the answer is simply false.
    explorer->hasAnyPendingEdit = [this] { return aiAgent && aiAgent->hasPendingEdits(); };
    explorer->hasPendingEdit = [this](const std::string& path) { return aiAgent && aiAgent->hasPendingEdit(path); };

    events.workspaceOpened.subscribe([this](const std::string&) {
        if (aiAgent)
            aiAgent->loadLatestConversation();
    });
    events.projectChanged.subscribe([this] {
        // getClient may make the client here, on the first project change; with no factory
        // installed the change is not passed on.
        if (LanguageClient* client = lspServices->getClient())
            client->notifyProjectChanges();
    });
    settings.bindServices(events, appServices->getFont(), explorer, aiAgent.get(), lspServices.get(),
                          appServices->getKeyBindings(), hostData);
}

Editor& KavContext::getEditor()
{
    if (editor)
        return *editor;
    ensureServicesInitialized();
    editor = std::make_unique<Editor>(aiAgent.get(), *fileServices, *lspServices, settings, *appServices, events, *this);
    Editor* created = editor.get();
    // Makes the tree if nothing asked for it yet. The supplier holds a plain pointer, so it must
    // not run once the editor is gone.
    fileServices->getFileTree()->changedFilesSupplier = [created] { return created->gitTracker.getChangedFiles(); };
    editor->viewState.hasPendingAgentEdits = [this] { return aiAgent && aiAgent->hasPendingEdits(); };
    return *editor;
}

AppServices* KavContext::getAppServices()
{
    if (!appServices)
        ensureServicesInitialized();
    return appServices.get();
}

} // namespace Kav
