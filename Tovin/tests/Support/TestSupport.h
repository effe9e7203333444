#pragma once

#include <filesystem>
#include <string>

namespace Tovin::Testing {

// A fresh empty directory under the system temp folder, removed when the object dies.
class TempDirectory {
public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

// Makes the given directory the current one for the object's lifetime.
class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::filesystem::path& path);
    ~ScopedCurrentDirectory();

private:
    std::filesystem::path m_Previous;
};

// InitializeCore in a fresh temporary directory that stays the current one until ShutdownCore at the end
// of the object's life, so every test starts with its own empty "logs".
class ScopedCore {
public:
    ScopedCore();
    ~ScopedCore();
    ScopedCore(const ScopedCore&) = delete;
    ScopedCore& operator=(const ScopedCore&) = delete;

    const std::filesystem::path& Directory() const { return m_Directory.Path(); }
    // The log file's text after flushing every logger ("TOVIN.log", "APP.log" or "HUB.log").
    std::string ReadLog(const std::string& name = "TOVIN.log") const;

private:
    TempDirectory m_Directory;
    ScopedCurrentDirectory m_CurrentDirectory;
};

std::string ReadTextFile(const std::filesystem::path& path);
// The calling thread's name as the system keeps it (at most 15 characters).
std::string CurrentThreadName();
void WriteTextFile(const std::filesystem::path& path, const std::string& text);

} // namespace Tovin::Testing
