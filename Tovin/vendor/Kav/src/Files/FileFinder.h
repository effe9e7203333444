#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Kav {

class AppServices;
class FileExplorer;
class FileServices;
class Settings;

struct FileEntry {
    std::string fullPath;
    // Relative to the workspace root, both weakly canonical.
    std::string relativePath;
    // ASCII letters lowered; other bytes unchanged.
    std::string lowerFullPath;
    std::string lowerFileName;
};

// The jump-to-file popup's list of every regular file under the workspace root, kept by a scan thread that
// runs from construction to destruction: it rescans within 100 ms of a root change and every 3 s otherwise.
class FileFinder {
public:
    FileFinder(Settings& settings, AppServices& appServices, FileExplorer& fileExplorer, FileServices& fileServices);
    ~FileFinder();
    FileFinder(const FileFinder&) = delete;
    FileFinder& operator=(const FileFinder&) = delete;

    // A copy of the last complete scan.
    std::vector<FileEntry> getAllFiles() const;
    // Complete scans so far (published or kept after an error), for readers that wait for one.
    uint64_t scanCount() const { return scansDone.load(); }

    void scanLoop();
    void scanDirectory(const std::string& root);

    std::array<char, 256> query {};
    std::vector<FileEntry> results;
    // The popup is shown while true; Editor::closePopups clears it.
    bool open = false;

private:
    std::vector<FileEntry> allFiles;
    // The scan's own list (the one the last publication replaced); only scanDirectory touches it.
    std::vector<FileEntry> scratchFiles;
    mutable std::mutex filesMutex;
    std::atomic<bool> stopRequested = false;
    std::atomic<uint64_t> scansDone = 0;
    std::chrono::steady_clock::time_point createdAt;
    Settings* settings;
    AppServices* appServices;
    FileExplorer* fileExplorer;
    FileServices* fileServices;
    // Last, so the thread starts after every member it reads exists.
    std::thread scanThread;
};

} // namespace Kav
