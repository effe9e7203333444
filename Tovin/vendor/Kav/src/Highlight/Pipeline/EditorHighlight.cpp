/*
 * Snapshots a document under its lock, colours the copy without the lock, then locks again to
 * store the colours. highlightContent is the entry: it runs highlightByLanguage directly or hands
 * a task to runHighlightTask on another thread. Both routes use tree-sitter or a highlighter
 * chosen by extension, as the settings say. The background route shares two atomic flags with the
 * caller, one asking it to drop its result and one showing that work is running. A theme change
 * marks the colour tables stale first and then starts a new highlight.
 */
#include "Highlight/Pipeline/EditorHighlight.h"

#include <filesystem>

#include "Core/CurrentContext.h"
#include "Core/KavLog.h"
#include "Files/DocumentState.h"
#include "Files/FileExplorer.h"
#include "Highlight/Colours/SharedThemeColors.h"
#include "Highlight/Colours/ThemeColorReaders.h"
#include "Highlight/TreeSitter/TreeSitterHighlighter.h"
#include "Settings/Settings.h"
#include "Shell/Services.h"

namespace Kav {

namespace {

    void logEditorError(const std::string& text)
    {
        if (KavLog::isEnabled())
            KavLog::write(3, "Editor", text);
    }

    HighlightColor textColor() { return SharedThemeColors::get(SharedThemeColors::Text); }

} // namespace

// Services, settings and context are held by reference, so they must outlive this object and its
// background task.
EditorHighlight::EditorHighlight(FileServices& files, Settings& settingsRef, KavContext& contextRef)
    : fileServices(files), settings(settingsRef), context(contextRef), pythonHighlight(&settingsRef),
      cppHighlight(&settingsRef), htmlHighlight(&settingsRef), jsxHighlight(&settingsRef), tsxHighlight(&settingsRef),
      javaHighlight(&settingsRef), csharpHighlight(&settingsRef), cssHighlight(&settingsRef)
{
}

// The task uses this object through a captured `this`, so the members must not go away before it
// ends.
EditorHighlight::~EditorHighlight()
{
    if (pendingTask.valid())
        pendingTask.wait();
}

std::string EditorHighlight::currentFilePath()
{
    FileExplorer* explorer = fileServices.getFileExplorer();
    // Without an explorer the path is empty, which also makes the extension empty, and then
    // visitHighlighter selects no highlighter.
    return explorer ? explorer->getCurrentFilePath() : std::string();
}

// Reads content and colours without locking, so the caller holds the document's mutex. Ten bytes
// with nine colours is refused as a mismatch.
bool EditorHighlight::validateInputs(const DocumentState& document)
{
    if (document.content.empty()) {
        logEditorError("Empty content in highlightContent");
        return false;
    }
    if (document.colors.empty()) {
        logEditorError("Empty colors vector in highlightContent");
        return false;
    }
    if (document.colors.size() != document.content.size()) {
        logEditorError("Mismatch between content and colors size in highlightContent");
        return false;
    }
    return true;
}

void EditorHighlight::highlightContent(DocumentState& document, bool fullReparse, bool synchronous)
{
    std::lock_guard request(requestMutex);
    // This must come before the document's mutex is taken: it waits for the running task, which
    // may need that mutex to finish, so waiting with it held would deadlock.
    if (!synchronous)
        cancelPendingHighlight();
    SharedThemeColors::load(settings);
    HighlightTask task;
    {
        std::lock_guard lock(document.mutex);
        const size_t length = document.content.size();
        if (length == 0) {
            document.colors.clear();
            highlightInProgress = false;
            return;
        }
        // The limit itself is still highlighted; a document of 104,857,601 bytes is the first to
        // get only the text colour.
        if (length > MaxHighlightBytes) {
            document.colors.assign(length, textColor());
            highlightInProgress = false;
            return;
        }
        if (!validateInputs(document))
            return;
        task.content = document.content;
        if (!synchronous)
            task.colors = document.colors;
    }
    task.highlighter = this;
    task.path = currentFilePath();
    task.document = &document;
    // The extension is cut from the path snapshot, so both describe the same file even if another
    // is opened meanwhile. "src/a.test.ts" gives ".ts".
    task.request = { this, task.content, std::filesystem::path(task.path).extension().string(), task.path, fullReparse };
    if (synchronous) {
        // The local buffer starts empty because highlightByLanguage sizes it, and the lock is
        // taken only for the final move.
        std::vector<HighlightColor> colors;
        highlightByLanguage(task.request, colors);
        std::lock_guard lock(document.mutex);
        document.colors = std::move(colors);
        return;
    }
    // Set before the launch: a short task could otherwise store false first and leave the flag
    // true with nothing running.
    highlightInProgress = true;
    // The lambda owns the snapshots, so they outlive this call, and it is mutable so that they can
    // be moved out. The explicit async policy rules out deferred execution, which would colour
    // only when someone waits.
    pendingTask = std::async(std::launch::async, [this, owned = std::move(task)]() mutable {
        runHighlightTask(std::move(owned));
    });
}

void EditorHighlight::runHighlightTask(HighlightTask task)
{
    SetCurrentContext(&context);
    std::vector<HighlightColor> colors = std::move(task.colors);
    if (cancelRequested) {
        highlightInProgress = false;
        return;
    }
    highlightByLanguage(task.request, colors);
    DocumentState& document = *task.document;
    std::lock_guard lock(document.mutex);
    // Compared under the lock, so the text cannot change between the check and the copy for code
    // that takes the same mutex. If "ab" became "abc" during colouring, two colours would no
    // longer fit three bytes, and the result is dropped.
    if (!cancelRequested && currentFilePath() == task.path && document.content == task.content)
        document.colors = std::move(colors);
    highlightInProgress = false;
}

void EditorHighlight::highlightByLanguage(const HighlightRequest& request, std::vector<HighlightColor>& buffer)
{
    const HighlightColor text = textColor();
    // Gives one entry per byte before any highlighter runs; for an extension without a highlighter
    // this plain text colour is the final result.
    buffer.assign(request.content.size(), text);
    try {
        if (settings.isTreesitterEnabled()) {
            TreeSitterHighlighter::highlight(request.content, buffer, request.extension, settings, request.path,
                                             request.fullReparse);
            return;
        }
        visitHighlighter(request.extension,
                         [&](auto& language) { language.applyHighlighting(request.content, buffer, 0); });
    } catch (const std::exception& error) {
        logEditorError(std::string("Highlighting error: ") + error.what());
        // The highlighter may have coloured part of the buffer before it threw, so the whole of it
        // goes back to the text colour.
        buffer.assign(request.content.size(), text);
    }
}

TokenList EditorHighlight::tokenizeByExtension(const std::string& extension, std::string_view text)
{
    TokenList tokens;
    visitHighlighter(extension, [&](auto& language) { tokens = language.tokenize(text); });
    return tokens;
}

void EditorHighlight::cancelPendingHighlight()
{
    // The flag has to stay set until the wait is over; cleared earlier, the running task could
    // miss it and still store its colours. It is cleared afterwards so that the next task is not
    // dropped as well.
    cancelRequested = true;
    if (pendingTask.valid())
        pendingTask.wait();
    cancelRequested = false;
}

void EditorHighlight::forceRehighlight(DocumentState& document)
{
    // The flags are set before highlightContent starts the new task, so that task finds them
    // already raised.
    for (std::atomic<bool>* stale :
         { &pythonHighlight.themeColorsStale, &cppHighlight.themeColorsStale, &htmlHighlight.themeColorsStale,
           &jsxHighlight.themeColorsStale, &tsxHighlight.themeColorsStale, &javaHighlight.themeColorsStale,
           &csharpHighlight.themeColorsStale, &cssHighlight.themeColorsStale })
        *stale = true;
    SharedThemeColors::markStale();
    TreeSitterHighlighter::clearQueryCache();
    // Again: a highlight of the agent's thread may have loaded the old theme while the cache was cleared.
    SharedThemeColors::markStale();
    // With no file open nothing is coloured now, but the stale marks stay set.
    if (!currentFilePath().empty())
        highlightContent(document, false, false);
}

void EditorHighlight::setTheme(const std::string& name) { loadThemeColors(name); }

void EditorHighlight::loadThemeColors(const std::string& name)
{
    const nlohmann::json& document = settings.document;
    // Looks up the theme by the given name, whereas currentTheme asks the settings for theirs. A
    // missing or wrongly typed level leaves the pointer null and selects the five fixed colours
    // below.
    const nlohmann::json* theme = nullptr;
    if (document.is_object())
        if (auto themes = document.find("themes"); themes != document.end() && themes->is_object())
            if (auto found = themes->find(name); found != themes->end() && found->is_object())
                theme = &*found;
    if (!theme) {
        themeColors["keyword"] = { 0.0f, 0.4f, 1.0f, 1.0f };
        themeColors["function"] = { 0.0f, 0.4f, 1.0f, 1.0f };
        themeColors["string"] = { 0.87f, 0.87f, 0.0f, 1.0f };
        themeColors["number"] = { 0.0f, 0.8f, 0.8f, 1.0f };
        themeColors["comment"] = { 0.5f, 0.5f, 0.5f, 1.0f };
        return;
    }
    for (const auto& [key, value] : theme->items()) {
        HighlightColor color;
        // A failed read writes nothing to the map and does not throw, so one bad entry does not
        // stop the others.
        if (readFourNumbers(value, color)) {
            themeColors[key] = color;
        } else if (KavLog::isEnabled()) {
            KavLog::write(2, "Editor", "Highlight: theme '" + name + "' colour '" + key
                                           + "' is not four numbers; built-in colour used");
        }
    }
}

void installEditorHighlight()
{
    // The lambda captures nothing, so it depends on no object's lifetime, and each call builds a
    // separate highlighter.
    DocumentHighlighter::setFactory([](FileServices& files, Settings& settings, KavContext& context) {
        return std::make_unique<EditorHighlight>(files, settings, context);
    });
}

} // namespace Kav
