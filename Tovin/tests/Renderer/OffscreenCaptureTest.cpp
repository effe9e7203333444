#include <cstdio>

#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/CaptureFixtures.h"
#include "Support/TestSupport.h"
#include "ValidatedDevice.h"

namespace Tovin::Testing {
namespace {

std::unique_ptr<DeviceManager> ValidatedDevice(uint32_t images, uint32_t frames)
{
    DeviceSpecification spec;
    spec.swapChainImageCount = images;
    spec.maxFramesInFlight = frames;
    return CreateValidatedHeadlessDevice(spec);
}

TEST(OffscreenCapture, PresentedFramesAreWrittenAsPng)
{
    LogCapture log;
    TempDirectory capture;
    std::unique_ptr<DeviceManager> manager = ValidatedDevice(2, 2);
    ASSERT_NE(manager, nullptr);
    PresentCapturedFrames(*manager, capture.Path(), rhi::Color { 1.0f, 0.0f, 0.0f, 1.0f });
    ExpectCapturedFrame(capture.Path() / "frame-00000.png", 0xFF000000u);
    ExpectCapturedFrame(capture.Path() / "frame-00001.png", 0xFF0000FFu);
    ExpectCapturedFrame(capture.Path() / "frame-00002.png", 0xFF000000u);
    EXPECT_FALSE(std::filesystem::exists(capture.Path() / "frame-00003.png"));
    manager->Shutdown();
    EXPECT_FALSE(log.Contains("[Vulkan: location=")) << log.Text();
}

// As the player presents: three images, three frames in flight. The frames are written after the frames that
// follow them are recorded, yet every one is written, in order, each opaque, by the time the swap chain is gone.
TEST(OffscreenCapture, EveryFrameOfARunIsWrittenInOrder)
{
    LogCapture log;
    TempDirectory capture;
    std::unique_ptr<DeviceManager> manager = ValidatedDevice(3, 3);
    ASSERT_NE(manager, nullptr);
    PresentClearedFrames(*manager, capture.Path(), 20);
    for (uint32_t i = 0; i < 20; i++) {
        char name[32];
        std::snprintf(name, sizeof(name), "frame-%05u.png", i);
        ExpectCapturedFrame(capture.Path() / name, ClearedFramePixel(i));
    }
    EXPECT_FALSE(std::filesystem::exists(capture.Path() / "frame-00020.png"));
    manager->Shutdown();
    EXPECT_FALSE(log.Contains("[Vulkan: location=")) << log.Text();
}

} // namespace
} // namespace Tovin::Testing
