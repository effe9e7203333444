#include "Shell/Editor.h"

#include <algorithm>

#include <imgui.h>

#include "Core/EditorEvents.h"
#include "Files/FileExplorer.h"
#include "Files/FileFinder.h"
#include "Settings/Settings.h"
#include "Shell/Services.h"

namespace Kav {

namespace {
    DocumentHighlighter::Factory s_HighlighterFactory;
}

void DocumentHighlighter::setFactory(Factory factory) { s_HighlighterFactory = std::move(factory); }
const DocumentHighlighter::Factory& DocumentHighlighter::factory() { return s_HighlighterFactory; }

Editor::Editor(EditorAgent* agentRef, FileServices& files, LSPServices& lsp, Settings& settingsRef, AppServices& app,
               EditorEvents& eventBus, KavContext& context)
    : agent(agentRef), fileServices(&files), lspServices(&lsp), settings(&settingsRef), appServices(&app),
      events(&eventBus), listPopup { &app, &settingsRef }, gitTracker(files, settingsRef, context),
      tabs(files, agentRef, settingsRef),
      highlighter(DocumentHighlighter::factory() ? DocumentHighlighter::factory()(files, settingsRef, context) : nullptr),
      panelPopup { &settingsRef, &app, this, &files }
{
    subscriptionIds[0] = events->fileOpened.subscribe([this](const std::string& path, DocumentState& doc) {
        onFileShown(doc, false, true);
        tabs.activateTab(path, cursor.position, viewState);
        viewState.scrollX = viewState.scrollY = 0.0f;
        viewState.firstLine = viewState.lastLine = 0;
    });
    subscriptionIds[1] = events->workspaceOpened.subscribe([this](const std::string&) { gitTracker.start(); });
    subscriptionIds[2] = events->contentChanged.subscribe([this](DocumentState& doc) { onFileShown(doc, true, false); });
    subscriptionIds[3] = events->fileLoaded.subscribe(
        [this](const std::string&, DocumentState& doc) { onFileShown(doc, false, true); });
    subscriptionIds[4] = events->settingsChanged.subscribe([this] { onSettingsChanged(); });
    subscriptionIds[5] = events->openAtLocation.subscribe(
        [this](const std::string& path, int line, int column) { openFileAtLocation(path, line, column); });
    subscriptionIds[6] = events->toggleEditorFlag.subscribe([this] { viewToggle = !viewToggle; });
    subscriptionIds[7] = events->closePopups.subscribe([this](int kind) { closePopups(kind); });
}

Editor::~Editor()
{
    events->fileOpened.unsubscribe(subscriptionIds[0]);
    events->workspaceOpened.unsubscribe(subscriptionIds[1]);
    events->contentChanged.unsubscribe(subscriptionIds[2]);
    events->fileLoaded.unsubscribe(subscriptionIds[3]);
    events->settingsChanged.unsubscribe(subscriptionIds[4]);
    events->openAtLocation.unsubscribe(subscriptionIds[5]);
    events->toggleEditorFlag.unsubscribe(subscriptionIds[6]);
    events->closePopups.unsubscribe(subscriptionIds[7]);
    // The highlighter's task goes before the tracker's worker and the document it colours.
    highlighter.reset();
}

void Editor::onFileShown(DocumentState& doc, bool fullReparse, bool synchronous)
{
    if (!highlighter)
        return;
    highlighter->cancelPendingHighlight();
    highlighter->highlightContent(doc, fullReparse, synchronous);
}

void Editor::onSettingsChanged()
{
    gitTracker.refreshSettings();
    if (!highlighter)
        return;
    highlighter->setTheme(settings->getTheme());
    highlighter->forceRehighlight(document);
    if (!fileServices->getFileExplorer()->getCurrentFilePath().empty())
        highlighter->highlightContent(document, false, false);
}

void Editor::openFileAtLocation(const std::string& path, int32_t line, int32_t column)
{
    line = std::max(line, 1);
    column = std::max(column, 1);
    FileExplorer* explorer = fileServices->getFileExplorer();
    if (path == explorer->getCurrentFilePath()) {
        const std::string& content = document.content;
        const int64_t length = int64_t(content.size());
        int64_t offset = 0;
        if (line > 1) {
            int32_t lineFeeds = 0;
            offset = length;
            for (int64_t i = 0; i < length; ++i) {
                if (content[size_t(i)] == '\n' && ++lineFeeds == line - 1) {
                    offset = i + 1;
                    break;
                }
            }
        }
        const int32_t position = int32_t(std::min<int64_t>(length, offset + column - 1));
        cursor.position = cursor.selectionStart = cursor.selectionEnd = position;
        cursor.selectionState = 0;
        scroll.scrollToCursor = true;
        return;
    }
    explorer->openFile(path, cursor, document, signals, scroll,
                       [this, line, column] { scroll.pendingJump = { true, line - 1, column - 1 }; }, false);
    if (ImGui::GetCurrentContext())
        ImGui::SetWindowFocus("Text Editor");
}

void Editor::closePopups(int32_t kind)
{
    if (kind < 0 || kind > 3)
        return;
    if (kind != 0 && !settings->leadingFlags[1])
        settings->leadingFlags[0] = false;
    if (kind != 1)
        listPopup.open = false;
    if (kind != 2)
        panelPopup.open = false;
    if (kind != 3)
        fileServices->getFileFinder()->open = false;
}

} // namespace Kav
