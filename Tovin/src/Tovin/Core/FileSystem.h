#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "Tovin/Core/Buffer.h"

namespace Tovin {

// Answer of a file probe.
enum class FileOpenResult : uint8_t {
    Ok = 0,
    NotFound = 1, // file or a directory on its path is missing
    Locked = 2,   // another holder keeps an exclusive lock on it
    Failed = 3,   // any other error
};

// File helpers; any thread. Errors are thrown as std::filesystem::filesystem_error naming the failed
// operation, except where a function says otherwise.
class FileSystem {
public:
    // Full path of the running program; empty when the system cannot tell.
    static std::filesystem::path GetExecutablePath();

    // The whole file in a new Buffer that the caller releases. A file that cannot be opened or read
    // gives an empty Buffer (an error line names the file when it exists but cannot be read).
    static Buffer ReadBytes(const std::filesystem::path& path);

    // Opens the file for reading and closes it again; never throws.
    static FileOpenResult TryOpenFile(const std::filesystem::path& path);

    // True when a directory was created.
    static bool CreateDirectories(const std::filesystem::path& path);
    static bool Exists(const std::filesystem::path& path);
    static bool Exists(const std::string& path);
    static bool Exists(const char* path) { return Exists(std::string(path)); }
    static bool IsDirectory(const std::filesystem::path& path);

    // Last write in whole seconds since 1601-01-01 UTC; 0 for a path without a file name, a missing file or
    // a file that cannot be opened (with an error line).
    static uint64_t GetLastWriteTime(const std::filesystem::path& path);
    // True when first was written strictly later than second.
    static bool IsNewer(const std::filesystem::path& first, const std::filesystem::path& second);

    // When the file is locked, waits once for the given time. Whether it is free afterwards is not reported.
    static void WaitForFileUnlock(const std::filesystem::path& path, uint32_t milliseconds);
};

} // namespace Tovin
