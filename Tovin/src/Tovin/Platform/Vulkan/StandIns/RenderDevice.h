#pragma once

namespace Tovin::StandIns {

// The graphics device's per-frame clean-up, run by the frame loop's last render command, until the
// Vulkan device exists: the call is recorded (StandInRecorder). Render thread.
class RenderDevice {
public:
    static void RunGarbageCollection();
};

} // namespace Tovin::StandIns
