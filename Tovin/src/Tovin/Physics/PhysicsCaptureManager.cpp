/*
 * Lists the captures directory and remembers its newest entry, found by comparing each one with
 * the best so far.
 */
#include "Tovin/Physics/PhysicsCaptureManager.h"

#include <system_error>

#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/Log.h"

namespace Tovin {

void PhysicsCaptureManager::ScanCaptures(const std::filesystem::path& directory)
{
    m_CapturesDirectory = directory;
    std::error_code error;
    if (!std::filesystem::exists(directory, error))
        std::filesystem::create_directories(directory, error);
    // The error_code overloads report failure without throwing; a directory that could not be
    // created fails to open here.
    std::filesystem::directory_iterator entries(directory, error);
    if (error) {
        TV_CORE_ERROR_TAG("Physics", "Physics captures directory '{}' cannot be listed: {}", directory.string(), error.message());
        return;
    }
    for (const std::filesystem::directory_entry& entry : entries) {
        // Entries are not filtered, so subdirectories and unrelated files are listed too.
        m_AllCaptures.push_back(entry.path());
        if (m_RecentCapture.empty() || FileSystem::IsNewer(entry.path(), m_RecentCapture))
            m_RecentCapture = entry.path();
    }
}

} // namespace Tovin
