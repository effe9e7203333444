#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <vulkan/vulkan_core.h>

#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/SwapChain.h"

namespace Tovin {

class VulkanDeviceManager;

// The swap chain of one window surface: its images as RHI textures with a framebuffer each, the semaphores
// that order acquire, rendering and present, and an event query per frame slot that bounds how far the CPU
// runs ahead. The window creates and destroys it on the main thread; BeginFrame, Present, OnResize and
// Recreate run on the render thread. A frame whose image could not be acquired is skipped: no current image
// or framebuffer, no wait semaphore, and Present does nothing.
class VulkanSwapChain : public SwapChain {
public:
    static constexpr uint32_t MaxImages = 8;

    VulkanSwapChain(VulkanDeviceManager* deviceManager, VkSurfaceKHR surface);
    ~VulkanSwapChain() override;

    // false when Vulkan refuses the swap chain (logged) or it has more than MaxImages images.
    bool Create(uint32_t width, uint32_t height, VkSwapchainKHR oldSwapChain, bool vsync);
    bool BeginFrame() override;
    void Present() override;
    void OnResize(uint32_t width, uint32_t height) override;
    void RequestRecreate() override { m_ResizePending = true; }
    void Recreate();
    void Destroy(bool destroySurface, bool skipWaitIdle);
    void CreateFramebuffers();
    void ReleaseFramebuffers();

    uint32_t GetWidth() const override { return m_Width; }
    uint32_t GetHeight() const override { return m_Height; }
    uint32_t GetImageCount() const override { return uint32_t(m_Images.size()); }
    uint32_t GetCurrentBufferIndex() const override { return m_CurrentImageIndex; }
    uint32_t GetCurrentFrameIndex() const override { return m_CurrentFrameIndex; }
    rhi::ITexture* GetCurrentImage() const override;
    rhi::IFramebuffer* GetCurrentFramebuffer() const override;
    rhi::Object GetImageAcquiredSemaphore() const override { return rhi::Object(uint64_t(m_ImageAcquiredSemaphore)); }

    VkSwapchainKHR GetHandle() const { return m_SwapChain; }
    VkFormat GetImageFormat() const { return m_ImageFormat; }
    VkPresentModeKHR GetPresentMode() const { return m_PresentMode; }
    // The view formats listed for mutable-format images; empty without the extension.
    const std::vector<VkFormat>& GetViewFormats() const { return m_ViewFormats; }
    uint32_t GetFramesInFlight() const { return uint32_t(m_AcquireSemaphores.size()); }
    uint32_t GetRecreateCount() const { return m_RecreateCount; }

    // Test seam: while set, every acquire returns the function's result instead of asking the driver
    // (VK_SUCCESS hands out image 0 without signalling).
    static void SetAcquireResultOverride(VkResult (*result)());

private:
    struct Image {
        VkImage Handle = VK_NULL_HANDLE;
        rhi::TextureHandle Texture;
    };

    rhi::IDevice* Device() const;
    VkDevice NativeDevice() const;

    VulkanDeviceManager* m_DeviceManager = nullptr;
    VkSurfaceKHR m_Surface = VK_NULL_HANDLE;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    std::vector<VkSemaphore> m_AcquireSemaphores; // one per frame slot
    std::vector<VkSemaphore> m_PresentSemaphores; // one per image
    VkSemaphore m_ImageAcquiredSemaphore = VK_NULL_HANDLE;
    std::vector<rhi::FramebufferHandle> m_Framebuffers;
    VkFormat m_ImageFormat = VK_FORMAT_UNDEFINED;
    VkColorSpaceKHR m_ColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    VkPresentModeKHR m_PresentMode = VK_PRESENT_MODE_FIFO_KHR;
    std::vector<VkFormat> m_ViewFormats;
    VkSwapchainKHR m_SwapChain = VK_NULL_HANDLE;
    uint32_t m_NextFrameIndex = 0;
    uint32_t m_CurrentFrameIndex = 0;
    std::vector<Image> m_Images;
    uint32_t m_CurrentImageIndex = 0xFFFFFFFFu;
    bool m_FrameAcquired = false; // the last BeginFrame acquired the current image
    std::vector<rhi::EventQueryHandle> m_FrameQueries;
    std::vector<bool> m_QueryPending;
    bool m_VSync = true;
    std::atomic<bool> m_ResizePending = false;
    uint32_t m_RecreateCount = 0;
};

} // namespace Tovin
