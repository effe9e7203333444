/*
 * Turns a proposed change of a file into a line diff, keeps track of edits until they are decided,
 * and writes an accepted one to disk. The diff takes the changed line numbers from libgit2 and
 * walks the old text to lay out every line in display order. Accepting copies the edit out of the
 * locked map, writes the file, refreshes the editor and its undo history, then settles the edit;
 * rejecting goes straight to settling. Both end in settle, which removes the edit and runs the
 * callbacks after the mutex is released.
 */
#include "Agent/Edits.h"

#include <chrono>
#include <fstream>
#include <set>

#include <git2.h>

#include "Core/EditorEvents.h"
#include "Core/KavLog.h"
#include "Files/DocumentState.h"
#include "Files/FileExplorer.h"
#include "Shell/Services.h"

namespace Kav {

namespace {

// Each piece keeps its line feed and a last line without one is given it, so "a\nb" becomes "a\n"
// and "b\n". Empty text yields no lines, and a closing line feed starts no extra one, so index i
// holds line number i + 1.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "\n");
            break;
        }
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

struct LineSets {
    std::set<int32_t> added;
    std::set<int32_t> deleted;
};

// Deletions are numbered in the old text and additions in the new one, so the same number in both
// sets means two different lines. Other origins are ignored.
int CollectLine(const git_diff_delta*, const git_diff_hunk*, const git_diff_line* line, void* payload)
{
    auto* sets = static_cast<LineSets*>(payload);
    if (line->origin == GIT_DIFF_LINE_DELETION)
        sets->deleted.insert(line->old_lineno);
    else if (line->origin == GIT_DIFF_LINE_ADDITION)
        sets->added.insert(line->new_lineno);
    return 0;
}

} // namespace

// The patch tells only which lines changed; the unchanged ones come from the walk over the old
// text. With old lines a, b, c and new lines a, x, c both sets hold 2, and the result is a (1, 1),
// added x (new 2), deleted b (old 2), c (3, 3).
std::vector<DiffLine> generateDiffFromStrings(const std::string& oldText, const std::string& newText,
                                              const std::string& path, bool* failed)
{
    const std::vector<std::string> oldLines = SplitLines(oldText);
    const std::vector<std::string> newLines = SplitLines(newText);
    std::vector<DiffLine> result;

    // Both sides as split, so a last line without a line feed equals the same line with one.
    const std::string oldJoined = oldText.empty() || oldText.back() == '\n' ? std::string() : oldText + "\n";
    const std::string newJoined = newText.empty() || newText.back() == '\n' ? std::string() : newText + "\n";
    // An empty joined string means nothing had to be appended. The patch may point into these
    // buffers, so they must live until it is freed.
    const std::string& oldSide = oldJoined.empty() ? oldText : oldJoined;
    const std::string& newSide = newJoined.empty() ? newText : newJoined;

    // The library stays set up for the process: a shutdown per diff would tear its global state down each time.
    static const int initialised = git_libgit2_init();
    (void)initialised;
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    options.context_lines = 0;
    git_patch* patch = nullptr;
    LineSets sets;
    const int code = git_patch_from_buffers(&patch, oldSide.data(), oldSide.size(), path.c_str(), newSide.data(),
                                            newSide.size(), path.c_str(), &options);
    if (code != 0 || !patch) {
        if (KavLog::isEnabled())
            KavLog::write(3, "Editor", "Failed to create patch in generateDiffFromStrings");
        git_patch_free(patch);
        if (failed)
            *failed = true;
        for (size_t i = 0; i < newLines.size(); ++i)
            result.push_back({ 1, -1, int32_t(i + 1), newLines[i] });
        return result;
    }
    // With zero context lines only the changed lines are walked.
    const size_t hunks = git_patch_num_hunks(patch);
    for (size_t hunk = 0; hunk < hunks; ++hunk) {
        const int lines = git_patch_num_lines_in_hunk(patch, hunk);
        for (int index = 0; index < lines; ++index) {
            const git_diff_line* line = nullptr;
            if (git_patch_get_line_in_hunk(&line, patch, hunk, index) == 0 && line)
                CollectLine(nullptr, nullptr, line, &sets);
        }
    }
    git_patch_free(patch);
    if (failed)
        *failed = false;

    // The new line due next, 1-based. Added and unchanged lines move it on; a deleted line does
    // not, having no place in the new text.
    int32_t next = 1;
    const auto emitAdded = [&] {
        while (sets.added.count(next) && size_t(next) <= newLines.size()) {
            result.push_back({ 1, -1, next, newLines[next - 1] });
            ++next;
        }
    };
    for (int32_t old = 1; size_t(old) <= oldLines.size(); ++old) {
        emitAdded();
        if (sets.deleted.count(old)) {
            result.push_back({ 2, old, -1, oldLines[old - 1] });
        } else {
            result.push_back({ 0, old, next, oldLines[old - 1] });
            ++next;
        }
    }
    // Lines added after the last old line are still due. For an empty old text the loop never ran,
    // and this emits the whole new text.
    emitAdded();
    return result;
}

bool WriteEditedFile(const std::string& path, const std::string& merged, std::string& error)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "ERROR: Cannot open file '" + path + "' for writing.";
        return false;
    }
    file.write(merged.data(), std::streamsize(merged.size()));
    // Closing flushes the buffer, so a full disk may show up only here; the stream is tested again
    // afterwards for that reason.
    file.close();
    if (!file) {
        error = "ERROR: Failed to write updated content to file '" + path + "'.";
        return false;
    }
    return true;
}

void ApplyWrittenEdit(FileExplorer& explorer, EditorEvents& events, const std::string& path, const std::string& oldText,
                      const std::string& merged, CursorState& cursor, DocumentState& document)
{
    explorer.reloadCurrentFile(cursor, document);
    if (explorer.getCurrentFilePath() == path) {
        events.fileLoaded.emitPathDocument(path, document);
        UndoRedoManager& history = explorer.undoHistories[path];
        // A file without any history has no earlier text to return to, so the text before the edit
        // is planted as the starting point.
        if (history.undoStack.empty() && history.redoStack.empty()) {
            history.currentText = oldText;
            history.currentCursor = 0;
        }
        // If a change is already open, its beforeText and cursor stay and the agent's edit joins
        // it. Otherwise a new change starts from the current text, and the redo steps, which no
        // longer follow from it, are dropped.
        if (!history.changeOpen) {
            history.changeOpen = true;
            history.beforeText = history.currentText;
            history.cursorBefore = history.currentCursor;
            history.redoStack.clear();
        }
        history.afterText = merged;
        history.currentCursor = int32_t(merged.size());
        history.lastChangeTime = uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
        history.recordChange();
    }
    if (explorer.onFileEditedByAgent)
        explorer.onFileEditedByAgent(path);
}

AgentEditTracker::AgentEditTracker(FileServices& fileServices, LSPServices& lspServices, EditorEvents& events)
    : fileServices(fileServices), lspServices(lspServices), events(events), fileExplorer(fileServices.getFileExplorer())
{
}

bool AgentEditTracker::hasPendingEdits() const
{
    std::lock_guard lock(pendingEditsMutex);
    return !pendingEdits.empty();
}

bool AgentEditTracker::hasPendingEdit(const std::string& path) const
{
    // The map is keyed by edit id, so finding a path takes a scan. The comparison is exact: two
    // spellings of one path do not match.
    std::lock_guard lock(pendingEditsMutex);
    for (const auto& [id, edit] : pendingEdits)
        if (edit.filePath == path)
            return true;
    return false;
}

void AgentEditTracker::setPendingApprovalPath(const std::string& path)
{
    std::lock_guard lock(pendingEditsMutex);
    pendingApprovalPath = path;
}

std::string AgentEditTracker::takePendingApprovalPath()
{
    std::lock_guard lock(pendingEditsMutex);
    return std::exchange(pendingApprovalPath, std::string());
}

bool AgentEditTracker::acceptEdit(const std::string& editId, CursorState& cursor, DocumentState& document,
                                  std::string& error)
{
    // Working on a copy keeps the lock off during the write, the reload and the callbacks. settle
    // locks the same non-recursive mutex, so calling it with the lock held would deadlock.
    PendingEdit edit;
    {
        std::lock_guard lock(pendingEditsMutex);
        const auto found = pendingEdits.find(editId);
        if (found == pendingEdits.end()) {
            error = "ERROR: no pending edit '" + editId + "'.";
            return false;
        }
        edit = found->second;
    }
    if (!WriteEditedFile(edit.filePath, edit.newContent, error))
        return false;
    // Without an explorer the file is still written and the edit settled; the editor refresh and
    // undo step are left out.
    if (fileExplorer)
        ApplyWrittenEdit(*fileExplorer, events, edit.filePath, edit.oldContent, edit.newContent, cursor, document);
    settle(editId, true, edit.filePath, edit.instructions);
    return true;
}

bool AgentEditTracker::rejectEdit(const std::string& editId)
{
    std::string path;
    {
        std::lock_guard lock(pendingEditsMutex);
        const auto found = pendingEdits.find(editId);
        if (found == pendingEdits.end())
            return false;
        path = found->second.filePath;
    }
    settle(editId, false, path, "");
    return true;
}

void AgentEditTracker::settle(const std::string& editId, bool accepted, const std::string& path, const std::string& detail)
{
    bool settled = false;
    {
        std::lock_guard lock(pendingEditsMutex);
        pendingEdits.erase(editId);
        if (pendingApprovalPath == path)
            pendingApprovalPath.clear();
        // Read under the lock, so it describes the map right after this erase. The callbacks run
        // without the lock, since one that asks hasPendingEdits would otherwise wait on a mutex
        // its own thread holds.
        settled = pendingEdits.empty();
    }
    if (onEditResolved)
        onEditResolved(editId, accepted, path, detail);
    if (settled && onEditsSettled)
        onEditsSettled();
    if (onMessagesChanged)
        onMessagesChanged();
}

} // namespace Kav
