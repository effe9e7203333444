#pragma once

#include <filesystem>
#include <string>

namespace Tovin {

// Names recording sessions after the local time. Tests fix the time through the seam.
class SessionClock {
public:
    // "YYYY-MM-DD_HH-MM-SS", or the fixed text a test set.
    static std::string Timestamp();
    // Empty text returns to the system clock.
    static void SetTimestampForTesting(std::string timestamp);

    // "session_<time>" below sessionsDirectory; "_1", "_2", ... appended while that directory exists, so a
    // session started in the same second as the last never writes into its files.
    static std::string UniqueSessionName(const std::filesystem::path& sessionsDirectory);
};

} // namespace Tovin
