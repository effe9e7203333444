/*
 * Runs the offscreen swap chain on the null device to check its image and slot counts, its
 * resizing and the frames it captures. The first three tests drive a swap chain directly, in the
 * order Create, BeginFrame, Present. The last two let the capture fixtures present frames into a
 * temporary directory, then compare the PNG files with the pixels expected. Where a test makes its
 * own swap chain, the manager is declared first, so the swap chain given its raw pointer is
 * destroyed before it.
 */
#include <cstdio>

#include <gtest/gtest.h>

#include "Support/CaptureFixtures.h"
#include "Support/TestSupport.h"
#include "Tovin/Platform/Vulkan/NullDeviceManager.h"
#include "Tovin/Renderer/OffscreenSwapChain.h"

namespace Tovin::Testing {
namespace {

// GoogleTest's ASSERT macros need a void function, so a failed creation is recorded with EXPECT
// and the manager is still returned.
std::unique_ptr<DeviceManager> NullDevice(uint32_t images, uint32_t frames)
{
    DeviceSpecification spec;
    spec.headless = true;
    spec.swapChainImageCount = images;
    spec.maxFramesInFlight = frames;
    auto manager = std::make_unique<NullDeviceManager>();
    EXPECT_TRUE(manager->CreateInstanceAndDevice(spec));
    return manager;
}

TEST(OffscreenSwapChain, SlotsAndImagesAdvancePerFrame)
{
    struct Case {
        uint32_t images, frames;
        uint32_t expectedImages, expectedSlots;
    };
    // The rows expect at most three images, and at least one slot but no more slots than images: 5
    // images become 3, 3 frames over 2 images give 2 slots, and 0 frames still give 1.
    const Case cases[] = { { 3, 3, 3, 3 }, { 2, 3, 2, 2 }, { 3, 2, 3, 2 }, { 1, 3, 1, 1 }, { 5, 3, 3, 3 }, { 3, 0, 3, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.images << " images, " << c.frames << " frames");
        std::unique_ptr<DeviceManager> manager = NullDevice(c.images, c.frames);
        OffscreenSwapChain swapChain(manager.get());
        ASSERT_TRUE(swapChain.Create(64, 32));
        EXPECT_EQ(swapChain.GetImageCount(), c.expectedImages);
        EXPECT_EQ(swapChain.GetFramesInFlight(), c.expectedSlots);
        EXPECT_EQ(swapChain.GetCurrentImage()->getDesc().width, 64u);
        // Seven frames wrap a ring of three twice. With 3 images and 2 slots, frame 5 expects slot
        // 1 but image 2, so the two indices must advance independently.
        for (uint32_t frame = 0; frame < 7; frame++) {
            ASSERT_TRUE(swapChain.BeginFrame());
            EXPECT_EQ(swapChain.GetCurrentFrameIndex(), frame % c.expectedSlots);
            EXPECT_EQ(swapChain.GetCurrentBufferIndex(), frame % c.expectedImages);
            ASSERT_NE(swapChain.GetCurrentFramebuffer(), nullptr);
            EXPECT_EQ(swapChain.GetCurrentFramebuffer()->getDesc().colorAttachments[0].texture, swapChain.GetCurrentImage());
            swapChain.Present();
        }
    }
}

TEST(OffscreenSwapChain, NoImagesPresentNothing)
{
    std::unique_ptr<DeviceManager> manager = NullDevice(0, 3);
    OffscreenSwapChain swapChain(manager.get());
    EXPECT_TRUE(swapChain.Create(64, 32));
    EXPECT_EQ(swapChain.GetImageCount(), 0u);
    // Without images Create still succeeds, so a false BeginFrame is what tells the caller to skip
    // the frame; Present must cope with being called anyway.
    EXPECT_FALSE(swapChain.BeginFrame());
    EXPECT_EQ(swapChain.GetCurrentImage(), nullptr);
    swapChain.Present();
}

TEST(OffscreenSwapChain, ResizeRecreatesOnlyOnAChange)
{
    std::unique_ptr<DeviceManager> manager = NullDevice(2, 2);
    OffscreenSwapChain swapChain(manager.get());
    ASSERT_TRUE(swapChain.Create(64, 32));
    rhi::ITexture* first = swapChain.GetCurrentImage();
    // Keeps the first texture alive across the resize. Otherwise its address could be reused for
    // the new texture and the pointer comparison would mean nothing.
    rhi::TextureHandle keep = first;
    swapChain.OnResize(64, 32);
    EXPECT_EQ(swapChain.GetCurrentImage(), first);
    swapChain.OnResize(16, 8);
    EXPECT_NE(swapChain.GetCurrentImage(), first);
    EXPECT_EQ(swapChain.GetCurrentImage()->getDesc().width, 16u);
    EXPECT_EQ(swapChain.GetWidth(), 16u);
    EXPECT_EQ(swapChain.GetHeight(), 8u);
}

// TV_CAPTURE_DIR on the null device: each frame shows its clear, the first the swap chain's opaque black.
TEST(OffscreenSwapChain, CapturedFramesOfTheNullDeviceShowTheirClear)
{
    TempDirectory capture;
    std::unique_ptr<DeviceManager> manager = NullDevice(2, 2);
    PresentCapturedFrames(*manager, capture.Path(), rhi::Color { 1.0f, 0.5f, 0.0f, 1.0f });
    ExpectCapturedFrame(capture.Path() / "frame-00000.png", 0xFF000000u);
    // The pixel reads as alpha, blue, green, red from the high byte down: green 0.5 x 255 = 127.5
    // is stored as 0x80.
    ExpectCapturedFrame(capture.Path() / "frame-00001.png", 0xFF0080FFu);
    ExpectCapturedFrame(capture.Path() / "frame-00002.png", 0xFF000000u);
    manager->Shutdown();
}

// The null device presents far faster than the writer writes, so the writer falls behind and the swap chain
// runs out of staging images to copy into; a frame whose bytes the writer still reads is never copied over.
TEST(OffscreenSwapChain, FramesPresentedFasterThanWrittenAreEachWrittenAsShown)
{
    TempDirectory capture;
    std::unique_ptr<DeviceManager> manager = NullDevice(3, 3);
    constexpr uint32_t frames = 60;
    PresentClearedFrames(*manager, capture.Path(), frames);
    for (uint32_t i = 0; i < frames; i++) {
        char name[32];
        std::snprintf(name, sizeof(name), "frame-%05u.png", i);
        ExpectCapturedFrame(capture.Path() / name, ClearedFramePixel(i));
    }
    // Numbering starts at zero, so 60 frames end at frame-00059.
    EXPECT_FALSE(std::filesystem::exists(capture.Path() / "frame-00060.png"));
    manager->Shutdown();
}

} // namespace
} // namespace Tovin::Testing
