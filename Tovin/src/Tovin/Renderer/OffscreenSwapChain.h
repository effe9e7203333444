#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/SwapChain.h"

namespace Tovin {

class DeviceManager;
class FrameCaptureWriter;

// The presenter of a window without a display: `swapChainImageCount` RGBA8 images of the device
// manager's specification (at most 3), each with a framebuffer, and min(images, maxFramesInFlight) frame
// slots, each with an event query that BeginFrame waits for. Nothing is acquired, so there is no acquire
// semaphore. With TV_CAPTURE_DIR set, every presented image is written to "frame-%05d.png" there: Present
// records a copy into a free staging image of the swap chain's, BeginFrame lends that image's bytes to a writer
// thread once the slot's frame is done (the writer encodes them where they lie and gives the image back), and
// Destroy lends what is still pending and waits for the writer, so every presented frame is written, in order,
// and no frame's bytes are copied on the presenting thread.
class OffscreenSwapChain : public SwapChain {
public:
    // The manager belongs to the owner and outlives the swap chain.
    explicit OffscreenSwapChain(DeviceManager* deviceManager);
    ~OffscreenSwapChain() override;

    // Main thread. Makes the images cleared to opaque black; false when the device refuses them.
    bool Create(uint32_t width, uint32_t height);
    // Main thread. Waits for the device, then releases the images and queries.
    void Destroy();

    bool BeginFrame() override;
    void Present() override;
    void OnResize(uint32_t width, uint32_t height) override;
    void RequestRecreate() override { m_RecreatePending = true; }

    uint32_t GetWidth() const override { return m_Width; }
    uint32_t GetHeight() const override { return m_Height; }
    uint32_t GetImageCount() const override { return uint32_t(m_Images.size()); }
    uint32_t GetCurrentBufferIndex() const override { return m_CurrentImage; }
    uint32_t GetCurrentFrameIndex() const override { return m_CurrentFrame; }
    uint32_t GetFramesInFlight() const { return uint32_t(m_FrameQueries.size()); }
    rhi::ITexture* GetCurrentImage() const override;
    rhi::IFramebuffer* GetCurrentFramebuffer() const override;

private:
    rhi::IDevice* Device() const;
    void Capture(rhi::ITexture* image);
    void ReadCapture(uint32_t slot);
    void ReadPendingCaptures();
    // A staging image no frame holds: a given-back one, else a new one while there are fewer than the limit,
    // else the next one the writer gives back. -1 when the device makes none.
    int32_t TakeCaptureImage();
    int32_t MakeCaptureImage(const rhi::TextureDesc& imageDesc);
    void ReclaimCaptureImages();

    DeviceManager* m_DeviceManager;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    std::vector<rhi::TextureHandle> m_Images;
    std::vector<rhi::FramebufferHandle> m_Framebuffers;
    std::vector<rhi::EventQueryHandle> m_FrameQueries;
    std::vector<bool> m_QueryPending;
    uint32_t m_CurrentFrame = 0;
    uint32_t m_NextFrame = 0;
    uint32_t m_CurrentImage = 0xFFFFFFFFu;
    uint32_t m_NextImage = 0;
    std::atomic<bool> m_RecreatePending = false;

    std::filesystem::path m_CaptureDirectory; // empty: no capture
    uint32_t m_CapturedFrames = 0;
    // Copied frames not yet read, per frame slot: the frame's number (-1: none) and its staging image.
    struct SlotCapture {
        int64_t Number = -1;
        int32_t Image = -1;
    };
    std::vector<SlotCapture> m_SlotCaptures;
    std::vector<rhi::StagingTextureHandle> m_CaptureImages; // every staging image made, at most m_CaptureImageLimit
    uint32_t m_CaptureImageLimit = 0;
    std::vector<int32_t> m_FreeCaptureImages;               // held by no slot and not lent to the writer
    uint32_t m_LentCaptureImages = 0;                       // lent and not reclaimed yet
    std::mutex m_ReturnMutex;
    std::condition_variable m_Returned;
    std::vector<int32_t> m_ReturnedCaptureImages; // given back by the writer, not yet unmapped; under m_ReturnMutex
    std::unique_ptr<FrameCaptureWriter> m_CaptureWriter;
};

} // namespace Tovin
