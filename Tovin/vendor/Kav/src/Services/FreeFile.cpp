/*
 * Reserves an output file name by creating the file itself, so checking and claiming are one step.
 */
#include "Services/FreeFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace Kav::Services {

namespace {
constexpr int MaxCandidates = 100000;
}

std::filesystem::path claimFreeFile(const std::filesystem::path& directory,
                                    const std::function<std::string(int)>& candidate, std::string& error)
{
    error.clear();
    // The candidate has to vary with n, since a name that is taken is not tried again.
    for (int n = 0; n < MaxCandidates; ++n) {
        const std::filesystem::path path = directory / candidate(n);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name leads to the next candidate; another error, such as a missing
        // directory, ends the search at once.
        if (errno != EEXIST) {
            error = "Failed to create output file: " + path.string() + ": " + std::strerror(errno);
            return {};
        }
    }
    error = "No free output file name in " + directory.string();
    return {};
}

} // namespace Kav::Services
