#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Files/DocumentState.h"
#include "Files/EditorTabs.h"
#include "Git/GitStatusTracker.h"
#include "Shell/DocumentHighlighter.h"
#include "Shell/EditorViewState.h"

namespace Kav {

struct EditorEvents;
class AppServices;
class EditorAgent;
class FileServices;
class KavContext;
class LSPServices;
class Settings;

// A popup of the editor's window; what it shows belongs to the drawing code.
struct ListPopupEntry {
    std::string text;
    int32_t value = 0;
    void* data = nullptr;
    bool enabled = false;
};

struct ListPopup {
    AppServices* appServices = nullptr;
    Settings* settings = nullptr;
    int32_t selected = 0;
    std::array<ListPopupEntry, 9> entries {};
    bool open = false;
};

struct PanelPopup {
    Settings* settings = nullptr;
    AppServices* appServices = nullptr;
    class Editor* editor = nullptr;
    FileServices* fileServices = nullptr;
    bool open = false;
};

// The object behind the text-editor window: the open document and its view records, the git tracker, the tabs
// and the highlighter, kept in step with the event bus. Built, driven and destroyed on the editor's
// user-interface thread; the handlers run on the emitting thread.
class Editor {
public:
    Editor(EditorAgent* agent, FileServices& fileServices, LSPServices& lspServices, Settings& settings,
           AppServices& appServices, EditorEvents& events, KavContext& context);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    // Line and column are 1-based; a value below 1 counts as 1, so the caret never lands before the content.
    void openFileAtLocation(const std::string& path, int32_t line, int32_t column);
    // 0: every popup; 1, 2, 3: all but the panel, the list and the finder popup respectively; others nothing.
    void closePopups(int32_t kind);

    EditorAgent* agent;
    FileServices* fileServices;
    LSPServices* lspServices;
    Settings* settings;
    AppServices* appServices;
    EditorEvents* events;
    std::array<uint64_t, 8> subscriptionIds {};

    DocumentState document;
    CursorState cursor;
    ScrollState scroll;
    EditorSignals signals;
    ListPopup listPopup;
    GitStatusTracker gitTracker;
    EditorViewState viewState;
    EditorTabs tabs;
    // Null until the highlighting library installs its factory.
    std::unique_ptr<DocumentHighlighter> highlighter;
    PanelPopup panelPopup;
    bool viewToggle = false;

private:
    void onFileShown(DocumentState& doc, bool fullReparse, bool synchronous);
    void onSettingsChanged();
};

} // namespace Kav
