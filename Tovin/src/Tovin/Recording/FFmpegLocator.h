#pragma once

#include <functional>

namespace Tovin {

// Finds the video encoder program that camera recording pipes frames into.
class FFmpegLocator {
public:
    // True when an executable "ffmpeg" sits in one of the absolute directories of PATH.
    static bool IsAvailable();
    // Warns once per call when the program cannot be found.
    static void WarnIfMissing();

    // Replaces the search (null restores it); tests decide what is installed.
    static void SetSearchForTesting(std::function<bool()> search);
};

} // namespace Tovin
