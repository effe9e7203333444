/*
 * Follows documents through the file explorer: loading, saving, reloading and switching files,
 * including the ways each can fail. ExplorerFixture builds the real services over a temporary
 * directory and swaps the language server for a client that records its calls. The tests compare
 * the bytes on disk, the document and caret, the notifications and the recorded calls. A recurring
 * rule is that a refused or failed save leaves the file unchanged and the document marked as
 * modified.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <streambuf>

#include "Core/EditorEvents.h"
#include "Files/FileExplorer.h"
#include "KavFixtures.h"
#include "Settings/Settings.h"
#include "Shell/LanguageClient.h"
#include "Shell/Services.h"

namespace Kav {
namespace {

// A language server that is always ready and remembers what it was told.
class RecordingClient : public LanguageClient {
public:
    // Keeps a reference to the fixture's list, so the calls can be read without access to the
    // client, which the services own.
    explicit RecordingClient(std::vector<std::string>& calls) : calls(calls) {}
    bool initializeForFile(const std::string& path) override
    {
        calls.push_back("init " + path);
        return true;
    }
    bool isServerReady() const override { return true; }
    void didOpen(const std::string& path, DocumentState&) override { calls.push_back("open " + path); }
    void didClose(const std::string& path) override { calls.push_back("close " + path); }
    void didChange(const std::string& path, DocumentState&) override { calls.push_back("change " + path); }
    void notifyProjectChanges() override { calls.push_back("project"); }

    std::vector<std::string>& calls;
};

// The explorer over its services, with a recording language server.
struct ExplorerFixture {
    ExplorerFixture()
    {
        // The factory is a static hook and the services already exist when this body runs, so the
        // client is made later, when a file is opened. The lambda captures this, which is why the
        // destructor resets the hook.
        LanguageClient::setFactory([this](Settings&, const std::string&, KeyBindings*, LSPServices&) {
            return std::make_unique<RecordingClient>(lspCalls);
        });
    }
    ~ExplorerFixture() { LanguageClient::setFactory({}); }

    std::string file(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path path = directory.Path() / name;
        Testing::WriteBytes(path, bytes);
        return path.string();
    }

    // Returns whether the explorer called back, its sign that the open went through. On failure
    // doc and the other members may still have changed.
    bool open(const std::string& path)
    {
        bool opened = false;
        explorer.openFile(path, cursor, doc, signals, scroll, [&] { opened = true; }, false);
        return opened;
    }

    Tovin::Testing::TempDirectory directory;
    std::vector<std::string> lspCalls;
    Settings settings;
    EditorEvents events;
    // The order of these members matters: the services take references to settings and events, and
    // explorer is a reference into files.
    LSPServices lsp { settings, events, "" };
    FileServices files { lsp, settings, events };
    FileExplorer& explorer = *files.getFileExplorer();
    DocumentState doc;
    CursorState cursor;
    ScrollState scroll;
    EditorSignals signals;
};

struct LoadCase {
    const char* name;
    std::string bytes;
    bool loaded;
    std::string text;
};

TEST(KavDocumentTest, LoadAppliesTheBinaryTestAndLineEndings)
{
    const std::string binaryText = "Error: File appears to be binary and cannot be displayed in editor.";
    // One control character in ten bytes is still text, two in ten are binary. Bytes from 0x80 up
    // do not count as controls. Only the pair \r\n becomes \n, while a lone \r stays. The literals
    // are split after \x01 and \x02 because the letters that follow would be read as further hex
    // digits.
    const LoadCase cases[] = {
        { "empty", "", true, "" },
        { "two controls in ten", std::string("abc\x01\x02" "defgh", 10), false, binaryText },
        { "one control in ten", std::string("abc\x01" "defghi", 10), true, std::string("abc\x01" "defghi", 10) },
        { "a NUL in nine", std::string("abcd\0efg", 9), false, binaryText },
        { "high bytes", "\xc3\xa9\xc3\xa9\xe2\x82\xac", true, "\xc3\xa9\xc3\xa9\xe2\x82\xac" },
        { "crlf", "a\r\nb\rc", true, "a\nb\rc" },
    };
    ExplorerFixture fixture;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset so that the empty file has to clear it, and so that a refused file is seen to
        // replace it with the error text.
        std::string text = "untouched";
        EXPECT_EQ(fixture.explorer.loadFileContent(fixture.file("f.txt", c.bytes), text), c.loaded);
        EXPECT_EQ(text, c.text);
    }
    // A missing path and a directory are refused differently from a binary file: the output is
    // left alone.
    std::string text = "untouched";
    EXPECT_FALSE(fixture.explorer.loadFileContent((fixture.directory.Path() / "missing").string(), text));
    EXPECT_FALSE(fixture.explorer.loadFileContent(fixture.directory.Path().string(), text));
    EXPECT_EQ(text, "untouched");
}

TEST(KavDocumentTest, CrlfFileIsSavedBackWithCrlfAndOneColourPerByte)
{
    ExplorerFixture fixture;
    const std::string path = fixture.file("crlf.txt", "a\r\nb\rc");
    // An unusual mode, so that a save which creates a new file with default permissions would be
    // noticed.
    std::filesystem::permissions(path, std::filesystem::perms(0640));
    ASSERT_TRUE(fixture.open(path));
    EXPECT_EQ(fixture.doc.content, "a\nb\rc");
    EXPECT_EQ(fixture.doc.colors.size(), fixture.doc.content.size());
    EXPECT_EQ(fixture.explorer.getCurrentFilePath(), path);

    // The new line is added as \n. Saving must write it as \r\n like the first one, and leave the
    // lone \r before c unchanged.
    fixture.doc.content += "\nd";
    fixture.explorer.hasUnsavedChanges = true;
    bool modified = true;
    fixture.events.modifiedStateChanged.subscribe([&](bool state) { modified = state; });
    fixture.explorer.saveCurrentFile(fixture.doc);
    EXPECT_EQ(Testing::ReadBytes(path), "a\r\nb\rc\r\nd");
    EXPECT_FALSE(modified);
    EXPECT_FALSE(fixture.explorer.hasUnsavedChanges);
    EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0640));
    EXPECT_FALSE(std::filesystem::exists(path + ".kavsave"));
    // The exact list also shows that a save is reported once as a change and does not open the
    // file again.
    EXPECT_EQ(fixture.lspCalls, (std::vector<std::string> { "init " + path, "open " + path, "change " + path }));
}

TEST(KavDocumentTest, TruncatedFileShowsTheMarkerAndIsNeverSaved)
{
    ExplorerFixture fixture;
    Testing::KavLogCapture log;
    // One byte over the limit of 1048576, the smallest file that is truncated.
    const std::string bytes(1048576 + 1, 'x');
    const std::string path = fixture.file("big.txt", bytes);
    ASSERT_TRUE(fixture.open(path));
    EXPECT_EQ(fixture.doc.content.substr(0, 57), "\n\n[File truncated - No Edits - showing first 1MB of 1MB]\n");
    // The marker takes 57 bytes and stands in front of the first 1048576 bytes of the file.
    EXPECT_EQ(fixture.doc.content.size(), 57u + 1048576u);

    fixture.explorer.hasUnsavedChanges = true;
    // Writing this document would put the marker into the file and lose its last byte, so the save
    // must be refused and the modified flag kept.
    fixture.explorer.saveCurrentFile(fixture.doc);
    EXPECT_TRUE(log.contains("Cannot save truncated file content"));
    EXPECT_TRUE(fixture.explorer.hasUnsavedChanges);
    EXPECT_EQ(Testing::ReadBytes(path), bytes);

    std::string exact;
    // A file of exactly the limit is loaded whole and without a marker.
    EXPECT_TRUE(fixture.explorer.loadFileContent(fixture.file("exact.txt", std::string(1048576, 'y')), exact));
    EXPECT_EQ(exact, std::string(1048576, 'y'));
}

// A disk that fills after ten bytes.
class FullDiskBuffer : public std::streambuf {
protected:
    // The buffer sets no put area, so each character arrives here. Returning eof after ten makes
    // the stream fail, and errno supplies the reason for the message.
    int_type overflow(int_type c) override
    {
        if (written >= 10) {
            errno = ENOSPC;
            return traits_type::eof();
        }
        ++written;
        return c;
    }
    size_t written = 0;
};

class FullDiskStream : public std::ostream {
public:
    // The base receives the buffer's address before the buffer is constructed. It only stores the
    // pointer at that point, so the order does no harm.
    FullDiskStream() : std::ostream(&buffer) {}
    FullDiskBuffer buffer;
};

TEST(KavDocumentTest, FailedSaveKeepsTheFileAndTheModifiedState)
{
    struct SaveCase {
        const char* name;
        // Stands in for opening the file to be saved. A null result means that opening failed,
        // with the reason in errno.
        std::function<std::unique_ptr<std::ostream>(const std::string&)> open;
        const char* reason;
    };
    const SaveCase cases[] = {
        { "read-only directory",
          [](const std::string&) {
              errno = EACCES;
              return std::unique_ptr<std::ostream>();
          },
          "Permission denied" },
        { "full disk", [](const std::string&) { return std::make_unique<FullDiskStream>(); }, "No space left on device" },
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ExplorerFixture fixture;
        Testing::KavLogCapture log;
        const std::string path = fixture.file("keep.txt", "original");
        ASSERT_TRUE(fixture.open(path));
        // Drops the calls from opening, so the empty list at the end proves that a failed save
        // tells the server nothing.
        fixture.lspCalls.clear();
        // 32 bytes, so the full disk stops the write partway and not before it starts.
        fixture.doc.content = "a new text longer than ten bytes";
        fixture.explorer.hasUnsavedChanges = true;
        fixture.explorer.openSaveStream = c.open;
        fixture.explorer.saveCurrentFile(fixture.doc);
        const std::string message = "Unable to save file: " + path + ": " + c.reason;
        EXPECT_TRUE(log.contains(message)) << log.text();
        EXPECT_EQ(fixture.settings.notificationText, message);
        EXPECT_FLOAT_EQ(fixture.settings.notificationSeconds, 3.0f);
        // The first ten bytes were accepted by the stream, yet the old file must be whole and no
        // .kavsave file may remain beside it.
        EXPECT_EQ(Testing::ReadBytes(path), "original");
        EXPECT_FALSE(std::filesystem::exists(path + ".kavsave"));
        EXPECT_TRUE(fixture.explorer.hasUnsavedChanges);
        EXPECT_TRUE(fixture.lspCalls.empty());
    }
}

TEST(KavDocumentTest, OpenAndReloadRefuseWhatWouldLoseWork)
{
    ExplorerFixture fixture;
    const std::string first = fixture.file("first.txt", "one");
    const std::string second = fixture.file("second.txt", "two");
    ASSERT_TRUE(fixture.open(first));

    // Only the second file has a pending edit, so the refusal concerns the file being opened and
    // not the one being left.
    fixture.explorer.hasPendingEdit = [&](const std::string& path) { return path == second; };
    fixture.doc.content = "one edited";
    fixture.explorer.hasUnsavedChanges = true;
    EXPECT_FALSE(fixture.open(second));
    EXPECT_EQ(fixture.settings.notificationText, "Error: Active diff");
    EXPECT_EQ(Testing::ReadBytes(first), "one"); // refused before the save

    // Reloading would replace the edited text with the bytes on disk, so it is refused while there
    // are unsaved changes.
    fixture.explorer.reloadCurrentFile(fixture.cursor, fixture.doc);
    EXPECT_EQ(fixture.settings.notificationText, "Cannot reload: You have unsaved changes");
    EXPECT_EQ(fixture.doc.content, "one edited");

    // Leaving a modified file writes it first.
    fixture.explorer.hasPendingEdit = {};
    ASSERT_TRUE(fixture.open(second));
    EXPECT_EQ(Testing::ReadBytes(first), "one edited");
    // The last two calls must be in this order: the old file is closed before the new one is
    // opened.
    EXPECT_EQ(fixture.lspCalls.back(), "open " + second);
    EXPECT_EQ(fixture.lspCalls[fixture.lspCalls.size() - 2], "close " + first);
}

TEST(KavDocumentTest, ReloadClampsTheCaretAndAFailedOpenLeavesNoFile)
{
    ExplorerFixture fixture;
    // The text starts with a three-byte UTF-8 byte order mark. It stays in the document, and the
    // caret is placed behind it, at 3.
    const std::string path = fixture.file("r.txt", "\xEF\xBB\xBFlong text");
    ASSERT_TRUE(fixture.open(path));
    EXPECT_EQ(fixture.cursor.position, 3);
    // Valid in the 12 bytes loaded now but beyond the 5 of the next text, so the reload has to
    // pull the caret back to 5.
    fixture.cursor.position = 10;
    Testing::WriteBytes(path, "short");
    int loaded = 0;
    fixture.events.fileLoaded.subscribe([&](const std::string&, DocumentState&) { ++loaded; });
    fixture.explorer.reloadCurrentFile(fixture.cursor, fixture.doc);
    EXPECT_EQ(fixture.doc.content, "short");
    EXPECT_EQ(fixture.cursor.position, 5);
    EXPECT_EQ(loaded, 1);

    // A binary file on reload shows its error text, still one colour per byte.
    Testing::WriteBytes(path, std::string(8, '\0'));
    fixture.explorer.reloadCurrentFile(fixture.cursor, fixture.doc);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(fixture.doc.content.rfind("Error: File appears to be binary", 0), 0u);
    EXPECT_EQ(fixture.doc.colors.size(), fixture.doc.content.size());
    // Still one: the binary reload must not announce a loaded file.
    EXPECT_EQ(loaded, 1);

    fixture.lspCalls.clear();
    EXPECT_FALSE(fixture.open((fixture.directory.Path() / "gone.txt").string()));
    EXPECT_EQ(fixture.doc.content, "Error: Unable to open file.");
    // The document now shows an error text, so it must belong to no path and have no undo history.
    EXPECT_EQ(fixture.explorer.getCurrentFilePath(), "");
    EXPECT_EQ(fixture.explorer.currentUndoHistory, nullptr);
    EXPECT_TRUE(fixture.lspCalls.empty());
}

} // namespace
} // namespace Kav
