/*
 * Scans a fixed captures folder once on construction and opens a chosen capture in an external
 * viewer running as a separate process.
 */
#include "Tovin/Physics/Bullet/BulletCaptureManager.h"

#include "Tovin/Core/FileSystem.h"
#include "Tovin/Core/ProcessHelper.h"

namespace Tovin {

BulletCaptureManager::BulletCaptureManager() { ScanCaptures(std::filesystem::path("Jolt") / "Captures"); }

std::filesystem::path BulletCaptureManager::GetViewerPath()
{
    return FileSystem::GetExecutablePath().parent_path() / "Tools" / "JoltViewer" / "JoltViewer.exe";
}

void BulletCaptureManager::OpenCapture(const std::filesystem::path& capture) const
{
    if (!FileSystem::Exists(capture))
        return;
    ProcessInfo info;
    info.FilePath = GetViewerPath();
    // Made absolute so that the path holds whatever working directory the viewer uses.
    info.Arguments = {std::filesystem::absolute(capture).string()};
    info.Detached = true;
    ProcessHelper::StartProcess(info);
}

} // namespace Tovin
