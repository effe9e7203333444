#pragma once

#include "Tovin/Physics/PhysicsCaptureManager.h"

namespace Tovin {

// Records nothing (Bullet has no capture format of this kind); lists "Jolt/Captures" under the working
// directory and starts the viewer, "Tools/JoltViewer/JoltViewer.exe" beside the executable, on a capture.
class BulletCaptureManager final : public PhysicsCaptureManager {
public:
    BulletCaptureManager();

    void BeginCapture() override {}
    void CaptureFrame() override {}
    void EndCapture() override {}
    bool IsCapturing() const override { return false; }
    // Nothing for a path where nothing exists. The viewer gets the absolute path as its one argument (no
    // shell, so no part of the name can become another argument); a failed start is logged.
    void OpenCapture(const std::filesystem::path& capture) const override;

    static std::filesystem::path GetViewerPath();
};

} // namespace Tovin
