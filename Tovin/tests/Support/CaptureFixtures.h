#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Tovin/RHI/States.h"

namespace Tovin {
class DeviceManager;
}

namespace Tovin::Testing {

// An 8 x 4 offscreen swap chain over the manager's device (two images, two frames in flight) made with
// TV_CAPTURE_DIR naming `directory`, then three presented frames: untouched, cleared to `clear`, untouched
// (the first image again). The manager's specification must ask for two images and two frames.
void PresentCapturedFrames(DeviceManager& manager, const std::filesystem::path& directory, const rhi::Color& clear);

// `count` frames presented on an 8 x 4 offscreen swap chain of the manager's images and frames in flight, made
// with TV_CAPTURE_DIR naming `directory`: frame i cleared to red i / 255, green (255 - i) / 255, alpha 0.
void PresentClearedFrames(DeviceManager& manager, const std::filesystem::path& directory, uint32_t count);
// What frame i of PresentClearedFrames shows when captured (0xAABBGGRR).
uint32_t ClearedFramePixel(uint32_t i);

// A PNG file's pixels as tight RGBA8 rows, read by the tests' own decoder; Width 0 when it cannot be read.
struct DecodedPng {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgba;
};
DecodedPng DecodePng(const std::filesystem::path& file);

// Every pixel of the captured 8 x 4 PNG is `pixel` (0xAABBGGRR).
void ExpectCapturedFrame(const std::filesystem::path& file, uint32_t pixel);

} // namespace Tovin::Testing
