#pragma once

#include <cstdint>
#include <filesystem>

#include "Tovin/RHI/States.h"

namespace Tovin {
class DeviceManager;
}

namespace Tovin::Testing {

// An 8 x 4 offscreen swap chain over the manager's device (two images, two frames in flight) made with
// TV_CAPTURE_DIR naming `directory`, then three presented frames: untouched, cleared to `clear`, untouched
// (the first image again). The manager's specification must ask for two images and two frames.
void PresentCapturedFrames(DeviceManager& manager, const std::filesystem::path& directory, const rhi::Color& clear);

// Every pixel of the captured 8 x 4 PNG is `pixel` (0xAABBGGRR).
void ExpectCapturedFrame(const std::filesystem::path& file, uint32_t pixel);

} // namespace Tovin::Testing
