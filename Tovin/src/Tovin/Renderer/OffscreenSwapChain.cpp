#include "Tovin/Renderer/OffscreenSwapChain.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Tovin/Core/Log.h"
#include "Tovin/Platform/Vulkan/DeviceManager.h"
#include "Tovin/Renderer/FrameCaptureWriter.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"

namespace Tovin {

namespace {
constexpr uint32_t kMaxImages = 3;
}

OffscreenSwapChain::OffscreenSwapChain(DeviceManager* deviceManager) : m_DeviceManager(deviceManager)
{
    if (const char* directory = std::getenv("TV_CAPTURE_DIR"); directory && *directory) {
        m_CaptureDirectory = directory;
        m_CaptureWriter = std::make_unique<FrameCaptureWriter>();
    }
}

// The writer's destructor waits for the frames Destroy handed it.
OffscreenSwapChain::~OffscreenSwapChain()
{
    Destroy();
    m_CaptureWriter.reset();
}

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
    m_CaptureStaging.resize(m_CaptureDirectory.empty() ? 0 : slots);
    m_CaptureNumber.assign(m_CaptureStaging.size(), -1);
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
    if (rhi::IDevice* device = Device(); device && !m_Images.empty()) {
        device->waitForIdle();
        ReadPendingCaptures();
    }
    m_CaptureStaging.clear();
    m_CaptureNumber.clear();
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
    if (m_CurrentFrame < m_CaptureNumber.size() && m_CaptureNumber[m_CurrentFrame] >= 0)
        ReadCapture(m_CurrentFrame);
    m_CurrentImage = m_NextImage;
    m_NextImage = (m_NextImage + 1) % uint32_t(m_Images.size());
    return true;
}

void OffscreenSwapChain::Present()
{
    rhi::IDevice* device = Device();
    if (!device || m_Images.empty() || m_CurrentImage >= m_Images.size())
        return;
    // The copy goes before the slot's query, which BeginFrame waits for before it reads the copy back.
    if (!m_CaptureDirectory.empty())
        Capture(m_Images[m_CurrentImage]);
    rhi::EventQueryHandle& query = m_FrameQueries[m_CurrentFrame];
    if (!query)
        query = device->createEventQuery();
    else
        device->resetEventQuery(query);
    device->setEventQuery(query, rhi::CommandQueue::Graphics);
    m_QueryPending[m_CurrentFrame] = true;
    m_NextFrame = (m_CurrentFrame + 1) % uint32_t(m_FrameQueries.size());
}

void OffscreenSwapChain::Capture(rhi::ITexture* image)
{
    rhi::IDevice* device = Device();
    rhi::StagingTextureHandle& staging = m_CaptureStaging[m_CurrentFrame];
    if (!staging) {
        rhi::TextureDesc desc = image->getDesc();
        desc.debugName = "Offscreen capture " + std::to_string(m_CurrentFrame);
        staging = device->createStagingTexture(desc, rhi::CpuAccessMode::Read);
        if (!staging)
            return;
    }
    rhi::CommandListHandle list = device->createCommandList();
    list->open();
    list->copyTexture(staging, rhi::TextureSlice {}, image, rhi::TextureSlice {});
    list->close();
    rhi::ICommandList* lists[] = { list };
    RenderCommandBuffer::LockQueueMutex();
    device->executeCommandLists(lists, 1);
    RenderCommandBuffer::UnlockQueueMutex();
    m_CaptureNumber[m_CurrentFrame] = m_CapturedFrames++;
}

// The slot's frame is done on the device: its copy goes to the writer as tight rows.
void OffscreenSwapChain::ReadCapture(uint32_t slot)
{
    rhi::IDevice* device = Device();
    const int64_t number = m_CaptureNumber[slot];
    m_CaptureNumber[slot] = -1;
    size_t rowPitch = 0;
    const void* pixels = device->mapStagingTexture(m_CaptureStaging[slot], rhi::TextureSlice {}, rhi::CpuAccessMode::Read, &rowPitch);
    if (!pixels)
        return;
    const size_t tight = size_t(m_Width) * 4;
    std::vector<uint8_t> rgba = m_CaptureWriter->TakeBlock(tight * m_Height);
    if (rowPitch == tight)
        std::memcpy(rgba.data(), pixels, tight * m_Height);
    else
        for (uint32_t y = 0; y < m_Height; y++)
            std::memcpy(rgba.data() + y * tight, static_cast<const uint8_t*>(pixels) + y * rowPitch, tight);
    device->unmapStagingTexture(m_CaptureStaging[slot]);
    char name[32];
    std::snprintf(name, sizeof(name), "frame-%05u.png", uint32_t(number));
    m_CaptureWriter->Write(m_CaptureDirectory / name, m_Width, m_Height, std::move(rgba));
}

// The device is idle: the copies not read yet go to the writer, oldest first.
void OffscreenSwapChain::ReadPendingCaptures()
{
    for (;;) {
        uint32_t oldest = uint32_t(m_CaptureNumber.size());
        for (uint32_t slot = 0; slot < m_CaptureNumber.size(); slot++)
            if (m_CaptureNumber[slot] >= 0 && (oldest == m_CaptureNumber.size() || m_CaptureNumber[slot] < m_CaptureNumber[oldest]))
                oldest = slot;
        if (oldest == m_CaptureNumber.size())
            return;
        ReadCapture(oldest);
    }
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
