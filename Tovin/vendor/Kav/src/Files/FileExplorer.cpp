/*
 * Loads files into the open document, saves it back and reloads it, keeping caret, colours, undo
 * history, file monitor and language server in step. Opening first saves the outgoing document,
 * then reads the new text with CRLF reduced to LF, and only then changes the current path and
 * tells the subscribers. Saving restores CRLF and replaces the file through a temporary one. An
 * empty current path makes saving and reloading do nothing. Paths and document text have separate
 * mutexes, and neither is held during file input or output.
 */
#include "Files/FileExplorer.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <sys/stat.h>

#include "Core/EditorEvents.h"
#include "Core/KavLog.h"
#include "Settings/Settings.h"
#include "Shell/LanguageClient.h"
#include "Shell/Services.h"

namespace Kav {

namespace {
    constexpr const char* OpenErrorText = "Error: Unable to open file.";

    void Log(int level, const std::string& text)
    {
        if (KavLog::isEnabled())
            KavLog::write(level, "Kav", text);
    }

    // More than a tenth of the first 1024 bytes are NUL or control bytes other than tab, line feed and
    // carriage return.
    bool LooksBinary(const std::string& text)
    {
        // The division rounds down: a full sample of 1024 bytes needs 103 control bytes to count
        // as binary, 9 bytes need one, and empty text never does.
        const size_t count = std::min<size_t>(text.size(), 1024);
        size_t controls = 0;
        for (size_t i = 0; i < count; ++i) {
            const unsigned char byte = static_cast<unsigned char>(text[i]);
            if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
                ++controls;
        }
        return controls > count / 10;
    }

    // Deletes the "\r" of every "\r\n"; a lone "\r" stays.
    void StripCarriageReturns(std::string& text)
    {
        // Compacts in place, as out never passes i. "a\r\r\nb" becomes "a\r\nb": only the carriage
        // return directly before the line feed goes.
        size_t out = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                continue;
            text[out++] = text[i];
        }
        text.resize(out);
    }

    // Reverses the stripping done at load. The preceding byte is not looked at, so "a\nb" becomes
    // "a\r\nb" and a pair already present gains a second carriage return.
    std::string WithCrlf(const std::string& text)
    {
        std::string output;
        output.reserve(text.size() + text.size() / 10);
        for (char c : text) {
            if (c == '\n')
                output += '\r';
            output += c;
        }
        return output;
    }

    // Leaves the colours at their old length, so each caller follows it with resetColorBuffer.
    void ReplaceContent(DocumentState& doc, std::string text)
    {
        std::lock_guard lock(doc.mutex);
        doc.content = std::move(text);
    }
}

FileExplorer::FileExplorer(LSPServices& lsp, FileServices& files, Settings& settingsRef, EditorEvents& eventBus)
    : lspServices(lsp), fileServices(files), settings(settingsRef), events(eventBus)
{
    // Lives as long as the bus: never unsubscribed.
    events.explorerNotice.subscribe([this] { explorerNoticeRaised = true; });
}

std::string FileExplorer::getCurrentFilePath() const
{
    std::lock_guard lock(pathsMutex);
    return currentFilePath;
}

std::string FileExplorer::getWorkspaceRoot() const
{
    std::lock_guard lock(pathsMutex);
    return workspaceRoot;
}

void FileExplorer::setWorkspaceRoot(const std::string& root)
{
    std::lock_guard lock(pathsMutex);
    workspaceRoot = root;
}

void FileExplorer::setCurrentFilePath(const std::string& path)
{
    std::lock_guard lock(pathsMutex);
    currentFilePath = path;
}

void FileExplorer::clearUnsavedChanges()
{
    if (!hasUnsavedChanges)
        return;
    // Lowered before the emission, so a subscriber calling back in finds the document unmodified
    // and causes no second event.
    hasUnsavedChanges = false;
    events.modifiedStateChanged.emit(false);
}

void FileExplorer::openFile(const std::string& path, CursorState& cursor, DocumentState& doc, EditorSignals& signals,
                            ScrollState& scroll, const std::function<void()>& onOpened, bool force)
{
    if (!force && hasPendingEdit && hasPendingEdit(path)) {
        settings.showStatusMessage("Error: Active diff", NoticeSeconds);
        return;
    }
    // Must come before any change below: it writes the document's text to the current path, and
    // both are about to be replaced.
    saveCurrentFile(doc);

    // Kept for didClose, because the current path is overwritten before the server is told.
    const std::string previousPath = getCurrentFilePath();
    cursor.position = 0;
    scroll.scrollX = 0.0f;
    scroll.scrollY = 0.0f;
    scroll.resetHorizontal = true;
    scroll.resetVertical = true;
    scroll.targetScrollY = 0.0f;
    scroll.firstVisibleLine = 0;
    scroll.visibleLines = 0;
    signals.fileSwitched = true;

    try {
        std::string text;
        // A message that a failed load leaves in text is dropped here; the document shows the
        // general open error instead.
        if (!loadFileContent(path, text)) {
            setOpenError(doc);
            return;
        }
        ReplaceContent(doc, std::move(text));
        // Set before the undo history is chosen, since a new history records this caret as its
        // start.
        cursor.position = detectUtf8BomLength(doc);
        clearUnsavedChanges();
        setCurrentFilePath(path);
        resetColorBuffer(doc);
        selectUndoHistory(path, doc, cursor);
        // Subscribers run only once text, path, colours and undo history all belong to the new
        // file.
        events.fileOpened.emitPathDocument(path, doc);
        fileMonitor.watchFile(path);
        if (LanguageClient* client = lspServices.getClient()) {
            client->initializeForFile(path);
            if (client->isServerReady()) {
                if (!previousPath.empty() && previousPath != path)
                    client->didClose(previousPath);
                client->didOpen(path, doc);
            }
        }
        if (onOpened)
            onOpened();
    } catch (const std::exception& error) {
        // loadFileContent turns its own read errors into a false result, so what arrives here
        // typically comes from a later step, such as a throwing subscriber.
        Log(3, std::string("Error loading file: ") + error.what());
        setOpenError(doc);
    }
}

// On failure, text holds a message only for binary content or a thrown error; otherwise it keeps
// what the caller passed in. reloadCurrentFile relies on that difference.
bool FileExplorer::loadFileContent(const std::string& path, std::string& text)
{
    try {
        // One stat for the kind and the size; a failure other than a missing file is the library's error.
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            if (errno != ENOENT && errno != ENOTDIR)
                (void)std::filesystem::status(path); // throws the failure, reported below
            Log(3, "File does not exist: " + path);
            return false;
        }
        // stat follows links, so a link to a regular file passes while a directory or device is
        // refused.
        if (!S_ISREG(info.st_mode)) {
            Log(3, "Not a regular file: " + path);
            return false;
        }
        const uint64_t fileSize = uint64_t(info.st_size);
        std::ifstream stream(path, std::ios::binary);
        if (!stream) {
            Log(3, "Failed to open file");
            return false;
        }
        // A file that shrank after the stat ends the read early without setting bad; the resize to
        // gcount then drops the unused zeros.
        std::string bytes(size_t(std::min(maxFileSize, fileSize)), '\0');
        stream.read(bytes.data(), std::streamsize(bytes.size()));
        if (stream.bad()) {
            Log(3, "Error reading file content");
            return false;
        }
        bytes.resize(size_t(stream.gcount()));

        const bool crlf = bytes.size() >= 2 && bytes.find("\r\n") != std::string::npos;
        // One CRLF anywhere marks the whole file, and a later save of this path then ends every
        // line with CRLF.
        crlfFiles[path] = crlf;
        if (crlf)
            StripCarriageReturns(bytes);
        if (LooksBinary(bytes)) {
            Log(2, "File appears to be binary");
            text = "Error: File appears to be binary and cannot be displayed in editor.";
            return false;
        }
        // The notice becomes part of the document, where its marker makes saveCurrentFile refuse,
        // so the cut text cannot replace the full file. Sizes round down: 5767168 bytes, five and
        // a half megabytes, show as 5MB.
        if (fileSize > maxFileSize)
            bytes = "\n\n" + std::string(TruncationMarker) + " " + std::to_string(maxFileSize / 1048576) + "MB of "
                    + std::to_string(fileSize / 1048576) + "MB]\n" + bytes;
        text = std::move(bytes);
        return true;
    } catch (const std::exception& error) {
        Log(3, std::string("Error reading file: ") + error.what());
        text = std::string("Error: ") + error.what();
        return false;
    }
}

// Returns an empty string on success, otherwise the reason. The target is replaced by a rename
// only after everything was written, so an earlier failure leaves its old bytes whole.
std::string FileExplorer::writeReplacing(const std::string& path, const std::string& bytes)
{
    // A link keeps pointing at its file: the file it names is the one replaced.
    std::error_code error;
    std::string target = path;
    if (std::filesystem::is_symlink(path, error))
        target = std::filesystem::canonical(path, error).string();
    if (error)
        return error.message();
    // Beside the target, because a rename cannot cross file systems.
    const std::string tempPath = target + ".kavsave";

    struct stat status {};
    const bool existed = ::stat(target.c_str(), &status) == 0;
    // Cleared so that an open failing without an error number is reported as EIO rather than as an
    // older failure, such as the stat of a new file.
    errno = 0;
    std::unique_ptr<std::ostream> stream = openSaveStream
                                               ? openSaveStream(tempPath)
                                               : std::make_unique<std::ofstream>(tempPath, std::ios::binary | std::ios::trunc);
    // The error number comes in as an argument because closing and removing may change errno.
    auto fail = [&](int code) {
        stream.reset();
        std::filesystem::remove(tempPath, error);
        return std::string(std::strerror(code ? code : EIO));
    };
    if (!stream || stream->fail())
        return fail(errno);
    // Without this the rename would give the file default permissions. ENOENT is let through,
    // since a stream from openSaveStream need not have a file at this path.
    if (existed && ::chmod(tempPath.c_str(), status.st_mode & 07777) != 0 && errno != ENOENT)
        return fail(errno);
    stream->write(bytes.data(), std::streamsize(bytes.size()));
    stream->flush();
    // Closing by hand brings a late write failure into the stream state, where the check below
    // sees it; the destructor would swallow it.
    if (auto* file = dynamic_cast<std::ofstream*>(stream.get()))
        file->close();
    if (stream->fail())
        return fail(errno);
    stream.reset();
    if (::rename(tempPath.c_str(), target.c_str()) != 0)
        return fail(errno);
    return "";
}

void FileExplorer::saveCurrentFile(DocumentState& doc)
{
    const std::string path = getCurrentFilePath();
    if (path.empty() || !hasUnsavedChanges)
        return;
    std::string content;
    {
        // Copied so that the lock is not held while the disk is written.
        std::lock_guard lock(doc.mutex);
        content = doc.content;
    }
    if (content.find(TruncationMarker) != std::string::npos) {
        Log(3, "Cannot save truncated file content");
        return;
    }
    const std::string output = crlfFiles[path] ? WithCrlf(content) : content;
    const std::string failure = writeReplacing(path, output);
    if (!failure.empty()) {
        // The file keeps its old bytes and the document stays modified; the server hears nothing.
        const std::string message = "Unable to save file: " + path + ": " + failure;
        Log(3, message);
        settings.showStatusMessage(message, NoticeSeconds);
        return;
    }
    clearUnsavedChanges();
    fileMonitor.watchFile(path);
    fileMonitor.updateFile(path);
    if (onFileSaved)
        onFileSaved(path);
    if (LanguageClient* client = lspServices.getClient(); client && client->isServerReady())
        client->didChange(path, doc);
}

void FileExplorer::reloadCurrentFile(CursorState& cursor, DocumentState& doc)
{
    const std::string path = getCurrentFilePath();
    if (path.empty())
        return;
    if (hasUnsavedChanges) {
        settings.showStatusMessage("Cannot reload: You have unsaved changes", NoticeSeconds);
        return;
    }
    const int32_t oldPosition = cursor.position;
    std::string text;
    {
        std::lock_guard lock(doc.mutex);
        text = doc.content;
    }
    // Compared after a failed load to tell whether an error text was left behind; if not, the
    // document stays as it is.
    const std::string before = text;
    const bool loaded = loadFileContent(path, text);
    if (!loaded) {
        // A binary file leaves its error text; the colour buffer follows it so it keeps one colour per byte.
        if (text != before) {
            ReplaceContent(doc, std::move(text));
            resetColorBuffer(doc);
        }
        return;
    }
    ReplaceContent(doc, std::move(text));
    resetColorBuffer(doc);
    events.fileLoaded.emitPathDocument(path, doc);
    // A caret at 500 in a file now 120 bytes long ends up at 120.
    cursor.position = std::min<int32_t>(oldPosition, int32_t(doc.content.size()));
    fileMonitor.watchFile(path);
}

void FileExplorer::resetColorBuffer(DocumentState& doc)
{
    // A unique_lock, so that the mutex can be released before the log is written and the exception
    // thrown.
    std::unique_lock lock(doc.mutex);
    doc.colors.assign(doc.content.size(), HighlightColor {});
    if (doc.colors.size() != doc.content.size()) {
        lock.unlock();
        Log(3, "Color buffer size mismatch");
        throw std::runtime_error("Color buffer size mismatch");
    }
}

void FileExplorer::setOpenError(DocumentState& doc)
{
    {
        std::lock_guard lock(doc.mutex);
        doc.content = OpenErrorText;
        doc.colors.clear();
    }
    // With no current path, a later save returns at once and cannot write the error text over a
    // file.
    setCurrentFilePath("");
    currentUndoHistory = nullptr;
}

// A path opened before gets its existing history back unchanged; only a first opening seeds one
// with the loaded text and caret.
void FileExplorer::selectUndoHistory(const std::string& path, DocumentState& doc, CursorState& cursor)
{
    auto [it, inserted] = undoHistories.try_emplace(path);
    if (inserted) {
        it->second.currentText = doc.content;
        it->second.currentCursor = cursor.position;
    }
    currentUndoHistory = &it->second;
}

// The mark stays in the content and is therefore saved again; openFile merely starts the caret
// behind it, at offset 3. Content shorter than three bytes gives 0.
int32_t detectUtf8BomLength(const DocumentState& document)
{
    const std::string& content = document.content;
    return content.size() > 2 && static_cast<unsigned char>(content[0]) == 0xEF
                   && static_cast<unsigned char>(content[1]) == 0xBB && static_cast<unsigned char>(content[2]) == 0xBF
               ? 3
               : 0;
}

} // namespace Kav
