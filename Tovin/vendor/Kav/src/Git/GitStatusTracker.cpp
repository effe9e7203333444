/*
 * Polls git from a worker thread for the current file's changed lines and publishes them under
 * resultsMutex. start stops an earlier worker, collects the whole tree's lines on the calling
 * thread and then launches the worker, which must have gitDiff to itself because GitDiff takes no
 * lock. getChangedLines and getSummary return copies. getChangedFiles opens its own repository
 * handle instead, so it does not touch the worker's.
 */
#include "Git/GitStatusTracker.h"

#include <chrono>
#include <filesystem>

#include "Core/CurrentContext.h"
#include "Core/KavLog.h"
#include "Files/FileExplorer.h"
#include "Settings/Settings.h"
#include "Shell/Services.h"

namespace Kav {

GitStatusTracker::GitStatusTracker(FileServices& files, Settings& settingsRef, KavContext& contextRef)
    : fileServices(&files), settings(&settingsRef), context(&contextRef)
{
}

GitStatusTracker::~GitStatusTracker() { stop(); }

void GitStatusTracker::stop()
{
    running = false;
    if (worker.joinable())
        worker.join();
}

bool GitStatusTracker::isGitRepository() const
{
    const std::string root = fileServices->getFileExplorer()->getWorkspaceRoot();
    if (root.empty())
        return false;
    const std::filesystem::path dotGit = std::filesystem::path(root) / ".git";
    // Only a .git directory counts; where .git is a file, as in a linked worktree, start launches
    // no worker.
    return std::filesystem::exists(dotGit) && std::filesystem::is_directory(dotGit);
}

// An unset setting counts as enabled.
void GitStatusTracker::refreshSettings() { changedLinesEnabled = settings->getGitChangedLines().value_or(true); }

void GitStatusTracker::start()
{
    // Needed before worker is assigned below: assigning to a thread that is still joinable
    // terminates the program.
    stop();
    running = isGitRepository();
    if (!running)
        return;
    refreshSettings();
    gitDiff.open(fileServices->getFileExplorer()->getWorkspaceRoot());
    WorkdirChanges changes = gitDiff.collectWorkdirChanges();
    {
        std::lock_guard lock(resultsMutex);
        changedLines = std::move(changes.changedLines);
    }
    worker = std::thread([this] {
        SetCurrentContext(context);
        workerLoop();
    });
}

void GitStatusTracker::workerLoop()
{
    using namespace std::chrono;
    steady_clock::time_point last = steady_clock::now();
    FileExplorer* explorer = fileServices->getFileExplorer();
    while (running) {
        // Reads and clears in one step, so a request arriving during the update stays set for the
        // next pass.
        const bool requested = refreshRequested.exchange(false);
        const steady_clock::time_point now = steady_clock::now();
        const bool due = now - last >= milliseconds(500);
        // An explicit request is served even when changedLinesEnabled is false; only the 500 ms
        // refresh depends on it.
        if (requested || (due && changedLinesEnabled))
            updateOpenFile(explorer->getWorkspaceRoot(), explorer->getCurrentFilePath());
        // A requested update between two beats does not postpone the next timed one.
        if (due)
            last = now;
        ++passes;
        std::this_thread::sleep_for(milliseconds(25));
    }
}

void GitStatusTracker::updateOpenFile(const std::string& root, const std::string& currentPath)
{
    if (currentPath.empty())
        return;
    std::string path = currentPath;
    // libgit2 matches paths relative to the working directory: root "/w" and "/w/src/a.cpp" give
    // "src/a.cpp", the same form of key that start stored.
    if (!root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0)
        path = path.substr(root.size() + 1);
    // Runs before the lock is taken, so readers do not wait for the diff.
    const FileChanges changes = gitDiff.collectFileChanges(path);
    std::lock_guard lock(resultsMutex);
    // Assigned even when empty, so a reverted file loses its old lines.
    changedLines[path] = changes.addedLines;
    // 3 added and 1 deleted lines give "+3-1"; no change gives an empty text.
    summary = changes.added > 0 || changes.deleted > 0
                  ? "+" + std::to_string(changes.added) + "-" + std::to_string(changes.deleted)
                  : std::string();
}

std::map<std::string, std::vector<int32_t>> GitStatusTracker::getChangedLines() const
{
    std::lock_guard lock(resultsMutex);
    return changedLines;
}

std::string GitStatusTracker::getSummary() const
{
    std::lock_guard lock(resultsMutex);
    return summary;
}

std::set<std::string> GitStatusTracker::getChangedFiles() const
{
    std::set<std::string> files;
    const std::string root = fileServices->getFileExplorer()->getWorkspaceRoot();
    if (!running || root.empty())
        return files;
    git_libgit2_init();
    git_repository* repository = nullptr;
    if (git_repository_open(&repository, root.c_str()) != 0) {
        if (KavLog::isEnabled()) {
            // The message is read before the shutdown, which may release libgit2's error state.
            const git_error* error = git_error_last();
            KavLog::write(3, "Editor", std::string("Failed to open repository: ") + (error && error->message ? error->message : ""));
        }
        git_libgit2_shutdown();
        return files;
    }
    git_status_options options = GIT_STATUS_OPTIONS_INIT;
    options.show = GIT_STATUS_SHOW_INDEX_AND_WORKDIR;
    // With no include flags, untracked and ignored files are left out.
    options.flags = 0;
    git_status_list* list = nullptr;
    if (git_status_list_new(&list, repository, &options) == 0) {
        const size_t count = git_status_list_entrycount(list);
        for (size_t i = 0; i < count; ++i) {
            const git_status_entry* entry = git_status_byindex(list, i);
            if (!entry || entry->status == GIT_STATUS_CURRENT)
                continue;
            // A change that is only staged has no index_to_workdir, so its path comes from
            // head_to_index.
            const char* path = entry->index_to_workdir && entry->index_to_workdir->new_file.path
                                   ? entry->index_to_workdir->new_file.path
                                   : entry->head_to_index ? entry->head_to_index->new_file.path : nullptr;
            if (path)
                files.insert(path);
        }
        git_status_list_free(list);
    }
    git_repository_free(repository);
    git_libgit2_shutdown();
    return files;
}

} // namespace Kav
