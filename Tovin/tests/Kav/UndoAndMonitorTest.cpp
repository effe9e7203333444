/*
 * Tests the content hashes of watched files and the undo history. The monitor and the undo manager
 * are used on their own, with their members read and set directly. The last test goes through the
 * file explorer, which needs settings, events and the language services built before it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/EditorEvents.h"
#include "Files/FileExplorer.h"
#include "Files/FileMonitor.h"
#include "Files/UndoRedoManager.h"
#include "KavFixtures.h"
#include "Settings/Settings.h"
#include "Shell/Services.h"

namespace Kav {
namespace {

TEST(KavFileMonitorTest, HashIsFnv1aWithoutLeadingZeros)
{
    // Hashing no bytes leaves the FNV-1a start value, so the same text is expected for the empty
    // file in the next test.
    EXPECT_EQ(FileMonitor::hashText(FileMonitor::fnv1a64("", 0)), "cbf29ce484222325");
    EXPECT_EQ(FileMonitor::hashText(FileMonitor::fnv1a64("a", 1)), "af63dc4c8601ec8c");
    EXPECT_EQ(FileMonitor::hashText(0x00000000000000abull), "ab");
}

TEST(KavFileMonitorTest, WatchRecordsOnceAndUpdateRecordsAgain)
{
    Tovin::Testing::TempDirectory directory;
    const std::string path = (directory.Path() / "w.txt").string();
    const std::string missing = (directory.Path() / "missing.txt").string();
    Testing::WriteBytes(path, "");
    FileMonitor monitor;
    EXPECT_EQ(monitor.watchedExtensions.size(), 30u);
    monitor.watchFile(path);
    monitor.watchFile(missing);
    EXPECT_EQ(monitor.contentHashes.at(path), "cbf29ce484222325");
    // A file that cannot be read is still watched, but has no hash.
    EXPECT_TRUE(monitor.watchedFiles.contains(missing));
    EXPECT_FALSE(monitor.contentHashes.contains(missing));

    Testing::WriteBytes(path, "a");
    // Watching a known path again keeps the hash of the empty content; updateFile reads the file
    // anew and gets the hash of "a".
    monitor.watchFile(path);
    EXPECT_EQ(monitor.contentHashes.at(path), "cbf29ce484222325");
    monitor.updateFile(path);
    EXPECT_EQ(monitor.contentHashes.at(path), "af63dc4c8601ec8c");

    monitor.stop();
    EXPECT_TRUE(monitor.watchedFiles.empty());
    // stop() emptied the watched set, so the path is taken up again and must have the hash of its
    // current content.
    monitor.watchFile(path);
    EXPECT_EQ(monitor.contentHashes.at(path), "af63dc4c8601ec8c");
}

// Replacing `removed` at offset `start` of `before` with `inserted` gives `after`.
struct UndoCase {
    std::string before, after;
    uint32_t start;
    std::string removed, inserted;
};

TEST(KavUndoRedoManagerTest, RecordsTheSmallestReplacedSpan)
{
    // The common start is matched before the common end: from "aaa" to "aa" two characters match,
    // so the deletion is placed at 2, not at 0. Equal texts give an empty span at their length, 4.
    const UndoCase cases[] = {
        { "abc", "abXc", 2, "", "X" },
        { "aaa", "aa", 2, "a", "" },
        { "same", "same", 4, "", "" },
        { "", "new", 0, "", "new" },
        { std::string(200, 'q') + "mid" + std::string(200, 'z'), std::string(200, 'q') + "MID!" + std::string(200, 'z'),
          200, "mid", "MID!" },
    };
    UndoRedoManager history;
    int32_t lastId = 0;
    for (const UndoCase& c : cases) {
        history.beforeText = c.before;
        history.afterText = c.after;
        history.recordChange();
        const UndoEntry& entry = history.undoStack.back();
        EXPECT_EQ(entry.start, c.start) << c.before;
        EXPECT_EQ(entry.removedText, c.removed) << c.before;
        EXPECT_EQ(entry.insertedText, c.inserted) << c.before;
        EXPECT_EQ(history.currentText, c.after);
        // Ids must grow for the equal texts too, which shows that an entry is recorded even when
        // nothing changed.
        EXPECT_GT(entry.id, lastId);
        lastId = entry.id;
    }
}

TEST(KavUndoRedoManagerTest, KeepsTheNewestFiftyEntries)
{
    UndoRedoManager history;
    for (int i = 0; i < 51; ++i) {
        history.beforeText = std::to_string(i);
        history.afterText = std::to_string(i + 1);
        history.recordChange();
    }
    ASSERT_EQ(history.undoStack.size(), 50u);
    // The 51 changes run from "0" to "1" up to "50" to "51". The first is dropped, so the oldest
    // one left removed "1".
    EXPECT_EQ(history.undoStack.front().removedText, "1");
    for (size_t i = 1; i < history.undoStack.size(); ++i)
        EXPECT_EQ(history.undoStack[i].id, history.undoStack[i - 1].id + 1);
}

TEST(KavUndoRedoManagerTest, ReopeningAFileKeepsItsHistory)
{
    Tovin::Testing::TempDirectory directory;
    const std::string path = (directory.Path() / "u.txt").string();
    Testing::WriteBytes(path, "first");
    Settings settings;
    EditorEvents events;
    LSPServices lsp(settings, events, "");
    FileServices files(lsp, settings, events);
    FileExplorer& explorer = *files.getFileExplorer();
    DocumentState doc;
    CursorState cursor;
    ScrollState scroll;
    EditorSignals signals;
    explorer.openFile(path, cursor, doc, signals, scroll, {}, false);
    UndoRedoManager* history = explorer.currentUndoHistory;
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->currentText, "first");
    // The file differs on disk at the second open, yet the same history object must come back with
    // the text of the first open.
    Testing::WriteBytes(path, "changed on disk");
    explorer.openFile(path, cursor, doc, signals, scroll, {}, false);
    EXPECT_EQ(explorer.currentUndoHistory, history);
    EXPECT_EQ(history->currentText, "first");
}

} // namespace
} // namespace Kav
