/*
 * Tests the git diff code and the background tracker that feeds the editor with changed files,
 * changed lines and a summary. Repositories are prepared first, then a TrackedWorkspace opens one
 * and starts the tracker through the workspace event. Since the tracker works on its own thread,
 * tests that need fresh results call refresh, which waits on the pass counter. Directories that
 * are no repository and repositories that cannot be opened are covered as well.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Core/EditorEvents.h"
#include "Files/FileExplorer.h"
#include "Git/GitDiff.h"
#include "GitFixtures.h"
#include "KavFixtures.h"
#include "Shell/Editor.h"
#include "Shell/KavContext.h"
#include "Files/FileTree.h"
#include "Shell/Services.h"

namespace Kav {
namespace {

// A workspace of the context at the given root with one file open, the tracker started.
struct TrackedWorkspace {
    explicit TrackedWorkspace(const std::filesystem::path& root, const std::string& openPath = "")
    {
        explorer.setWorkspaceRoot(root.string());
        if (!openPath.empty()) {
            Editor& editor = context.getEditor();
            // Opened before the workspace event, so the tracker already finds a current file when
            // it starts.
            explorer.openFile((root / openPath).string(), editor.cursor, editor.document, editor.signals, editor.scroll,
                              {}, false);
        }
        context.events.workspaceOpened.emit(root.string());
    }

    // Asks for a pass and waits until one ran after the request.
    void refresh()
    {
        GitStatusTracker& tracker = context.getEditor().gitTracker;
        // Must be read before the request is set, or a quick pass could be missed by the count.
        const uint64_t start = tracker.passCount();
        tracker.refreshRequested = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Waits for two passes: one may have been under way when the request was made and have
        // read the old state. From a count of 4 the wait ends at 6, and the second of those passes
        // began after the request.
        while (tracker.passCount() < start + 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_GE(tracker.passCount(), start + 2);
    }

    KavContext context;
    // The members are initialised in order. The comma expression creates the services first,
    // because getFileServices returns null until then.
    FileExplorer& explorer = (context.ensureServicesInitialized(), *context.getFileServices()->getFileExplorer());
    GitStatusTracker& tracker = context.getEditor().gitTracker;
};

TEST(KavGitStatusTest, ChangedFilesLinesAndSummaryOfTheOpenFile)
{
    Testing::FixtureRepository repository;
    repository.write("lines.txt", Testing::NumberedLines(10));
    repository.write("deleted.txt", "gone\n");
    repository.write("old.txt", "moved\n");
    repository.write("src/a.cpp", "int a;\n");
    repository.write("node_modules/x.js", "var x;\n");
    for (const char* path : { "lines.txt", "deleted.txt", "old.txt", "src/a.cpp", "node_modules/x.js" })
        repository.stage(path);
    repository.commit("first");

    std::string edited = Testing::NumberedLines(10);
    // One line is swapped for one line, so the later lines keep their numbers and 7 is the single
    // changed line.
    edited.replace(edited.find("line 7\n"), 7, "line seven\n");
    repository.write("lines.txt", edited);
    repository.write("added.txt", "new\n");
    repository.stage("added.txt");
    repository.remove("deleted.txt");
    repository.remove("old.txt");
    // Gone from both disk and index, while new.txt gets the same content. The move is expected as
    // two separate names, old.txt and new.txt.
    repository.unstage("old.txt");
    repository.write("new.txt", "moved\n");
    repository.stage("new.txt");
    repository.write("src/a.cpp", "int a = 1;\n");
    repository.write("node_modules/x.js", "var x = 1;\n");

    TrackedWorkspace workspace(repository.root(), "lines.txt");
    ASSERT_TRUE(workspace.tracker.isRunning());
    // This list covers staged, unstaged and deleted files and keeps node_modules/x.js, unlike the
    // line map below.
    EXPECT_EQ(workspace.tracker.getChangedFiles(),
              (std::set<std::string> { "added.txt", "deleted.txt", "lines.txt", "new.txt", "node_modules/x.js", "old.txt",
                                       "src/a.cpp" }));
    // The whole-tree diff on start: the excluded directories are dropped.
    const auto startLines = workspace.tracker.getChangedLines();
    EXPECT_EQ(startLines.at("lines.txt"), (std::vector<int32_t> { 7 }));
    EXPECT_TRUE(startLines.contains("src/a.cpp"));
    EXPECT_FALSE(startLines.contains("node_modules/x.js"));

    workspace.refresh();
    // Replacing a line counts as one added and one removed.
    EXPECT_EQ(workspace.tracker.getSummary(), "+1-1");
    EXPECT_EQ(workspace.tracker.getChangedLines().at("lines.txt"), (std::vector<int32_t> { 7 }));
    EXPECT_EQ(workspace.context.getFileServices()->getFileTree()->refreshChangedFiles().size(), 7u);
}

TEST(KavGitStatusTest, ExcludedDirectoriesAreDroppedInCodeNotByPathspec)
{
    Testing::FixtureRepository repository;
    repository.write("src/a.cpp", "int a;\n");
    repository.write("node_modules/x.js", "var x;\n");
    repository.stage("src/a.cpp");
    repository.stage("node_modules/x.js");
    repository.commit("first");
    repository.write("src/a.cpp", "int a = 1;\n");
    repository.write("node_modules/x.js", "var x = 1;\n");

    GitDiff diff;
    ASSERT_TRUE(diff.open(repository.root().string()));

    // git's ":!" exclusions taken literally by libgit2 match nothing, so the diff would keep no file at all.
    const char* magic[] = { ":!node_modules/*", ":!.git/*", ":!build/*", ":!dist/*", ":!target/*", ":!vendor/*",
                            ":!venv/*", ":!.venv/*", ":!__pycache__/*", ":!*.pyc", ":!.DS_Store" };
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    // Unmodified files are included too, so an empty result shows that the pathspec matched no
    // file rather than that nothing had changed.
    options.flags = GIT_DIFF_INCLUDE_UNMODIFIED | GIT_DIFF_SKIP_BINARY_CHECK;
    // The count must equal the number of entries in magic. The cast is needed because the libgit2
    // structure takes non-const strings.
    options.pathspec = { const_cast<char**>(magic), 11 };
    git_diff* literal = nullptr;
    git_repository* repo = nullptr;
    ASSERT_EQ(git_repository_open(&repo, repository.root().c_str()), 0);
    ASSERT_EQ(git_diff_tree_to_workdir(&literal, repo, diff.getHeadTree(), &options), 0);
    std::set<std::string> literalPaths;
    GitDiff::collectChangedPaths(literal, literalPaths);
    EXPECT_TRUE(literalPaths.empty());
    git_diff_free(literal);
    git_repository_free(repo);

    const WorkdirChanges changes = diff.collectWorkdirChanges();
    EXPECT_EQ(changes.changedFiles, (std::set<std::string> { "src/a.cpp" }));
    // Added and removed lines, in that order: the one line of src/a.cpp was replaced.
    EXPECT_EQ(changes.lineCounts.at("src/a.cpp"), std::make_pair(1, 1));

    // Directory names match at the root and need something below them: "build/x" is excluded,
    // "build" and "src/build/x" are not. The .pyc ending matches at any depth, while .DS_Store
    // matches at the root alone.
    for (const char* path : { "build/x", "vendor/y/z", "a.pyc", "d/b.pyc", ".DS_Store", ".git/config" })
        EXPECT_TRUE(GitDiff::isExcludedPath(path)) << path;
    for (const char* path : { "build", "src/build/x", "vendors/x", "a.pyco", "src/.DS_Store" })
        EXPECT_FALSE(GitDiff::isExcludedPath(path)) << path;
}

TEST(KavGitStatusTest, RepositoryWithoutHeadDiffsAgainstTheEmptyTree)
{
    Testing::FixtureRepository repository;
    repository.write("first.txt", Testing::NumberedLines(3));
    repository.stage("first.txt");
    Testing::KavLogCapture log;
    GitDiff diff;
    ASSERT_TRUE(diff.open(repository.root().string()));
    EXPECT_EQ(diff.getHeadTree(), nullptr);
    // Against the empty tree (the index is not consulted) nothing is tracked yet, so nothing changed.
    const FileChanges changes = diff.collectFileChanges("first.txt");
    EXPECT_TRUE(changes.addedLines.empty());
    EXPECT_TRUE(diff.collectWorkdirChanges().changedFiles.empty());
    // A repository without commits is a normal state and must not be logged as an error.
    EXPECT_EQ(log.text(), "");
}

TEST(KavGitStatusTest, NoRepositoryLeavesTheTrackerIdle)
{
    Tovin::Testing::TempDirectory plain;
    Tovin::Testing::TempDirectory linked;
    // Here .git is a file that points elsewhere, as in a linked worktree; the tracker stays idle
    // just as it does without any .git.
    Testing::WriteBytes(linked.Path() / ".git", "gitdir: /elsewhere\n");
    for (const auto* root : { &plain, &linked }) {
        TrackedWorkspace workspace(root->Path());
        EXPECT_FALSE(workspace.tracker.isRunning());
        EXPECT_TRUE(workspace.tracker.getChangedFiles().empty());
    }
}

TEST(KavGitStatusTest, UnreadableRepositoryGivesEmptyResultsAndTheWorkerRunsOn)
{
    Tovin::Testing::TempDirectory root;
    // An empty .git directory is enough for the tracker to start, but libgit2 cannot open it.
    std::filesystem::create_directory(root.Path() / ".git");
    Testing::WriteBytes(root.Path() / "a.txt", "a\n");
    // Has to exist before the workspace, whose construction already logs the first failure.
    Testing::KavLogCapture log;
    TrackedWorkspace workspace(root.Path(), "a.txt");
    ASSERT_TRUE(workspace.tracker.isRunning());
    EXPECT_TRUE(log.contains("Failed to open git repository: "));
    EXPECT_TRUE(workspace.tracker.getChangedFiles().empty());
    EXPECT_TRUE(log.contains("Failed to open repository: "));
    // Each call waits for two more passes, so together they show that the worker survives repeated
    // failures.
    workspace.refresh();
    workspace.refresh();
    EXPECT_TRUE(workspace.tracker.isRunning());
    EXPECT_EQ(workspace.tracker.getSummary(), "");
    // The open file keeps an entry with no lines even when the repository cannot be read; at would
    // throw if the entry were missing.
    EXPECT_TRUE(workspace.tracker.getChangedLines().at("a.txt").empty());
}

} // namespace
} // namespace Kav
