#include "Tovin/Recording/FFmpegLocator.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include <unistd.h>

#include "Tovin/Core/Log.h"

namespace Tovin {

namespace {
std::function<bool()>& SearchOverride()
{
    static std::function<bool()> s_Search;
    return s_Search;
}

// Relative PATH entries are skipped: they would make the answer depend on the working directory.
bool SearchPath()
{
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    std::string_view entries(path);
    while (!entries.empty()) {
        size_t end = entries.find(':');
        std::string_view entry = entries.substr(0, end);
        entries = end == std::string_view::npos ? std::string_view() : entries.substr(end + 1);
        if (entry.empty() || entry.front() != '/')
            continue;
        std::filesystem::path candidate = std::filesystem::path(entry) / "ffmpeg";
        if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate))
            return true;
    }
    return false;
}
} // namespace

bool FFmpegLocator::IsAvailable() { return SearchOverride() ? SearchOverride()() : SearchPath(); }

void FFmpegLocator::WarnIfMissing()
{
    if (!IsAvailable())
        TV_CORE_WARN("FFmpeg is required for video recording and was not found. Install ffmpeg and make sure it is "
                     "on PATH, or disable EnableRecordVideo.");
}

void FFmpegLocator::SetSearchForTesting(std::function<bool()> search) { SearchOverride() = std::move(search); }

} // namespace Tovin
