/*
 * Records each file's write time and content hash under the path string it was given. watchFile
 * takes the first record and updateFile replaces it, both after PathExists, because
 * last_write_time throws for a missing path. stop joins the thread before it clears the maps that
 * thread could use, and leaves the watched extensions in place.
 */
#include "Files/FileMonitor.h"

#include <fstream>
#include <iterator>

#include "Core/KavLog.h"

namespace Kav {

namespace {
    // Links count as existing; any failure other than "not found" reaches the caller.
    bool PathExists(const std::string& path)
    {
        std::error_code error;
        const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
        // not_a_directory means a parent in the path is a file, so the path cannot exist and the
        // answer is false.
        if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
            throw std::filesystem::filesystem_error("exists", path, error);
        return std::filesystem::status_known(status) && status.type() != std::filesystem::file_type::not_found;
    }
}

FileMonitor::FileMonitor() { initWatchedExtensions(); }

FileMonitor::~FileMonitor() { stop(); }

void FileMonitor::initWatchedExtensions()
{
    watchedExtensions = { ".cpp", ".c", ".h", ".hpp", ".cc", ".cxx", ".py", ".js", ".ts", ".tsx",
                          ".jsx", ".java", ".go", ".rs", ".rb", ".php", ".html", ".css", ".scss", ".json",
                          ".xml", ".md", ".txt", ".yml", ".yaml", ".toml", ".sh", ".bat", ".ps1", ".sql" };
}

uint64_t FileMonitor::fnv1a64(const void* data, size_t size)
{
    // Also the result for empty input. The XOR comes before the multiplication, as FNV-1a
    // requires, and the product wraps modulo 2^64.
    uint64_t hash = 0xcbf29ce484222325ull;
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string FileMonitor::hashText(uint64_t hash)
{
    // Holds the 16 digits of a full 64-bit value and the terminator; 255 becomes "ff".
    char text[17];
    std::snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(hash));
    return text;
}

void FileMonitor::recordTimeAndHash(const std::string& path)
{
    // Stays outside the try, so its failure reaches the caller, while a failed read below is
    // tolerated.
    lastWriteTimes[path] = std::filesystem::last_write_time(path);
    try {
        std::ifstream stream(path, std::ios::binary);
        if (!stream)
            return;
        const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
        if (stream.bad())
            return;
        contentHashes[path] = hashText(fnv1a64(bytes.data(), bytes.size()));
    } catch (const std::exception&) {
        // An unreadable file keeps the hash it had.
    }
}

void FileMonitor::watchFile(const std::string& path)
{
    if (!watchedFiles.insert(path).second)
        return;
    if (PathExists(path))
        recordTimeAndHash(path);
}

void FileMonitor::updateFile(const std::string& path)
{
    if (PathExists(path))
        recordTimeAndHash(path);
}

void FileMonitor::stop()
{
    if (monitorThread.joinable())
        monitorThread.join();
    watchedFiles.clear();
    lastWriteTimes.clear();
    contentHashes.clear();
    monitoredRoot.clear();
    if (KavLog::isEnabled())
        KavLog::write(1, "Kav", "FileMonitor monitoring stopped");
}

} // namespace Kav
