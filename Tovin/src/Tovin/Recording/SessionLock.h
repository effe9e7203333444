#pragma once

#include <filesystem>

namespace Tovin {

// Marks a recording session directory as written by a live process: a lock file ("<session>/.writer.lock")
// held with flock while the session records, removed when it ends. A process that dies loses the lock, so
// its session's unfinished files can be told from a live writer's.
class SessionLock {
public:
    SessionLock() = default;
    ~SessionLock() { Release(); }
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

    // Creates the directory when needed; false (and no lock) when the file cannot be made or is held.
    bool Acquire(const std::filesystem::path& session);
    void Release();

    // Removes the ".partial" files of every session below sessionsDirectory but `own` whose writer is gone
    // (no lock file, or one nobody holds), with one info line naming them; returns how many it removed.
    static size_t SweepAbandoned(const std::filesystem::path& sessionsDirectory, const std::filesystem::path& own);

    static constexpr const char* FileName = ".writer.lock";

private:
    int m_Fd = -1;
    std::filesystem::path m_Path;
};

} // namespace Tovin
