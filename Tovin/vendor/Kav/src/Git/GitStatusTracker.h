#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Git/GitDiff.h"

namespace Kav {

class FileServices;
class KavContext;
class Settings;

// Which files of the workspace's repository changed, and which lines of the open file the working tree adds
// against HEAD: collected for the whole tree on start, then for the open file by a worker every 500 ms (or at
// once when asked). The worker runs from start to the next start or destruction; its results are read through
// copies.
class GitStatusTracker {
public:
    GitStatusTracker(FileServices& fileServices, Settings& settings, KavContext& context);
    ~GitStatusTracker();
    GitStatusTracker(const GitStatusTracker&) = delete;
    GitStatusTracker& operator=(const GitStatusTracker&) = delete;

    // Stops a running worker, then tracks the explorer's workspace root when it holds a ".git" directory.
    void start();
    void stop();
    bool isGitRepository() const;
    // Changed paths of the working tree and index (untracked and ignored files not listed), by a repository
    // handle of its own; empty unless tracking.
    std::set<std::string> getChangedFiles() const;
    // Takes "git_changed_lines" from the settings (on the user-interface thread); absent means on.
    void refreshSettings();

    std::map<std::string, std::vector<int32_t>> getChangedLines() const;
    // "+<added>-<deleted>" of the open file, "" when both are 0.
    std::string getSummary() const;
    bool isRunning() const { return running.load(); }
    // Passes the worker finished, for readers that wait for one.
    uint64_t passCount() const { return passes.load(); }

    std::atomic<bool> refreshRequested = false;

private:
    void workerLoop();
    void updateOpenFile(const std::string& root, const std::string& currentPath);

    mutable std::mutex resultsMutex;
    std::map<std::string, std::vector<int32_t>> changedLines;
    std::string summary;
    FileServices* fileServices;
    Settings* settings;
    KavContext* context;
    std::atomic<bool> running = false;
    std::atomic<bool> changedLinesEnabled = true;
    std::atomic<uint64_t> passes = 0;
    std::thread worker;
    GitDiff gitDiff;
};

} // namespace Kav
