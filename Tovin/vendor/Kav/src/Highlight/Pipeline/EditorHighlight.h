#pragma once

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/HighlightColor.h"
#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/CppHighlight.h"
#include "Highlight/Tokens/CssHighlight.h"
#include "Highlight/Tokens/HtmlHighlight.h"
#include "Highlight/Tokens/JavaHighlight.h"
#include "Highlight/Tokens/JsxHighlight.h"
#include "Highlight/Tokens/PythonHighlight.h"
#include "Highlight/Tokens/TsxHighlight.h"
#include "Shell/DocumentHighlighter.h"

namespace Kav {

struct DocumentState;
class EditorHighlight;
class FileExplorer;
class FileServices;
class KavContext;
class Settings;

// One highlight: a copy of the document's content and the open file's path and extension at request time.
struct HighlightRequest {
    EditorHighlight* highlighter = nullptr;
    std::string content;
    std::string extension; // with its dot (".cpp"); empty when the name has none
    std::string path;
    bool fullReparse = false;
};

// What a background highlight owns: the snapshots its result is compared with before the copy-back.
struct HighlightTask {
    EditorHighlight* highlighter = nullptr;
    std::string content;
    std::vector<HighlightColor> colors;
    std::string path;
    HighlightRequest request;
    DocumentState* document = nullptr;
};

// Colours the open document: at once on the caller's thread (open and reload) or as one background task
// (edits) whose result is copied into the document only while it still shows the same file with the same text.
// Called on the editor's thread; at most one task exists, and a newer request makes the running one drop its
// result. Lock order: the request mutex, then a document's mutex; the document's mutex is held only to copy
// the content out and the colours back, never while colouring.
class EditorHighlight : public DocumentHighlighter {
public:
    // Documents longer than this are filled with the text colour and never tokenized or parsed.
    static constexpr size_t MaxHighlightBytes = 104'857'600;

    EditorHighlight(FileServices& fileServices, Settings& settings, KavContext& context);
    ~EditorHighlight() override;
    EditorHighlight(const EditorHighlight&) = delete;
    EditorHighlight& operator=(const EditorHighlight&) = delete;

    void highlightContent(DocumentState& document, bool fullReparse, bool synchronous) override;
    void cancelPendingHighlight() override;
    // Marks every colour table stale, drops the compiled queries and colours the open document again.
    void forceRehighlight(DocumentState& document) override;
    void setTheme(const std::string& name) override;
    void loadThemeColors(const std::string& name);

    // False, with the reason logged, unless the content is not empty and the buffer holds one colour per byte.
    static bool validateInputs(const DocumentState& document);
    // Fills `buffer` for the request: the text colour, then the tree-sitter highlighter or the language's driver.
    void highlightByLanguage(const HighlightRequest& request, std::vector<HighlightColor>& buffer);
    void runHighlightTask(HighlightTask task);

    // The tokens of the hand-written highlighter that the extension selects (compared exactly), or nothing.
    TokenList tokenizeByExtension(const std::string& extension, std::string_view text);

    bool isHighlightInProgress() const { return highlightInProgress; }

    FileServices& fileServices;
    Settings& settings;
    KavContext& context;
    PythonHighlight pythonHighlight;
    CppHighlight cppHighlight;
    HtmlHighlight htmlHighlight;
    JsxHighlight jsxHighlight;
    TsxHighlight tsxHighlight;
    JavaHighlight javaHighlight;
    CSharpHighlight csharpHighlight;
    CssHighlight cssHighlight;
    // The theme's own colour map, written by setTheme on the editor's thread; nothing here reads it.
    std::unordered_map<std::string, HighlightColor> themeColors;

private:
    std::string currentFilePath();

    // Calls `visit` with the hand-written highlighter of the extension; false when there is none.
    template <typename Visit>
    bool visitHighlighter(const std::string& ext, Visit visit)
    {
        if (ext == ".cpp" || ext == ".h" || ext == ".hpp")
            visit(cppHighlight);
        else if (ext == ".py")
            visit(pythonHighlight);
        else if (ext == ".html" || ext == ".cshtml")
            visit(htmlHighlight);
        else if (ext == ".js" || ext == ".jsx")
            visit(jsxHighlight);
        else if (ext == ".tsx" || ext == ".ts")
            visit(tsxHighlight);
        else if (ext == ".java")
            visit(javaHighlight);
        else if (ext == ".cs")
            visit(csharpHighlight);
        else if (ext == ".css")
            visit(cssHighlight);
        else
            return false;
        return true;
    }

    std::mutex requestMutex;
    std::future<void> pendingTask;
    std::atomic<bool> highlightInProgress { false };
    std::atomic<bool> cancelRequested { false };
};

// Installs the editor's highlighter factory (DocumentHighlighter::setFactory); a host calls it at start-up.
void installEditorHighlight();

} // namespace Kav
