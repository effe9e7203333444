#include "Tovin/Core/FileSystem.h"

#include <chrono>
#include <system_error>
#include <thread>

#include "Tovin/Core/Log.h"
#include "Tovin/Platform/Linux/LinuxFileSystem.h"

namespace Tovin {

std::filesystem::path FileSystem::GetExecutablePath() { return LinuxFileSystem::ExecutablePath(); }

Buffer FileSystem::ReadBytes(const std::filesystem::path& path) { return LinuxFileSystem::ReadWholeFile(path); }

FileOpenResult FileSystem::TryOpenFile(const std::filesystem::path& path) { return LinuxFileSystem::ProbeFile(path); }

bool FileSystem::CreateDirectories(const std::filesystem::path& path) { return std::filesystem::create_directories(path); }

bool FileSystem::Exists(const std::filesystem::path& path) { return std::filesystem::exists(path); }

bool FileSystem::Exists(const std::string& path) { return std::filesystem::exists(std::filesystem::path(path)); }

bool FileSystem::IsDirectory(const std::filesystem::path& path) { return std::filesystem::is_directory(path); }

uint64_t FileSystem::GetLastWriteTime(const std::filesystem::path& path)
{
    std::error_code error;
    if (!path.has_filename() || !std::filesystem::exists(path, error))
        return 0;

    FileOpenResult probe = TryOpenFile(path);
    if (probe == FileOpenResult::Locked) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        probe = TryOpenFile(path);
    }
    if (probe != FileOpenResult::Ok) {
        TV_CORE_ERROR("FileSystem::GetLastWriteTime - could not open file: {}", path.string());
        return 0;
    }
    return LinuxFileSystem::LastWriteSecondsSince1601(path);
}

bool FileSystem::IsNewer(const std::filesystem::path& first, const std::filesystem::path& second)
{
    return std::filesystem::last_write_time(first) > std::filesystem::last_write_time(second);
}

void FileSystem::WaitForFileUnlock(const std::filesystem::path& path, uint32_t milliseconds)
{
    if (TryOpenFile(path) != FileOpenResult::Locked)
        return;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    TryOpenFile(path);
}

} // namespace Tovin
