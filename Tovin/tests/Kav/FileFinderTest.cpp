/*
 * Checks the background file scan behind the file finder and the side effects of closing popups.
 * Setting a workspace root on the explorer triggers a scan on another thread; the tests read
 * scanCount before the change, poll until it has grown, and then take the file list. The popup
 * test needs no scan and looks at which kinds create the finder and which state they clear.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Core/EditorEvents.h"
#include "Files/FileExplorer.h"
#include "Files/FileFinder.h"
#include "KavFixtures.h"
#include "Settings/Settings.h"
#include "Shell/Editor.h"
#include "Shell/KavContext.h"
#include "Shell/Services.h"

namespace Kav {
namespace {

// Waits until the finder finished a scan after `since`.
void WaitForScan(const FileFinder& finder, uint64_t since)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (finder.scanCount() <= since && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A fatal assertion leaves just this helper: on timeout the failure is recorded, but the
    // calling test runs on.
    ASSERT_GT(finder.scanCount(), since);
}

TEST(KavFileFinderTest, ListsRegularFilesAndRescansANewRoot)
{
    Tovin::Testing::TempDirectory first;
    Tovin::Testing::TempDirectory second;
    std::filesystem::create_directories(first.Path() / "Sub");
    Testing::WriteBytes(first.Path() / "Sub" / "Read Me.TXT", "x");
    Testing::WriteBytes(first.Path() / "\xc3\x89t\xc3\xa9.md", "x");
    // The byte 0xff cannot occur in UTF-8, so this file is skipped with a log line and two of the
    // three remain.
    Testing::WriteBytes(first.Path() / "bad\xff" "name.txt", "x");
    Testing::WriteBytes(second.Path() / "only.cpp", "x");
    Testing::KavLogCapture log;

    KavContext context;
    context.ensureServicesInitialized();
    FileExplorer& explorer = *context.getFileServices()->getFileExplorer();
    FileFinder& finder = *context.getFileServices()->getFileFinder();
    EXPECT_EQ(context.getFileServices()->getFileFinder(), &finder);
    EXPECT_EQ(finder.scanCount(), 0u); // no root yet: nothing scanned

    explorer.setWorkspaceRoot(first.Path().string());
    WaitForScan(finder, 0);
    std::vector<FileEntry> files = finder.getAllFiles();
    ASSERT_EQ(files.size(), 2u);
    // Directory iteration has no fixed order. Bytewise, "S" (0x53) sorts before the 0xc3 that
    // begins the other name.
    std::sort(files.begin(), files.end(), [](const FileEntry& a, const FileEntry& b) { return a.relativePath < b.relativePath; });
    EXPECT_EQ(files[0].relativePath, "Sub/Read Me.TXT");
    EXPECT_EQ(files[0].lowerFileName, "read me.txt");
    // The full path depends on the temporary directory, so just its last 15 characters are
    // compared, the length of "sub/read me.txt".
    EXPECT_EQ(files[0].lowerFullPath.substr(files[0].lowerFullPath.size() - 15), "sub/read me.txt");
    EXPECT_EQ(files[1].lowerFileName, "\xc3\x89t\xc3\xa9.md"); // non-ASCII letters keep their case
    EXPECT_TRUE(log.contains("Skipping file due to encoding error: "));

    // Taken before the root changes, so the wait cannot be satisfied by the scans already counted.
    const uint64_t before = finder.scanCount();
    explorer.setWorkspaceRoot(second.Path().string());
    WaitForScan(finder, before);
    files = finder.getAllFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].relativePath, "only.cpp");
}

TEST(KavFileFinderTest, ClosingPopupsMakesTheFinderForKindsZeroToTwo)
{
    const std::pair<int, bool> cases[] = { { 3, false }, { 4, false }, { -1, false }, { 2, true }, { 0, true } };
    for (const auto& [kind, makesFinder] : cases) {
        // A fresh context for each row, since a finder made by one kind would still be there for
        // the next.
        KavContext context;
        // Also creates the services, which is why getFileServices can be used below without
        // ensureServicesInitialized.
        Editor& editor = context.getEditor();
        editor.listPopup.open = editor.panelPopup.open = true;
        context.settings.leadingFlags = { true, false };
        editor.closePopups(kind);
        EXPECT_EQ(context.getFileServices()->hasFileFinder(), makesFinder) << kind;
        // Kinds 0 to 3 close everything except their own item: 0 keeps the leading flag, 2 keeps
        // the panel popup, and 3 keeps none of the three. Kinds -1 and 4 are unknown and change
        // nothing.
        const bool known = kind >= 0 && kind <= 3;
        EXPECT_EQ(editor.listPopup.open, !(known && kind != 1)) << kind;
        EXPECT_EQ(editor.panelPopup.open, !(known && kind != 2)) << kind;
        EXPECT_EQ(context.settings.leadingFlags[0], !(known && kind != 0)) << kind;
    }
}

} // namespace
} // namespace Kav
