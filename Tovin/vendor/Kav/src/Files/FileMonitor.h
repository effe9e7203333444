#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace Kav {

// Remembers, for every file the editor opened, reloaded or saved, its last write time and the FNV-1a 64 hash of
// its content, so an outside change can be told from the editor's own writes. Paths are keys as given. Used on
// the editor's thread only; the monitoring pass itself is not started by anything.
class FileMonitor {
public:
    std::function<void(const std::string&)> onFileChanged;
    std::string monitoredRoot;
    std::set<std::string> watchedFiles;
    std::map<std::string, std::filesystem::file_time_type> lastWriteTimes;
    // Lowercase hexadecimal without leading zeros.
    std::map<std::string, std::string> contentHashes;
    std::thread monitorThread;
    std::set<std::string> watchedExtensions;
    uint64_t monitoring = 0;

    FileMonitor();
    ~FileMonitor();
    FileMonitor(const FileMonitor&) = delete;
    FileMonitor& operator=(const FileMonitor&) = delete;

    // A path already watched records nothing; a missing path is watched without a time or hash.
    void watchFile(const std::string& path);
    // Records the time and hash of an existing file again.
    void updateFile(const std::string& path);
    void stop();
    void initWatchedExtensions();

    static uint64_t fnv1a64(const void* data, size_t size);
    static std::string hashText(uint64_t hash);

private:
    void recordTimeAndHash(const std::string& path);
};

} // namespace Kav
