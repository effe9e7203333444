/*
 * Finds the resource directory by taking the host's root if one is set and otherwise probing fixed
 * places around the current directory. The custom root sits behind a mutex and is handed out as a
 * copy, so the probing runs without the lock.
 */
#include "Core/ResourceRoot.h"

#include <filesystem>
#include <mutex>

namespace Kav {

namespace {
    std::mutex s_RootMutex;
    std::string s_CustomResourceRoot;

    // A missing entry disqualifies; any other failure of the status query reaches the caller.
    bool Exists(const std::filesystem::path& path)
    {
        std::error_code error;
        bool found = std::filesystem::exists(path, error);
        if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory)
            throw std::filesystem::filesystem_error("exists", path, error);
        return found;
    }
}

std::string getKavResourceRoot()
{
    // A custom root is returned as it stands, with no check that it exists.
    std::string custom = getCustomKavResourceRoot();
    if (!custom.empty())
        return custom;
    // Paths are UTF-8 bytes here: the current directory needs no conversion.
    const std::string base = std::filesystem::current_path().string();
    for (const char* suffix : { "/kav", "/../kav", "/../../kav", "/../ImGui_Kav_Embed/kav", "/kav/kav", "/../kav/kav" }) {
        // With /work/app as current directory and the resources only in /work/kav, the second
        // suffix matches and the result is "/work/app/../kav", not shortened.
        const std::string candidate = base + suffix;
        if (Exists(candidate) && std::filesystem::is_directory(candidate) && Exists(candidate + "/fonts")
            && Exists(candidate + "/settings"))
            return candidate;
    }
    return ".";
}

std::string getCustomKavResourceRoot()
{
    std::lock_guard lock(s_RootMutex);
    return s_CustomResourceRoot;
}

bool hasCustomKavResourceRoot() { return !getCustomKavResourceRoot().empty(); }

void setCustomKavResourceRoot(const std::string& path)
{
    std::lock_guard lock(s_RootMutex);
    s_CustomResourceRoot = path;
}

} // namespace Kav
