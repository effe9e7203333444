/*
 * Drives a real GLFW window with its Vulkan device and swap chain through creation, presenting,
 * resizing, a change of VSync and images that stay out of date. Tests that render go through
 * Frame, which acquires, waits, clears and presents in that order. TearDown searches the captured
 * log for validation messages, so a wrong use of Vulkan can fail a test whose own checks pass. An
 * X display and the validation layer are required.
 */
#include <array>
#include <chrono>
#include <cstdlib>

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Tovin/Application/GLFWWindow.h"
#include "Tovin/Platform/Vulkan/DeviceManager.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/VulkanSwapChain.h"

using namespace Tovin;

namespace {
    // A 640 x 360 window on the display CTest's virtual X server provides, with validation on.
    class GLFWWindowTest : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown
            // still runs, so it has to cope with a null window.
            ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "the window tests run under xvfb-run";
            // Has to be set before the window brings up its device, or the log check in TearDown
            // would have nothing to find.
            setenv("TV_VK_VALIDATION", "1", 1);
            WindowSpecification specification;
            specification.Title = "Window test";
            specification.Width = 640;
            specification.Height = 360;
            m_Window = std::make_unique<GLFWWindow>(specification);
            m_Window->Init();
            m_SwapChain = m_Window->GetVulkanSwapChain();
            ASSERT_NE(m_SwapChain, nullptr);
            ASSERT_NE(m_SwapChain->GetHandle(), VK_NULL_HANDLE);
        }

        void TearDown() override
        {
            // The override is static and not tied to one swap chain. Clearing it here keeps a test
            // that stopped early from spoiling the next one.
            VulkanSwapChain::SetAcquireResultOverride(nullptr);
            // The window goes before the log is checked, so that messages from its destruction are
            // checked too.
            m_Window.reset();
            EXPECT_FALSE(m_Log.Contains("[Vulkan: location=")) << m_Log.Text();
        }

        rhi::IDevice* Device() { return m_Window->GetDeviceManager()->GetDevice(); }

        // One frame as the renderer runs it: wait for the acquired image, clear it, present. Returns BeginFrame's answer.
        bool Frame(const rhi::Color& color, rhi::StagingTextureHandle readback = nullptr)
        {
            // No image was acquired, so there is nothing to record, submit or present.
            if (!m_SwapChain->BeginFrame())
                return false;
            rhi::IDevice* device = Device();
            // Must come before executeCommandLists, so that the submitted clear waits until the
            // acquired image is ready to be written.
            device->queueWaitForSemaphore(rhi::CommandQueue::Graphics, m_SwapChain->GetImageAcquiredSemaphore(), 0);
            rhi::CommandListHandle list = device->createCommandList();
            list->open();
            list->clearTextureFloat(m_SwapChain->GetCurrentImage(), rhi::AllSubresourceSet, color);
            // Recorded after the clear in the same list, so the copy holds this frame's colour.
            if (readback)
                list->copyTexture(readback, rhi::TextureSlice(), m_SwapChain->GetCurrentImage(), rhi::TextureSlice());
            list->close();
            rhi::ICommandList* lists[] = { list };
            device->executeCommandLists(lists, 1);
            m_SwapChain->Present();
            return true;
        }

        Testing::LogCapture m_Log;
        std::unique_ptr<GLFWWindow> m_Window;
        // A plain pointer obtained from the window. It must not be used after m_Window is reset.
        VulkanSwapChain* m_SwapChain = nullptr;
    };

    VkResult OutOfDate() { return VK_ERROR_OUT_OF_DATE_KHR; }
}

TEST_F(GLFWWindowTest, InitCreatesADeviceAndAFifoSwapChainOfTheWindowSize)
{
    EXPECT_TRUE(m_Log.Contains("Successfully created VULKAN device!"));
    EXPECT_TRUE(m_Log.Contains("VK_LAYER_KHRONOS_validation")) << "the validation checks of these tests need the layer";
    EXPECT_EQ(m_SwapChain->GetImageFormat(), VK_FORMAT_B8G8R8A8_UNORM);
    EXPECT_EQ(m_SwapChain->GetViewFormats(), (std::vector<VkFormat> { VK_FORMAT_B8G8R8A8_UNORM, VK_FORMAT_B8G8R8A8_SRGB }));
    EXPECT_EQ(m_SwapChain->GetPresentMode(), VK_PRESENT_MODE_FIFO_KHR);
    EXPECT_EQ(m_SwapChain->GetWidth(), 640u);
    EXPECT_EQ(m_SwapChain->GetHeight(), 360u);
    // The surface has a say in the number of images, so only the bounds are fixed here.
    EXPECT_GE(m_SwapChain->GetImageCount(), 1u);
    EXPECT_LE(m_SwapChain->GetImageCount(), VulkanSwapChain::MaxImages);
    // There are never more frames in flight than images: with two images the result is 2, with
    // four it is 3.
    EXPECT_EQ(m_SwapChain->GetFramesInFlight(), std::min(3u, m_SwapChain->GetImageCount()));
}

TEST_F(GLFWWindowTest, PresentsFramesAndTheLastImageHoldsItsClear)
{
    // The first 119 frames are blue and the last one is red, so reading back an older image would
    // show. This many frames also reuse the swap chain's images and frame slots many times.
    for (int i = 0; i < 119; i++)
        ASSERT_TRUE(Frame(rhi::Color{0.f, 0.f, 1.f, 1.f})) << "frame " << i;

    rhi::TextureDesc desc;
    desc.width = m_SwapChain->GetWidth();
    desc.height = m_SwapChain->GetHeight();
    // Matches the swap chain's image format, so the copy keeps the bytes in the order blue, green,
    // red, alpha.
    desc.format = rhi::Format::BGRA8_UNORM;
    desc.debugName = "Presented image";
    rhi::StagingTextureHandle readback = Device()->createStagingTexture(desc, rhi::CpuAccessMode::Read);
    ASSERT_TRUE(Frame(rhi::Color{1.f, 0.f, 0.f, 1.f}, readback));
    // The copy runs on the GPU, so the staging texture may only be read once the device is idle.
    Device()->waitForIdle();
    size_t rowPitch = 0;
    auto* bytes = static_cast<const uint8_t*>(
        Device()->mapStagingTexture(readback, rhi::TextureSlice(), rhi::CpuAccessMode::Read, &rowPitch));
    ASSERT_NE(bytes, nullptr);
    // Samples a grid of nine texels. At 640 x 360 these are rows 0, 180 and 359 and columns 0, 320
    // and 639.
    for (uint32_t y : { 0u, desc.height / 2, desc.height - 1 })
        for (uint32_t x : { 0u, desc.width / 2, desc.width - 1 }) {
            // Rows may be padded, so they are stepped by the returned pitch and not by width times
            // 4. Within a row, column 639 starts at byte 2556.
            const uint8_t* texel = bytes + y * rowPitch + x * 4;
            // Opaque red reads as 0, 0, 255, 255 in this byte order.
            EXPECT_EQ((std::array<uint8_t, 4> { texel[0], texel[1], texel[2], texel[3] }), (std::array<uint8_t, 4> { 0, 0, 255, 255 }))
                << x << ", " << y;
        }
    Device()->unmapStagingTexture(readback);
}

TEST_F(GLFWWindowTest, ResizeAndVSyncRecreateOnlyOnChange)
{
    // The X surface's limits are the window's own size, so the window grows first.
    glfwSetWindowSize(m_Window->GetNativeWindow(), 800, 450);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int width = 0, height = 0;
    // The X server applies the new size asynchronously, so events are pumped until the framebuffer
    // follows or five seconds have passed.
    while (std::chrono::steady_clock::now() < deadline && (width != 800 || height != 450)) {
        m_Window->ProcessEvents();
        glfwGetFramebufferSize(m_Window->GetNativeWindow(), &width, &height);
    }
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 450);

    // The checks below are relative to this count, whatever creation and growing the window have
    // added to it.
    const uint32_t before = m_SwapChain->GetRecreateCount();
    m_SwapChain->OnResize(800, 450);
    EXPECT_EQ(m_SwapChain->GetRecreateCount(), before + 1);
    EXPECT_EQ(m_SwapChain->GetWidth(), 800u);
    EXPECT_EQ(m_SwapChain->GetHeight(), 450u);
    ASSERT_TRUE(Frame(rhi::Color{0.f, 1.f, 0.f, 1.f}));

    // The same size again must not rebuild anything.
    m_SwapChain->OnResize(800, 450);
    EXPECT_EQ(m_SwapChain->GetRecreateCount(), before + 1);

    // Above the surface's limit on one axis, below it on the other: each axis is clamped on its own.
    m_SwapChain->OnResize(100000, 1);
    // The request differs from the current 800 x 450, so it counts as a change even though
    // clamping leads back to the same size.
    EXPECT_EQ(m_SwapChain->GetRecreateCount(), before + 2);
    EXPECT_EQ(m_SwapChain->GetWidth(), 800u);
    EXPECT_EQ(m_SwapChain->GetHeight(), 450u);
    ASSERT_TRUE(Frame(rhi::Color{0.f, 1.f, 0.f, 1.f}));

    m_Window->SetVSync(false);
    // SetVSync only takes note of the wish. The mode is still FIFO here, and the next frame
    // recreates the swap chain with the new one.
    EXPECT_EQ(m_SwapChain->GetPresentMode(), VK_PRESENT_MODE_FIFO_KHR);
    ASSERT_TRUE(Frame(rhi::Color{0.f, 1.f, 0.f, 1.f}));
    EXPECT_EQ(m_SwapChain->GetRecreateCount(), before + 3);
    EXPECT_EQ(m_SwapChain->GetPresentMode(), VK_PRESENT_MODE_IMMEDIATE_KHR);
}

TEST_F(GLFWWindowTest, ZeroImagesAndZeroFramesInFlightAreRaisedToOne)
{
    // This is a reference to the device manager's own specification, so Recreate reads the zeros
    // written here.
    DeviceSpecification& specification = m_Window->GetDeviceManager()->GetSpecification();
    specification.swapChainImageCount = 0;
    specification.maxFramesInFlight = 0;
    m_SwapChain->Recreate();
    // The surface may demand more images than one, so only the lower bound holds. The frames in
    // flight are exactly 1.
    EXPECT_GE(m_SwapChain->GetImageCount(), 1u);
    EXPECT_EQ(m_SwapChain->GetFramesInFlight(), 1u);
    // Several frames in a row, so that the single slot is really reused.
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(Frame(rhi::Color{0.f, 0.f, 0.f, 1.f})) << "frame " << i;
    EXPECT_EQ(m_SwapChain->GetCurrentFrameIndex(), 0u) << "one slot: every frame uses slot 0";
}

TEST_F(GLFWWindowTest, AnImageThatStaysOutOfDateSkipsTheFrame)
{
    ASSERT_TRUE(Frame(rhi::Color{0.f, 0.f, 0.f, 1.f}));
    const uint32_t recreations = m_SwapChain->GetRecreateCount();

    // From here on each acquire reports an outdated image, so recreating the swap chain cannot
    // help.
    VulkanSwapChain::SetAcquireResultOverride(OutOfDate);
    EXPECT_FALSE(m_SwapChain->BeginFrame());
    // BeginFrame recreates three times before it gives up, which keeps a lasting failure from
    // looping forever.
    EXPECT_EQ(m_SwapChain->GetRecreateCount(), recreations + 3);
    // After giving up, the getters must return empty values and not the image of the previous
    // frame.
    EXPECT_EQ(m_SwapChain->GetCurrentImage(), nullptr);
    EXPECT_EQ(m_SwapChain->GetCurrentFramebuffer(), nullptr);
    EXPECT_EQ(m_SwapChain->GetImageAcquiredSemaphore().integer, 0u);
    m_SwapChain->Present(); // nothing to present: no wait on an unsignalled semaphore, no validation line
    const uint32_t skipped = m_SwapChain->GetCurrentFrameIndex();

    VulkanSwapChain::SetAcquireResultOverride(nullptr);
    EXPECT_TRUE(Frame(rhi::Color{0.f, 0.f, 0.f, 1.f}));
    // The next good frame moves on by one slot and wraps: with three slots, a skipped frame in
    // slot 2 is followed by slot 0.
    EXPECT_EQ(m_SwapChain->GetCurrentFrameIndex(), (skipped + 1) % m_SwapChain->GetFramesInFlight());
}
