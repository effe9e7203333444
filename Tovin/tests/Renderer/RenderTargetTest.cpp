/*
 * Runs GPU work on a headless device and checks it by reading pixels back into host memory. The
 * device is installed first, then the renderer is configured and initialised on it. A framebuffer
 * is cleared over several frames through one command buffer, after which a separate image is
 * filled from host bytes and read back. The resources live in an inner scope, so their references
 * are dropped before the renderer shuts down, and the device goes last. The log is examined once
 * everything is down.
 */
#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "ValidatedDevice.h"

namespace Tovin::Testing {
namespace {

// A framebuffer cleared through a per-frame command buffer with queries, read back through the image;
// an upload through the image's own one-slot buffer. All of it under the validation layer.
TEST(RenderTarget, ClearsUploadsAndReadsBackOnLavapipe)
{
    // Opened before the device exists, so messages from its creation can be caught as well as
    // those from its shutdown.
    LogCapture log;
    std::unique_ptr<DeviceManager> manager = CreateValidatedHeadlessDevice();
    ASSERT_NE(manager, nullptr);
    Renderer::InstallDevice(manager->GetDevice());
    Renderer::SetConfig(TestRendererConfig());
    Renderer::Init();
    {
        FramebufferSpecification fbSpec;
        fbSpec.Width = 4;
        fbSpec.Height = 3;
        fbSpec.Attachments = { ImageFormat::RGBA, ImageFormat::DEPTH32F };
        fbSpec.DebugName = "Target";
        Ref<Framebuffer> fb = Framebuffer::Create(fbSpec);
        ASSERT_NE(fb->GetHandle(), nullptr);

        Ref<RenderCommandBuffer> commands = RenderCommandBuffer::Create(0, "Clear", true);
        // Four frames over three indices (0, 1, 2, 0): the last frame records again under an index
        // that has already been submitted once.
        for (uint32_t frame = 0; frame < 4; frame++) {
            RenderCommandScope renderThread;
            Renderer::RT_SetCurrentFrameIndex(frame % 3);
            commands->RT_Begin();
            commands->RT_BeginTimerQuery("Clear");
            commands->GetActiveCommandList()->clearTextureFloat(fb->GetImage()->GetTexture(), rhi::AllSubresourceSet,
                                                               rhi::Color { 1.f, 0.f, 0.f, 1.f });
            commands->GetActiveCommandList()->clearDepthStencilTexture(fb->GetDepthImage()->GetTexture(), rhi::AllSubresourceSet, true,
                                                                       0.f, false, 0);
            commands->RT_EndTimerQuery();
            commands->RT_End();
            commands->RT_Submit();
        }
        Buffer pixels;
        fb->GetImage()->CopyToHostBuffer(pixels);
        // 4 x 3 texels of 4 bytes make 48, so the rows come back without padding between them.
        ASSERT_EQ(pixels.Size, 48u);
        // Opaque red is the bytes FF 00 00 FF, which a little-endian host reads as 0xFF0000FF.
        for (uint64_t i = 0; i < pixels.Size; i += 4)
            EXPECT_EQ(pixels.Read<uint32_t>(i), 0xFF0000FFu) << i;
        pixels.Release();
        EXPECT_GE(commands->GetExecutionGPUTime(0), 0.f);

        ImageSpecification imageSpec;
        imageSpec.DebugName = "Upload";
        imageSpec.Width = 3;
        imageSpec.Height = 2;
        imageSpec.Transfer = true;
        Ref<Image2D> image = Ref<Image2D>::Create(imageSpec);
        image->Invalidate();
        std::vector<uint8_t> bytes(24);
        // The values run from 0 to 23 * 11 = 253, so none wraps in a byte and no two are equal; a
        // swapped row or channel would show in the comparison.
        for (size_t i = 0; i < bytes.size(); i++)
            bytes[i] = uint8_t(i * 11);
        image->CopyFromHostBuffer(Buffer(bytes.data(), bytes.size()));
        image->CopyToHostBuffer(pixels);
        ASSERT_EQ(pixels.Size, 24u);
        EXPECT_EQ(std::vector<uint8_t>(pixels.Data, pixels.Data + pixels.Size), bytes);
        pixels.Release();

        // Taken while the framebuffer's colour and depth images and the upload image are still
        // alive, which gives the lower bound of 3 textures.
        const GPUMemoryStats stats = Renderer::GetGPUMemoryStats();
        EXPECT_GE(stats.TextureCount, 3u);
        EXPECT_GT(stats.BufferCount, 0u);
        EXPECT_EQ(stats.Reserved, 0u);
        EXPECT_EQ(stats.TotalCount, stats.TextureCount + stats.BufferCount + stats.HeapCount);
        EXPECT_EQ(stats.TotalBytes, stats.TextureBytes + stats.BufferBytes + stats.HeapBytes);
        EXPECT_EQ(stats.FlaggedBytes, stats.TextureBytes);
        EXPECT_EQ(stats.UnflaggedBytes, stats.TotalBytes - stats.TextureBytes);
    }
    Renderer::Shutdown();
    Renderer::InstallDevice(nullptr);
    manager->Shutdown();
    EXPECT_FALSE(log.Contains("[Vulkan: location=")) << log.Text();
    EXPECT_FALSE(log.Contains("Image2D::")) << log.Text();
    EXPECT_FALSE(log.Contains("RenderCommandBuffer::")) << log.Text();
}

} // namespace
} // namespace Tovin::Testing
