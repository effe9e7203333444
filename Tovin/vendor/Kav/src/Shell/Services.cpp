/*
 * Creates the editor's shared objects on demand and keeps them in three bags: files, language
 * server and application. A getter first obtains what its object depends on, so asking for the
 * tree or the finder also makes the explorer. The bags refer to each other by plain pointers that
 * they do not own, and KavContext sets the ones a constructor could not take.
 */
#include "Shell/Services.h"

#include "Files/FileExplorer.h"
#include "Files/FileFinder.h"
#include "Files/FileTree.h"
#include "Shell/KavFont.h"
#include "Shell/LanguageClient.h"

namespace Kav {

namespace {
    LanguageClient::Factory s_LanguageClientFactory;
}

void LanguageClient::setFactory(Factory factory) { s_LanguageClientFactory = std::move(factory); }
const LanguageClient::Factory& LanguageClient::factory() { return s_LanguageClientFactory; }

KeyBindings::KeyBindings(Settings& settingsRef, LSPServices& lsp) : settings(&settingsRef), lspServices(&lsp) {}

FileServices::FileServices(LSPServices& lsp, Settings& settingsRef, EditorEvents& eventBus)
    : lspServices(&lsp), settings(&settingsRef), events(&eventBus)
{
}

// The finder first: it stops and joins its scan thread, which reads the explorer.
FileServices::~FileServices()
{
    fileFinder.reset();
    // The tree was built with a reference to the explorer, so it goes first.
    fileTree.reset();
    fileExplorer.reset();
}

FileExplorer* FileServices::getFileExplorer()
{
    if (!fileExplorer)
        fileExplorer = std::make_unique<FileExplorer>(*lspServices, *this, *settings, *events);
    return fileExplorer.get();
}

FileTree* FileServices::getFileTree()
{
    if (!fileTree)
        fileTree = std::make_unique<FileTree>(*settings, *getFileExplorer());
    return fileTree.get();
}

FileFinder* FileServices::getFileFinder()
{
    if (!fileFinder)
        fileFinder = std::make_unique<FileFinder>(*settings, *appServices, *getFileExplorer(), *this);
    // Dereferences appServices, which is null until KavContext::ensureServicesInitialized sets it.
    return fileFinder.get();
}

LSPServices::LSPServices(Settings& settingsRef, EditorEvents& eventBus, const std::string& path)
    : settings(&settingsRef), events(&eventBus), workspacePath(path)
{
}

// Resetting in the body destroys the client while the LSPServices it was given still has all its
// members.
LSPServices::~LSPServices() { lspClient.reset(); }

LanguageClient* LSPServices::getClient()
{
    // A factory that returns null stores nothing, so the next call asks it again.
    if (!lspClient && LanguageClient::factory())
        lspClient = LanguageClient::factory()(*settings, workspacePath, keyBindings, *this);
    return lspClient.get();
}

AppServices::AppServices(Settings& settingsRef, LSPServices& lsp, FileServices& files)
    : settings(&settingsRef), lspServices(&lsp), fileServices(&files)
{
}

AppServices::~AppServices()
{
    keyBindings.reset();
    font.reset();
}

KavFont* AppServices::getFont()
{
    if (!font)
        font = std::make_unique<KavFont>();
    return font.get();
}

KeyBindings* AppServices::getKeyBindings()
{
    if (!keyBindings)
        keyBindings = std::make_unique<KeyBindings>(*settings, *lspServices);
    return keyBindings.get();
}

} // namespace Kav
