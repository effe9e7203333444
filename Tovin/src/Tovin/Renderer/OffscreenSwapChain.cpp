#include "Tovin/Renderer/OffscreenSwapChain.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Tovin/Core/Log.h"
#include "Tovin/Platform/Vulkan/DeviceManager.h"
#include "Tovin/Renderer/ImageFiles.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"

namespace Tovin {

namespace {
constexpr uint32_t kMaxImages = 3;
}

OffscreenSwapChain::OffscreenSwapChain(DeviceManager* deviceManager) : m_DeviceManager(deviceManager)
{
    if (const char* directory = std::getenv("TV_CAPTURE_DIR"); directory && *directory)
        m_CaptureDirectory = directory;
}

OffscreenSwapChain::~OffscreenSwapChain() { Destroy(); }

rhi::IDevice* OffscreenSwapChain::Device() const { return m_DeviceManager ? m_DeviceManager->GetDevice() : nullptr; }

bool OffscreenSwapChain::Create(uint32_t width, uint32_t height)
{
    Destroy();
    m_Width = width;
    m_Height = height;
    rhi::IDevice* device = Device();
    if (!device)
        return false;
    const DeviceSpecification& spec = m_DeviceManager->GetSpecification();
    const uint32_t imageCount = std::min(spec.swapChainImageCount, kMaxImages);
    const uint32_t slots = std::min(imageCount, std::max(spec.maxFramesInFlight, 1u));

    rhi::CommandListHandle list = device->createCommandList();
    list->open();
    for (uint32_t i = 0; i < imageCount; i++) {
        rhi::TextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.format = rhi::Format::RGBA8_UNORM;
        desc.isRenderTarget = true;
        desc.debugName = "Offscreen swap chain image " + std::to_string(i);
        rhi::TextureHandle image = device->createTexture(desc);
        if (!image) {
            list->close();
            Destroy();
            return false;
        }
        list->clearTextureFloat(image, rhi::AllSubresourceSet, rhi::Color { 0.0f, 0.0f, 0.0f, 1.0f });
        m_Framebuffers.push_back(device->createFramebuffer(rhi::FramebufferDesc().addColorAttachment(image)));
        m_Images.push_back(image);
    }
    list->close();
    rhi::ICommandList* lists[] = { list };
    RenderCommandBuffer::LockQueueMutex();
    device->executeCommandLists(lists, 1);
    RenderCommandBuffer::UnlockQueueMutex();
    device->waitForIdle();

    m_FrameQueries.resize(slots);
    m_QueryPending.assign(slots, false);
    m_CurrentFrame = m_NextFrame = 0;
    m_CurrentImage = 0;
    m_NextImage = 0;
    if (!m_CaptureDirectory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(m_CaptureDirectory, error);
    }
    return true;
}

void OffscreenSwapChain::Destroy()
{
    if (rhi::IDevice* device = Device(); device && !m_Images.empty())
        device->waitForIdle();
    m_CaptureStaging = nullptr;
    m_FrameQueries.clear();
    m_QueryPending.clear();
    m_Framebuffers.clear();
    m_Images.clear();
    m_CurrentImage = 0xFFFFFFFFu;
}

void OffscreenSwapChain::OnResize(uint32_t width, uint32_t height)
{
    if (width == m_Width && height == m_Height)
        return;
    Create(width, height);
}

bool OffscreenSwapChain::BeginFrame()
{
    if (m_RecreatePending.exchange(false))
        Create(m_Width, m_Height);
    rhi::IDevice* device = Device();
    if (!device || m_Images.empty())
        return false;
    m_CurrentFrame = m_NextFrame;
    if (m_QueryPending[m_CurrentFrame]) {
        device->waitEventQuery(m_FrameQueries[m_CurrentFrame]);
        m_QueryPending[m_CurrentFrame] = false;
    }
    m_CurrentImage = m_NextImage;
    m_NextImage = (m_NextImage + 1) % uint32_t(m_Images.size());
    return true;
}

void OffscreenSwapChain::Present()
{
    rhi::IDevice* device = Device();
    if (!device || m_Images.empty() || m_CurrentImage >= m_Images.size())
        return;
    rhi::EventQueryHandle& query = m_FrameQueries[m_CurrentFrame];
    if (!query)
        query = device->createEventQuery();
    else
        device->resetEventQuery(query);
    device->setEventQuery(query, rhi::CommandQueue::Graphics);
    m_QueryPending[m_CurrentFrame] = true;
    if (!m_CaptureDirectory.empty())
        Capture(m_Images[m_CurrentImage]);
    m_NextFrame = (m_CurrentFrame + 1) % uint32_t(m_FrameQueries.size());
}

void OffscreenSwapChain::Capture(rhi::ITexture* image)
{
    rhi::IDevice* device = Device();
    if (!m_CaptureStaging) {
        rhi::TextureDesc desc = image->getDesc();
        desc.debugName = "Offscreen capture";
        m_CaptureStaging = device->createStagingTexture(desc, rhi::CpuAccessMode::Read);
        if (!m_CaptureStaging)
            return;
    }
    rhi::CommandListHandle list = device->createCommandList();
    list->open();
    list->copyTexture(m_CaptureStaging, rhi::TextureSlice {}, image, rhi::TextureSlice {});
    list->close();
    rhi::ICommandList* lists[] = { list };
    RenderCommandBuffer::LockQueueMutex();
    device->executeCommandLists(lists, 1);
    RenderCommandBuffer::UnlockQueueMutex();
    device->waitForIdle();

    size_t rowPitch = 0;
    const void* pixels = device->mapStagingTexture(m_CaptureStaging, rhi::TextureSlice {}, rhi::CpuAccessMode::Read, &rowPitch);
    if (!pixels)
        return;
    // A presented image is shown opaque whatever its alpha holds (the 2D pass blends text into it): the
    // capture is what a person sees.
    std::vector<uint8_t> opaque(size_t(m_Width) * m_Height * 4);
    for (uint32_t y = 0; y < m_Height; y++) {
        uint8_t* row = opaque.data() + size_t(y) * m_Width * 4;
        std::memcpy(row, static_cast<const uint8_t*>(pixels) + size_t(y) * rowPitch, size_t(m_Width) * 4);
        for (uint32_t x = 0; x < m_Width; x++)
            row[size_t(x) * 4 + 3] = 255;
    }
    device->unmapStagingTexture(m_CaptureStaging);
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%05u.png", m_CapturedFrames++);
    const std::filesystem::path path = m_CaptureDirectory / name;
    if (!ImageFiles::WritePng(path, m_Width, m_Height, opaque.data(), size_t(m_Width) * 4))
        TV_CORE_ERROR_TAG("Renderer", "Could not write the captured frame '{}'", path.string());
}

rhi::ITexture* OffscreenSwapChain::GetCurrentImage() const
{
    return m_CurrentImage < m_Images.size() ? m_Images[m_CurrentImage].Get() : nullptr;
}

rhi::IFramebuffer* OffscreenSwapChain::GetCurrentFramebuffer() const
{
    return m_CurrentImage < m_Framebuffers.size() ? m_Framebuffers[m_CurrentImage].Get() : nullptr;
}

} // namespace Tovin
