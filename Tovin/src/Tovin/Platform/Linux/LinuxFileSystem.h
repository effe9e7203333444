#pragma once

#include <cstdint>
#include <filesystem>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/FileSystem.h"

// The Linux side of FileSystem; only FileSystem calls it.
namespace Tovin::LinuxFileSystem {

// Target of /proc/self/exe, read into a buffer that grows until the whole path fits.
std::filesystem::path ExecutablePath();

// Whole regular file with its 64-bit size; empty on any error.
Buffer ReadWholeFile(const std::filesystem::path& path);

// open(O_RDONLY) plus a non-blocking shared flock: an exclusive lock held elsewhere answers Locked.
FileOpenResult ProbeFile(const std::filesystem::path& path);

// stat's modification time as whole seconds since 1601-01-01 UTC; throws naming "last_write_time".
uint64_t LastWriteSecondsSince1601(const std::filesystem::path& path);

} // namespace Tovin::LinuxFileSystem
