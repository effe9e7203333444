/*
 * Uses flock on a file in the session directory to tell live writers from dead ones. Acquire keeps
 * the locked descriptor open until Release, and the kernel drops the lock when the process dies,
 * even if the file stays behind. SweepAbandoned probes the other sessions through the same lock
 * and deletes the partial files of those nobody holds.
 */
#include "Tovin/Recording/SessionLock.h"

#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "Tovin/Core/Log.h"

namespace Tovin {

namespace {
// Whether a live process holds the session's lock file.
bool IsHeld(const std::filesystem::path& session)
{
    const int fd = ::open((session / SessionLock::FileName).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The call does not block, so a failure is read as someone else holding the lock. A lock won
    // here goes again with the close.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}
} // namespace

bool SessionLock::Acquire(const std::filesystem::path& session)
{
    // An object holds at most one lock, so an earlier session is let go even if taking the new one
    // then fails.
    Release();
    std::error_code error;
    std::filesystem::create_directories(session, error);
    const std::filesystem::path path = session / FileName;
    // Close-on-exec keeps the descriptor out of started programs; a child that inherited it would
    // keep the lock alive after this process died.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_Fd = fd;
    m_Path = path;
    return true;
}

void SessionLock::Release()
{
    if (m_Fd < 0)
        return;
    std::error_code error;
    std::filesystem::remove(m_Path, error);
    ::close(m_Fd);
    m_Fd = -1;
    m_Path.clear();
}

size_t SessionLock::SweepAbandoned(const std::filesystem::path& sessionsDirectory, const std::filesystem::path& own)
{
    std::error_code error;
    if (!std::filesystem::is_directory(sessionsDirectory, error))
        return 0;
    size_t removed = 0;
    for (const auto& session : std::filesystem::directory_iterator(sessionsDirectory, error)) {
        if (!session.is_directory() || session.path() == own || IsHeld(session.path()))
            continue;
        std::filesystem::remove(session.path() / FileName, error);
        // The files are collected first because deleting during the walk would change the
        // directories under the iterator.
        std::vector<std::filesystem::path> partials;
        for (auto it = std::filesystem::recursive_directory_iterator(session.path(), error);
             !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
            if (it->is_regular_file() && it->path().extension() == ".partial")
                partials.push_back(it->path());
        if (partials.empty())
            continue;
        std::string names;
        for (const std::filesystem::path& file : partials) {
            std::error_code removeError;
            // A file that cannot be removed is neither counted nor named.
            if (!std::filesystem::remove(file, removeError))
                continue;
            ++removed;
            names += (names.empty() ? "" : ", ") + std::filesystem::relative(file, session.path()).string();
        }
        if (!names.empty())
            TV_CORE_INFO_TAG("Observer", "Removed the unfinished files of session {}, whose writer is gone: {}",
                             session.path().filename().string(), names);
    }
    return removed;
}

} // namespace Tovin
