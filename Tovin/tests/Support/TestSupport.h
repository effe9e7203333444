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

std::string ReadTextFile(const std::filesystem::path& path);
void WriteTextFile(const std::filesystem::path& path, const std::string& text);

} // namespace Tovin::Testing
