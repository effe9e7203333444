/*
 * Runs a ring of offscreen color images in place of a window's swap chain and can save each
 * presented image as a PNG. BeginFrame picks a frame slot and an image and waits for that slot's
 * event query; Present submits the optional capture copy, sets the query and moves to the next
 * slot. Captured pixels travel from image to staging image to the writer thread, whose callback
 * hands back only an index under m_ReturnMutex; unmapping and the rest of the bookkeeping stay on
 * the presenting side. Create and Destroy rebuild the whole ring, so slot and image indices do not
 * outlast them.
 */
#include "Tovin/Renderer/OffscreenSwapChain.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
    // A variable that is set but empty counts as no capture. The writer exists exactly when the
    // directory is not empty, so a check of the path also covers the writer.
    if (const char* directory = std::getenv("TV_CAPTURE_DIR"); directory && *directory) {
        m_CaptureDirectory = directory;
        m_CaptureWriter = std::make_unique<FrameCaptureWriter>();
    }
}

// The writer's destructor waits for the frames Destroy handed it.
OffscreenSwapChain::~OffscreenSwapChain()
{
    // Destroy lends the pending frames to the writer, so the writer has to be alive here. It is
    // then ended before the members go, because its callback uses the mutex, the condition
    // variable and the list of this object.
    Destroy();
    m_CaptureWriter.reset();
}

rhi::IDevice* OffscreenSwapChain::Device() const { return m_DeviceManager ? m_DeviceManager->GetDevice() : nullptr; }

// Builds images, staging images and queries from nothing, for a first start as well as for a
// resize. After a failure m_Images is empty, which makes BeginFrame return false and Present do
// nothing.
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
    // A slot never outnumbers the images: 3 images with 2 frames in flight give 2 slots, 2 images
    // with 3 frames in flight also give 2. A setting of 0 frames counts as 1.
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
        // The list is closed but not submitted, and Destroy drops the images made so far, so no
        // half-built ring remains.
        if (!image) {
            list->close();
            Destroy();
            return false;
        }
        list->clearTextureFloat(image, rhi::AllSubresourceSet, rhi::Color { 0.0f, 0.0f, 0.0f, 1.0f });
        m_Framebuffers.push_back(device->createFramebuffer(rhi::FramebufferDesc().addColorAttachment(image)));
        m_Images.push_back(image);
    }
    // A staging image per slot and one for the frame the writer still reads, each written once here, so that the
    // first captured frames neither make one nor find its memory untouched.
    m_SlotCaptures.assign(m_CaptureDirectory.empty() ? 0 : slots, SlotCapture {});
    // With 2 slots, 3 staging images are made up front and up to 6 may exist. The margin lets the
    // writer fall behind by some frames before TakeCaptureImage has to wait for it.
    m_CaptureImageLimit = m_CaptureDirectory.empty() ? 0 : 2 * slots + 2;
    for (uint32_t i = 0; i < (m_CaptureDirectory.empty() ? 0 : slots + 1); i++) {
        const int32_t index = MakeCaptureImage(m_Images[0]->getDesc());
        // Too few staging images do not fail Create; TakeCaptureImage tries again when a frame
        // needs one.
        if (index < 0)
            break;
        list->copyTexture(m_CaptureImages[size_t(index)], rhi::TextureSlice {}, m_Images[i % imageCount], rhi::TextureSlice {});
        m_FreeCaptureImages.push_back(index);
    }
    list->close();
    rhi::ICommandList* lists[] = { list };
    // A Vulkan queue must not be used by two threads at once, so each submission here is made
    // under the renderer's queue mutex.
    RenderCommandBuffer::LockQueueMutex();
    device->executeCommandLists(lists, 1);
    RenderCommandBuffer::UnlockQueueMutex();
    device->waitForIdle();

    // The query handles start out null; Present makes each one when its slot is first used.
    m_FrameQueries.resize(slots);
    m_QueryPending.assign(slots, false);
    m_CurrentFrame = m_NextFrame = 0;
    m_CurrentImage = 0;
    m_NextImage = 0;
    if (!m_CaptureDirectory.empty()) {
        std::error_code error;
        // The error_code overload reports a failure without throwing.
        std::filesystem::create_directories(m_CaptureDirectory, error);
    }
    return true;
}

// The order matters: the device finishes its copies, the pending ones are mapped and lent, Flush
// waits for the writer, and the reclaim unmaps what came back. Only then may the staging images be
// released. Calling it twice is harmless, as the second call finds empty lists.
void OffscreenSwapChain::Destroy()
{
    if (rhi::IDevice* device = Device(); device && !m_Images.empty()) {
        device->waitForIdle();
        ReadPendingCaptures();
    }
    // The writer reads the staging images' memory until it gives them back.
    if (m_CaptureWriter)
        m_CaptureWriter->Flush();
    ReclaimCaptureImages();
    m_SlotCaptures.clear();
    m_FreeCaptureImages.clear();
    m_CaptureImages.clear();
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
    // The exchange takes the request and clears it in one step, so one request causes one rebuild
    // and a request arriving during the rebuild is kept for the next frame.
    if (m_RecreatePending.exchange(false))
        Create(m_Width, m_Height);
    rhi::IDevice* device = Device();
    if (!device || m_Images.empty())
        return false;
    m_CurrentFrame = m_NextFrame;
    // A slot has no pending query before its first Present, and waiting on its null handle would
    // be an error.
    if (m_QueryPending[m_CurrentFrame]) {
        device->waitEventQuery(m_FrameQueries[m_CurrentFrame]);
        m_QueryPending[m_CurrentFrame] = false;
    }
    // The slot's copy is finished once its query has been waited for. It must be read now, since
    // the Capture of this frame overwrites the slot's entry.
    if (m_CurrentFrame < m_SlotCaptures.size() && m_SlotCaptures[m_CurrentFrame].Number >= 0)
        ReadCapture(m_CurrentFrame);
    m_CurrentImage = m_NextImage;
    // Images and slots advance separately: 3 images and 2 slots give the image/slot pairs 0/0,
    // 1/1, 2/0, 0/1. The slot moves on only in Present, so a frame begun but not presented uses
    // its slot again.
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

// Returns the index of a new staging image, which is not on the free list: the caller either uses
// it or puts it there. Indices stay valid until Destroy, because the vector only grows in between.
int32_t OffscreenSwapChain::MakeCaptureImage(const rhi::TextureDesc& imageDesc)
{
    if (m_CaptureImages.size() >= m_CaptureImageLimit)
        return -1;
    rhi::TextureDesc desc = imageDesc;
    desc.debugName = "Offscreen capture " + std::to_string(m_CaptureImages.size());
    rhi::StagingTextureHandle staging = Device()->createStagingTexture(desc, rhi::CpuAccessMode::Read);
    if (!staging)
        return -1;
    m_CaptureImages.push_back(staging);
    return int32_t(m_CaptureImages.size() - 1);
}

// Unmaps what the writer gave back and makes it free again. The device call is made here and not
// in the writer's callback, which keeps the mapping calls off the writer thread.
void OffscreenSwapChain::ReclaimCaptureImages()
{
    std::lock_guard lock(m_ReturnMutex);
    for (int32_t index : m_ReturnedCaptureImages) {
        Device()->unmapStagingTexture(m_CaptureImages[size_t(index)]);
        m_FreeCaptureImages.push_back(index);
        m_LentCaptureImages--;
    }
    m_ReturnedCaptureImages.clear();
}

int32_t OffscreenSwapChain::TakeCaptureImage()
{
    ReclaimCaptureImages();
    if (m_FreeCaptureImages.empty()) {
        if (const int32_t made = MakeCaptureImage(m_Images[0]->getDesc()); made >= 0)
            return made;
        // Every image is held by a slot or lent to the writer, which gives one back once it has written it; with
        // none lent (the device made no more), the frame goes uncaptured.
        if (m_LentCaptureImages == 0)
            return -1;
        {
            // The predicate covers an image returned before the wait begins as well as a spurious
            // wakeup. The inner scope releases the mutex first, since ReclaimCaptureImages locks
            // it again and would otherwise deadlock.
            std::unique_lock lock(m_ReturnMutex);
            m_Returned.wait(lock, [this] { return !m_ReturnedCaptureImages.empty(); });
        }
        ReclaimCaptureImages();
    }
    const int32_t index = m_FreeCaptureImages.back();
    m_FreeCaptureImages.pop_back();
    return index;
}

void OffscreenSwapChain::Capture(rhi::ITexture* image)
{
    rhi::IDevice* device = Device();
    const int32_t index = TakeCaptureImage();
    if (index < 0)
        return;
    rhi::CommandListHandle list = device->createCommandList();
    list->open();
    list->copyTexture(m_CaptureImages[size_t(index)], rhi::TextureSlice {}, image, rhi::TextureSlice {});
    list->close();
    rhi::ICommandList* lists[] = { list };
    RenderCommandBuffer::LockQueueMutex();
    device->executeCommandLists(lists, 1);
    RenderCommandBuffer::UnlockQueueMutex();
    // The frame counter is not reset by Create, so numbering continues after a resize and earlier
    // files of this run are not overwritten.
    m_SlotCaptures[m_CurrentFrame] = {int64_t(m_CapturedFrames++), index};
}

// The slot's frame is done on the device: its staging image is lent to the writer, which gives it back once the
// PNG is written.
void OffscreenSwapChain::ReadCapture(uint32_t slot)
{
    rhi::IDevice* device = Device();
    const SlotCapture capture = m_SlotCaptures[slot];
    m_SlotCaptures[slot] = {};
    size_t rowPitch = 0;
    const void* pixels = device->mapStagingTexture(m_CaptureImages[size_t(capture.Image)], rhi::TextureSlice {},
                                                   rhi::CpuAccessMode::Read, &rowPitch);
    // Nothing was mapped, so the image skips the lending and is free at once.
    if (!pixels) {
        m_FreeCaptureImages.push_back(capture.Image);
        return;
    }
    char name[32];
    // Frame 7 becomes "frame-00007.png"; numbers above 99999 simply take more digits, and the
    // longest 32-bit number still fits the buffer.
    std::snprintf(name, sizeof(name), "frame-%05u.png", uint32_t(capture.Number));
    m_LentCaptureImages++;
    // The pixels stay valid while the writer works because the image remains mapped until it is
    // reclaimed. Rows lie rowPitch bytes apart, which may be more than the width needs.
    m_CaptureWriter->Write(m_CaptureDirectory / name, m_Width, m_Height, pixels, rowPitch, [this, index = capture.Image] {
        {
            std::lock_guard lock(m_ReturnMutex);
            m_ReturnedCaptureImages.push_back(index);
        }
        m_Returned.notify_all();
    });
}

// The device is idle: the copies not read yet go to the writer, oldest first.
void OffscreenSwapChain::ReadPendingCaptures()
{
    for (;;) {
        // The slot count stands for "none found". With frames 8 and 7 in slots 0 and 1, slot 1 is
        // read first, then slot 0; ReadCapture empties the slot it reads, so the loop ends.
        uint32_t oldest = uint32_t(m_SlotCaptures.size());
        for (uint32_t slot = 0; slot < m_SlotCaptures.size(); slot++)
            if (m_SlotCaptures[slot].Number >= 0 &&
                (oldest == m_SlotCaptures.size() || m_SlotCaptures[slot].Number < m_SlotCaptures[oldest].Number))
                oldest = slot;
        if (oldest == m_SlotCaptures.size())
            return;
        ReadCapture(oldest);
    }
}

rhi::ITexture* OffscreenSwapChain::GetCurrentImage() const
{
    // The index is out of range before the first Create and after Destroy, which yields null here.
    return m_CurrentImage < m_Images.size() ? m_Images[m_CurrentImage].Get() : nullptr;
}

rhi::IFramebuffer* OffscreenSwapChain::GetCurrentFramebuffer() const
{
    return m_CurrentImage < m_Framebuffers.size() ? m_Framebuffers[m_CurrentImage].Get() : nullptr;
}

} // namespace Tovin
