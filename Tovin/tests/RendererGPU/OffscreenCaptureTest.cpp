/*
 * Presents frames on a headless device with two swap chain images and checks the PNG files this
 * leaves in the capture directory, and that no Vulkan report was logged.
 */
#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/CaptureFixtures.h"
#include "Support/TestSupport.h"
#include "ValidatedDevice.h"

namespace Tovin::Testing {
namespace {

TEST(OffscreenCapture, PresentedFramesAreWrittenAsPng)
{
    LogCapture log;
    TempDirectory capture;
    DeviceSpecification spec;
    spec.swapChainImageCount = 2;
    spec.maxFramesInFlight = 2;
    std::unique_ptr<DeviceManager> manager = CreateValidatedHeadlessDevice(spec);
    ASSERT_NE(manager, nullptr);
    PresentCapturedFrames(*manager, capture.Path(), rhi::Color { 1.0f, 0.0f, 0.0f, 1.0f });
    ExpectCapturedFrame(capture.Path() / "frame-00000.png", 0xFF000000u);
    // Only the middle frame is red: 0xFF0000FF has alpha in the top byte and red in the lowest,
    // while 0xFF000000 is opaque black.
    ExpectCapturedFrame(capture.Path() / "frame-00001.png", 0xFF0000FFu);
    ExpectCapturedFrame(capture.Path() / "frame-00002.png", 0xFF000000u);
    EXPECT_FALSE(std::filesystem::exists(capture.Path() / "frame-00003.png"));
    manager->Shutdown();
    EXPECT_FALSE(log.Contains("[Vulkan: location=")) << log.Text();
}

} // namespace
} // namespace Tovin::Testing
