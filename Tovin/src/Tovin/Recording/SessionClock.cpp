/*
 * Supplies the local time as text, or a fixed text kept under a mutex, and builds session names
 * from it that differ from the directories already present.
 */
#include "Tovin/Recording/SessionClock.h"

#include <mutex>
#include <system_error>

#include "Tovin/Core/Time.h"

namespace Tovin {

namespace {
std::mutex s_Mutex;
std::string s_Fixed;
} // namespace

std::string SessionClock::Timestamp()
{
    {
        std::lock_guard lock(s_Mutex);
        if (!s_Fixed.empty())
            return s_Fixed;
    }
    return Time::GetLocalTimestamp();
}

void SessionClock::SetTimestampForTesting(std::string timestamp)
{
    std::lock_guard lock(s_Mutex);
    s_Fixed = std::move(timestamp);
}

std::string SessionClock::UniqueSessionName(const std::filesystem::path& sessionsDirectory)
{
    // The time is read once, so the search varies the suffix alone: with the base name and "_1"
    // present, the result ends in "_2".
    const std::string base = "session_" + Timestamp();
    std::string name = base;
    // With the error code, a failed lookup does not throw; it reads as not existing and ends the
    // search.
    std::error_code error;
    for (int suffix = 1; std::filesystem::exists(sessionsDirectory / name, error); ++suffix)
        name = base + "_" + std::to_string(suffix);
    return name;
}

} // namespace Tovin
