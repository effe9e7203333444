/*
 * Answers file questions through Linux system calls: where the executable is, what a file holds,
 * whether it can be opened and when it last changed. Reading and probing share OpenForReading and
 * keep the descriptor in a ScopedDescriptor. Failures come back as an empty value or a result
 * code, except for the modification time, which throws.
 */
#include "Tovin/Platform/Linux/LinuxFileSystem.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Tovin/Core/Log.h"

namespace Tovin::LinuxFileSystem {

namespace {
    // Seconds from 1601-01-01 to 1970-01-01, both UTC.
    constexpr int64_t EpochDifference = 11644473600;

    // Closes the descriptor on every way out of a function. A negative one from a failed open is
    // kept for the caller to test and is not closed; copying is deleted because two owners would
    // close the same number twice.
    class ScopedDescriptor {
    public:
        explicit ScopedDescriptor(int fd) : m_FD(fd) {}
        ~ScopedDescriptor()
        {
            if (m_FD >= 0)
                close(m_FD);
        }
        ScopedDescriptor(const ScopedDescriptor&) = delete;
        ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;
        int Get() const { return m_FD; }

    private:
        int m_FD;
    };

    int OpenForReading(const std::filesystem::path& path)
    {
        int fd;
        do {
            // O_CLOEXEC keeps the descriptor out of programs started meanwhile, and the loop
            // repeats an open cut short by a signal.
            fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        return fd;
    }
}

std::filesystem::path ExecutablePath()
{
    // For a path of 300 bytes the first call fills all 256, the buffer doubles to 512, and the
    // second call returns 300, which is then the final length.
    std::string buffer(256, '\0');
    while (true) {
        ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        // A result that fills the buffer may have been cut.
        if (size_t(length) < buffer.size()) {
            buffer.resize(size_t(length));
            return buffer;
        }
        buffer.resize(buffer.size() * 2);
    }
}

Buffer ReadWholeFile(const std::filesystem::path& path)
{
    Buffer buffer;
    ScopedDescriptor file(OpenForReading(path));
    if (file.Get() < 0) {
        // A missing file gives an empty buffer without a log line; other open errors are logged.
        // errno must be read before any other call can change it.
        if (errno != ENOENT && errno != ENOTDIR)
            TV_CORE_ERROR("FileSystem::ReadBytes - cannot open {}: {}", path.string(), std::strerror(errno));
        return buffer;
    }

    struct stat info {};
    // Asks the open descriptor, not the path, so the size belongs to the file being read even if
    // the path is replaced. The type test matters because a directory can also be opened
    // read-only.
    if (fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        TV_CORE_ERROR("FileSystem::ReadBytes - not a readable regular file: {}", path.string());
        return buffer;
    }

    uint64_t size = uint64_t(info.st_size);
    try {
        buffer.Allocate(size);
    } catch (const std::bad_alloc&) {
        TV_CORE_ERROR("FileSystem::ReadBytes - cannot allocate {} bytes for {}", size, path.string());
        return Buffer();
    }

    uint64_t done = 0;
    while (done < size) {
        // One read may return less than asked, so each pass continues at the offset reached: after
        // 4096 of 10000 bytes it asks for the other 5904.
        ssize_t count = read(file.Get(), buffer.Data + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // A short file is an error, never a silently shorter buffer.
            TV_CORE_ERROR("FileSystem::ReadBytes - read {} of {} bytes of {}: {}", done, size, path.string(),
                          count < 0 ? std::strerror(errno) : "file shrank while reading");
            buffer.Release();
            return buffer;
        }
        done += uint64_t(count);
    }
    return buffer;
}

FileOpenResult ProbeFile(const std::filesystem::path& path)
{
    ScopedDescriptor file(OpenForReading(path));
    if (file.Get() < 0)
        return errno == ENOENT || errno == ENOTDIR ? FileOpenResult::NotFound : FileOpenResult::Failed;

    int locked;
    do {
        // LOCK_NB makes a conflicting lock answer at once with EWOULDBLOCK instead of waiting.
        locked = flock(file.Get(), LOCK_SH | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0)
        return errno == EWOULDBLOCK ? FileOpenResult::Locked : FileOpenResult::Failed;
    // The lock was only a test, so Ok describes that moment and reserves nothing.
    flock(file.Get(), LOCK_UN);
    return FileOpenResult::Ok;
}

// A file changed at the start of 1970 gives 11644473600, and one changed a second earlier gives
// 11644473599.
uint64_t LastWriteSecondsSince1601(const std::filesystem::path& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        throw std::filesystem::filesystem_error("last_write_time", path, std::error_code(errno, std::generic_category()));
    // tv_sec is already floored for times before 1970 (tv_nsec is never negative).
    return uint64_t(int64_t(info.st_mtim.tv_sec) + EpochDifference);
}

} // namespace Tovin::LinuxFileSystem
