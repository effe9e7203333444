/*
 * Finds the ffmpeg program and remembers the answer for the whole process. A search tries the test
 * override if one is set, otherwise the vendor directory beside the executable and then PATH.
 * FindFFmpeg caches the path, IsAvailable caches a yes or no on top of it, and WarnIfMissing logs
 * an error at most once until a reset. All of them share one mutex-guarded state.
 */
#include "Tovin/Recording/FFmpegLocator.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include <unistd.h>

#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/Log.h"

namespace Tovin {

namespace {
enum class Availability { Unknown, Missing, Available };

// The encoder threads of several writers may open pipes at once: the cached answer is guarded.
struct LocatorState {
    std::mutex Mutex;
    std::filesystem::path Found;
    Availability Available = Availability::Unknown;
    // Atomic because WarnIfMissing changes it without taking the mutex.
    std::atomic<bool> Warned = false;
    std::function<std::filesystem::path()> Search;
    std::filesystem::path ExecutableDirectory; // empty: the running executable's
};

LocatorState& State()
{
    static LocatorState s_State;
    return s_State;
}

bool IsExecutableFile(const std::filesystem::path& path)
{
    std::error_code error;
    // The regular-file test is needed because X_OK also succeeds on directories that may be
    // entered. The error_code form returns false instead of throwing when the path is absent.
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

std::filesystem::path FindVendorCopy(const std::filesystem::path& executableDirectory)
{
    const std::filesystem::path candidate = executableDirectory / "vendor" / "ffmpeg";
    if (!IsExecutableFile(candidate))
        return {};
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::canonical(candidate, error);
    if (error) {
        TV_CORE_WARN_TAG("Data", "Could not resolve the vendor FFmpeg '{}': {}", candidate.string(), error.message());
        return {};
    }
    return canonical;
}

// Called under the state's mutex.
std::filesystem::path Search(LocatorState& state)
{
    // The override replaces both lookups, and its result is not checked. It runs with the mutex
    // held, so it must not call back into a function that locks it, such as FindFFmpeg.
    if (state.Search)
        return state.Search();
    const std::filesystem::path directory = state.ExecutableDirectory.empty()
                                                ? FileSystem::GetExecutablePath().parent_path()
                                                : state.ExecutableDirectory;
    if (std::filesystem::path vendor = FindVendorCopy(directory); !vendor.empty()) {
        TV_CORE_INFO_TAG("Data", "Found FFmpeg in vendor directory: {}", vendor.string());
        return vendor;
    }
    if (std::filesystem::path onPath = FFmpegLocator::FindOnPath(); !onPath.empty()) {
        TV_CORE_INFO_TAG("Data", "Found FFmpeg on system PATH: {}", onPath.string());
        return onPath;
    }
    return {};
}
} // namespace

std::filesystem::path FFmpegLocator::FindOnPath(std::string_view entries)
{
    while (!entries.empty()) {
        // With "/usr/bin::tools:/opt/bin", only /usr/bin and /opt/bin are tried, in that order.
        // The last entry has no colon, so substr takes the rest and the loop ends.
        const size_t end = entries.find(':');
        const std::string_view entry = entries.substr(0, end);
        entries = end == std::string_view::npos ? std::string_view() : entries.substr(end + 1);
        // Empty and relative entries would depend on the current working directory.
        if (entry.empty() || entry.front() != '/')
            continue;
        std::filesystem::path candidate = std::filesystem::path(entry) / "ffmpeg";
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return {};
}

std::filesystem::path FFmpegLocator::FindOnPath()
{
    const char* path = std::getenv("PATH");
    // getenv gives null when PATH is unset, and a string_view must not be built from null.
    return path ? FindOnPath(path) : std::filesystem::path();
}

std::filesystem::path FFmpegLocator::FindFFmpeg()
{
    LocatorState& state = State();
    std::lock_guard lock(state.Mutex);
    // Only a success is kept; after a failed search the next call looks again.
    if (state.Found.empty())
        state.Found = Search(state);
    return state.Found;
}

bool FFmpegLocator::IsAvailable()
{
    LocatorState& state = State();
    {
        // The inner scope frees the mutex before FindFFmpeg locks it; std::mutex is not recursive,
        // so holding it would deadlock.
        std::lock_guard lock(state.Mutex);
        if (state.Available != Availability::Unknown)
            return state.Available == Availability::Available;
    }
    const bool found = !FindFFmpeg().empty();
    std::lock_guard lock(state.Mutex);
    // Another thread may have settled the answer meanwhile, and the first one stands. Unlike
    // FindFFmpeg, a miss is also kept, until ResetForTesting.
    if (state.Available == Availability::Unknown)
        state.Available = found ? Availability::Available : Availability::Missing;
    return state.Available == Availability::Available;
}

void FFmpegLocator::WarnIfMissing()
{
    // exchange runs only when ffmpeg is missing, and just one of several threads sees false and
    // logs.
    if (IsAvailable() || State().Warned.exchange(true))
        return;
    TV_CORE_ERROR("FFmpeg is required for video recording and was not found.\nscripts/setup installs Debian's ffmpeg; "
                  "or put ffmpeg on PATH");
}

void FFmpegLocator::SetSearchForTesting(std::function<std::filesystem::path()> search)
{
    // The reset takes and releases the mutex itself, so it has to come before the lock below.
    ResetForTesting();
    std::lock_guard lock(State().Mutex);
    State().Search = std::move(search);
}

// Leaves the search override in place; passing an empty function to SetSearchForTesting removes
// it.
void FFmpegLocator::ResetForTesting(const std::filesystem::path& executableDirectory)
{
    LocatorState& state = State();
    std::lock_guard lock(state.Mutex);
    state.Found.clear();
    state.Available = Availability::Unknown;
    state.Warned = false;
    state.ExecutableDirectory = executableDirectory;
}

} // namespace Tovin
