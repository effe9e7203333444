#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <unordered_map>

#include "Files/DocumentState.h"
#include "Files/FileMonitor.h"
#include "Files/UndoRedoManager.h"

namespace Kav {

struct EditorEvents;
class FileServices;
class LSPServices;
class Settings;

// The editor's current file: opens it into the open document under the size, encoding and line-ending rules,
// writes it back with the line endings it had, reloads it, and tells the event bus, the file monitor and the
// language server. Its operations run on the thread that drives the editor. The current path and the
// workspace root are read by the git and finder workers, so they change only under a lock and are read
// through copies.
class FileExplorer {
public:
    // The prefix of the marker a truncated file shows in front of its text.
    static constexpr const char* TruncationMarker = "[File truncated - No Edits - showing first";
    static constexpr float NoticeSeconds = 3.0f;

    uint64_t maxFileSize = 1048576;
    UndoRedoManager* currentUndoHistory = nullptr;
    std::map<std::string, UndoRedoManager> undoHistories;
    FileMonitor fileMonitor;
    std::function<void(const std::string&)> onFileSaved;
    std::function<void(const std::string&)> onFileEditedByAgent;
    bool hasUnsavedChanges = false;
    std::unordered_map<std::string, bool> crlfFiles;
    std::function<bool()> hasAnyPendingEdit;
    std::function<bool(const std::string&)> hasPendingEdit;
    // Raised by the explorerNotice signal.
    bool explorerNoticeRaised = false;
    // Opens the stream a save writes the temporary file through; the default opens the file itself.
    std::function<std::unique_ptr<std::ostream>(const std::string& tempPath)> openSaveStream;

    FileExplorer(LSPServices& lspServices, FileServices& fileServices, Settings& settings, EditorEvents& events);

    std::string getCurrentFilePath() const;
    std::string getWorkspaceRoot() const;
    void setWorkspaceRoot(const std::string& root);

    void openFile(const std::string& path, CursorState& cursor, DocumentState& doc, EditorSignals& signals,
                  ScrollState& scroll, const std::function<void()>& onOpened, bool force);
    // True when `text` now holds the file's text; a binary file sets it to an error text and answers false.
    bool loadFileContent(const std::string& path, std::string& text);
    void saveCurrentFile(DocumentState& doc);
    void reloadCurrentFile(CursorState& cursor, DocumentState& doc);
    // Takes the document's lock itself.
    void resetColorBuffer(DocumentState& doc);
    void setOpenError(DocumentState& doc);
    void selectUndoHistory(const std::string& path, DocumentState& doc, CursorState& cursor);

private:
    void setCurrentFilePath(const std::string& path);
    void clearUnsavedChanges();
    // Writes `<path>.kavsave` (the file's mode kept) and renames it onto the path; "" or the system's reason.
    std::string writeReplacing(const std::string& path, const std::string& bytes);

    LSPServices& lspServices;
    FileServices& fileServices;
    Settings& settings;
    EditorEvents& events;

    mutable std::mutex pathsMutex;
    std::string currentFilePath;
    std::string workspaceRoot;
};

// 3 when the content is longer than 2 bytes and starts with the UTF-8 byte-order mark, else 0.
int32_t detectUtf8BomLength(const DocumentState& document);

} // namespace Kav
