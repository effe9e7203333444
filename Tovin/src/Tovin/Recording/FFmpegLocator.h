#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace Tovin {

// Finds the video encoder program that camera recording pipes frames into: a copy in "vendor" beside the
// executable, else the first absolute PATH entry holding an executable "ffmpeg". The search runs in
// process (no child, no shell). The first answer is kept for the process; any thread.
class FFmpegLocator {
public:
    // The program's path; empty when none was found (a later call searches again).
    static std::filesystem::path FindFFmpeg();
    // Whether FindFFmpeg found one; the first answer holds for the rest of the process.
    static bool IsAvailable();
    // Logs the missing-program error, once per process.
    static void WarnIfMissing();

    // The first absolute entry of the PATH value holding an executable regular file "ffmpeg"; empty and
    // relative entries are skipped, so a planted ./ffmpeg never runs. Empty when there is none.
    static std::filesystem::path FindOnPath(std::string_view pathVariable);
    // The same over the process's PATH.
    static std::filesystem::path FindOnPath();

    // Replaces the whole search (null restores it) and forgets what was found and warned: tests decide
    // what is installed.
    static void SetSearchForTesting(std::function<std::filesystem::path()> search);
    // Forgets what was found and warned; a non-empty directory stands for the executable's.
    static void ResetForTesting(const std::filesystem::path& executableDirectory = {});
};

} // namespace Tovin
