#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Core/HighlightColor.h"

namespace Kav {

struct CursorState;
struct DocumentState;
struct EditorEvents;
class FileExplorer;
class FileServices;
class LSPServices;

// One line of a line diff: type 0 unchanged, 1 added, 2 deleted; 1-based line numbers, -1 where the line has
// none; the text with its line feed.
struct DiffLine {
    int32_t type = 0;
    int32_t oldLine = -1;
    int32_t newLine = -1;
    std::string text;
};

// An agent edit waiting for the user's approval.
struct PendingEdit {
    std::string filePath;
    std::string oldContent;
    std::string newContent;
    std::string instructions;
    std::string editId;
    std::vector<DiffLine> diffLines;
    std::string diffText;
    std::vector<HighlightColor> diffColours;
    // The diff could not be computed: every line of the new text shows as added.
    bool fullReplacement = false;
};

// The line diff of two texts, an added line before the deleted line it replaces. When the patch cannot be
// made, every new line as added.
std::vector<DiffLine> generateDiffFromStrings(const std::string& oldText, const std::string& newText,
                                              const std::string& path, bool* failed = nullptr);

// Writes `merged` to `path` byte for byte; false with the reason in `error`.
bool WriteEditedFile(const std::string& path, const std::string& merged, std::string& error);

// After an agent edit of `path` was written: the open document is reloaded, and when it is that file the
// edit becomes one undo step and the file-loaded signal is sent.
void ApplyWrittenEdit(FileExplorer& explorer, EditorEvents& events, const std::string& path, const std::string& oldText,
                      const std::string& merged, CursorState& cursor, DocumentState& document);

// The agent's edits awaiting approval. The worker thread inserts, the user-interface thread accepts or
// rejects; the map and the approval path change only under pendingEditsMutex.
class AgentEditTracker {
public:
    AgentEditTracker(FileServices& fileServices, LSPServices& lspServices, EditorEvents& events);

    std::map<std::string, PendingEdit> pendingEdits;
    mutable std::mutex pendingEditsMutex;

    std::function<bool()> hasPendingEditMessage;
    std::function<void(const std::string& editId, bool accepted, const std::string& filePath, const std::string& detail)>
        onEditResolved;
    std::function<void()> onEditsSettled;
    std::function<void()> onMessagesChanged;
    std::function<bool(const std::string& editId, std::string& text)> getPendingEdit;

    // The editor's file explorer, looked up by the constructor on the user-interface thread.
    FileExplorer* explorer() const { return fileExplorer; }

    bool hasPendingEdits() const;
    bool hasPendingEdit(const std::string& path) const;
    bool hasAnyPendingEdit() const { return hasPendingEdits(); }

    // The path of the newest edit waiting for the approval view; taking it clears it.
    void setPendingApprovalPath(const std::string& path);
    std::string takePendingApprovalPath();

    // Writes the edit, reloads the open document (one undo step when it is that file) and removes it; false
    // with `error` set when the id is unknown or the write fails (the edit then stays pending).
    bool acceptEdit(const std::string& editId, CursorState& cursor, DocumentState& document, std::string& error);
    // Removes the edit without touching the file; false for an unknown id.
    bool rejectEdit(const std::string& editId);

private:
    void settle(const std::string& editId, bool accepted, const std::string& path, const std::string& detail);

    FileServices& fileServices;
    LSPServices& lspServices;
    EditorEvents& events;
    FileExplorer* fileExplorer = nullptr;
    std::string pendingApprovalPath;
};

} // namespace Kav
