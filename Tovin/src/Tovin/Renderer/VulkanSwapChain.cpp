/*
 * Owns the window surface's swap chain and drives each frame from image acquisition to
 * presentation. BeginFrame picks a frame slot, waits until the GPU has finished that slot's
 * previous frame and acquires an image; Present then signals a semaphore, queues the image for
 * display and sets the slot's event query for a later wait. An out-of-date swap chain is rebuilt
 * through Recreate, at once when acquiring and at the next BeginFrame when presenting. Acquire
 * semaphores and queries are indexed by frame slot, while images, framebuffers and present
 * semaphores are indexed by swap-chain image.
 */
#include "Tovin/Renderer/VulkanSwapChain.h"

#include <algorithm>
#include <set>

#include <vulkan/vulkan.hpp>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Platform/Vulkan/DeviceSelection.h"
#include "Tovin/Platform/Vulkan/VulkanDeviceManager.h"
#include "Tovin/RHI/Vulkan/VulkanContext.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"

namespace Tovin {

namespace {
    auto& Vk() { return VULKAN_HPP_DEFAULT_DISPATCHER; }

    // Shared by every swap chain in the process; while it is null, BeginFrame calls the real
    // vkAcquireNextImageKHR.
    VkResult (*s_AcquireResultOverride)() = nullptr;

    // The queue-submission lock for the scope: every use of the graphics and present queues holds it.
    struct QueueLock {
        QueueLock() { RenderCommandBuffer::LockQueueMutex(); }
        ~QueueLock() { RenderCommandBuffer::UnlockQueueMutex(); }
    };

    // Maps each format to its counterpart with the same channel layout, in both directions.
    // VK_FORMAT_UNDEFINED means there is no partner, and Create then lists the image format alone.
    VkFormat SrgbPartner(VkFormat format)
    {
        switch (format) {
            case VK_FORMAT_R8G8B8A8_UNORM: return VK_FORMAT_R8G8B8A8_SRGB;
            case VK_FORMAT_R8G8B8A8_SRGB: return VK_FORMAT_R8G8B8A8_UNORM;
            case VK_FORMAT_B8G8R8A8_UNORM: return VK_FORMAT_B8G8R8A8_SRGB;
            case VK_FORMAT_B8G8R8A8_SRGB: return VK_FORMAT_B8G8R8A8_UNORM;
            default: return VK_FORMAT_UNDEFINED;
        }
    }

    VkSemaphore CreateSemaphore(VkDevice device)
    {
        VkSemaphoreCreateInfo info { VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO };
        VkSemaphore semaphore = VK_NULL_HANDLE;
        const VkResult result = Vk().vkCreateSemaphore(device, &info, nullptr, &semaphore);
        TV_CORE_VERIFY(result == VK_SUCCESS, "vkCreateSemaphore failed: {}", VulkanSelection::ResultName(result));
        return semaphore;
    }
}

void VulkanSwapChain::SetAcquireResultOverride(VkResult (*result)()) { s_AcquireResultOverride = result; }

VulkanSwapChain::VulkanSwapChain(VulkanDeviceManager* deviceManager, VkSurfaceKHR surface)
    : m_DeviceManager(deviceManager), m_Surface(surface)
{
}

VulkanSwapChain::~VulkanSwapChain()
{
    m_FrameQueries.clear();
    m_Images.clear();
    m_Framebuffers.clear();
}

rhi::IDevice* VulkanSwapChain::Device() const { return m_DeviceManager ? m_DeviceManager->GetDevice() : nullptr; }
VkDevice VulkanSwapChain::NativeDevice() const { return m_DeviceManager ? m_DeviceManager->GetVkDevice() : VK_NULL_HANDLE; }

bool VulkanSwapChain::Create(uint32_t width, uint32_t height, VkSwapchainKHR oldSwapChain, bool vsync)
{
    m_VSync = vsync;
    m_Width = width;
    m_Height = height;
    // With an old swap chain, Recreate has already waited and torn down the rest. Without one,
    // whatever this object still holds is released here after a device wait, before new objects
    // overwrite the handles.
    if (!oldSwapChain)
        Destroy(false, false);
    rhi::DeviceHandle device = Device();
    if (!device || !m_Surface)
        return false;
    const DeviceSpecification& spec = m_DeviceManager->GetSpecification();
    m_ImageFormat = rhi::vulkan::ToVkFormat(spec.swapChainFormat);
    m_ColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;

    VkSurfaceCapabilitiesKHR capabilities {};
    VkResult result = Vk().vkGetPhysicalDeviceSurfaceCapabilitiesKHR(m_DeviceManager->GetVkPhysicalDevice(), m_Surface, &capabilities);
    TV_CORE_VERIFY(result == VK_SUCCESS, "vkGetPhysicalDeviceSurfaceCapabilitiesKHR failed: {}", VulkanSelection::ResultName(result));
    // The stored size is the clamped one, and the textures below are described with it. A
    // requested width of 5000 with a surface maximum of 3840 gives 3840.
    m_Width = std::min(std::max(width, capabilities.minImageExtent.width), capabilities.maxImageExtent.width);
    m_Height = std::min(std::max(height, capabilities.minImageExtent.height), capabilities.maxImageExtent.height);

    // The set merges equal families. If graphics and present are both family 0, one entry remains
    // and the images are exclusive; families 0 and 1 give two entries and concurrent sharing,
    // which Vulkan allows only with at least two distinct families.
    const std::set<uint32_t> families = { uint32_t(m_DeviceManager->GetGraphicsFamily()), uint32_t(m_DeviceManager->GetPresentFamily()) };
    const std::vector<uint32_t> familyList(families.begin(), families.end());
    uint32_t imageCount = std::max(spec.swapChainImageCount, 1u);
    imageCount = std::max(imageCount, capabilities.minImageCount);
    // A maximum of 0 means the surface sets no upper limit, so clamping to it would wrongly ask
    // for no images. A setting of 2 with a surface minimum of 3 and maximum of 0 gives 3.
    if (capabilities.maxImageCount != 0)
        imageCount = std::min(imageCount, capabilities.maxImageCount);

    const bool mutableFormat = m_DeviceManager->IsSwapChainMutableFormatSupported();
    VkSwapchainCreateInfoKHR info { VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR };
    info.flags = mutableFormat ? VK_SWAPCHAIN_CREATE_MUTABLE_FORMAT_BIT_KHR : 0;
    info.surface = m_Surface;
    info.minImageCount = imageCount;
    info.imageFormat = m_ImageFormat;
    info.imageColorSpace = m_ColorSpace;
    info.imageExtent = { m_Width, m_Height };
    info.imageArrayLayers = 1;
    info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT |
                     VK_IMAGE_USAGE_TRANSFER_DST_BIT;
    info.imageSharingMode = familyList.size() > 1 ? VK_SHARING_MODE_CONCURRENT : VK_SHARING_MODE_EXCLUSIVE;
    info.queueFamilyIndexCount = familyList.size() > 1 ? uint32_t(familyList.size()) : 0;
    info.pQueueFamilyIndices = familyList.size() > 1 ? familyList.data() : nullptr;
    info.preTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
    info.compositeAlpha = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
    // FIFO needs both the argument and the device specification to ask for vsync; either one being
    // off selects immediate mode.
    m_PresentMode = vsync && spec.vsync ? VK_PRESENT_MODE_FIFO_KHR : VK_PRESENT_MODE_IMMEDIATE_KHR;
    info.presentMode = m_PresentMode;
    info.clipped = VK_TRUE;
    info.oldSwapchain = oldSwapChain;

    m_ViewFormats.clear();
    // Declared outside the block below because info.pNext points to it until vkCreateSwapchainKHR
    // returns. The mutable-format flag requires this list, and it must contain the image format
    // itself.
    VkImageFormatListCreateInfo formatList { VK_STRUCTURE_TYPE_IMAGE_FORMAT_LIST_CREATE_INFO };
    if (mutableFormat) {
        m_ViewFormats.push_back(m_ImageFormat);
        if (VkFormat partner = SrgbPartner(m_ImageFormat); partner != VK_FORMAT_UNDEFINED)
            m_ViewFormats.push_back(partner);
        formatList.viewFormatCount = uint32_t(m_ViewFormats.size());
        formatList.pViewFormats = m_ViewFormats.data();
        info.pNext = &formatList;
    }

    result = Vk().vkCreateSwapchainKHR(NativeDevice(), &info, nullptr, &m_SwapChain);
    if (result != VK_SUCCESS) {
        // A null handle is what makes BeginFrame skip frames after a failed creation.
        m_SwapChain = VK_NULL_HANDLE;
        TV_CORE_ERROR("Failed to create a Vulkan swap chain, error code = {}", VulkanSelection::ResultName(result));
        return false;
    }

    uint32_t count = 0;
    Vk().vkGetSwapchainImagesKHR(NativeDevice(), m_SwapChain, &count, nullptr);
    if (count > MaxImages) {
        TV_CORE_ERROR("Failed to create a Vulkan swap chain, error code = {} images (at most {})", count, MaxImages);
        Vk().vkDestroySwapchainKHR(NativeDevice(), m_SwapChain, nullptr);
        m_SwapChain = VK_NULL_HANDLE;
        return false;
    }
    // The driver may create more images than the minimum requested, so everything from here on is
    // sized by the returned count.
    std::vector<VkImage> images(count);
    result = Vk().vkGetSwapchainImagesKHR(NativeDevice(), m_SwapChain, &count, images.data());
    TV_CORE_VERIFY(result == VK_SUCCESS, "vkGetSwapchainImagesKHR failed: {}", VulkanSelection::ResultName(result));
    m_Images.clear();
    for (VkImage image : images) {
        rhi::TextureDesc desc;
        desc.width = m_Width;
        desc.height = m_Height;
        desc.format = spec.swapChainFormat;
        desc.debugName = "Swap chain image";
        desc.isShaderResource = true;
        desc.isRenderTarget = true;
        desc.initialState = rhi::ResourceStates::Present;
        desc.keepInitialState = true;
        m_Images.push_back({ image, device->createHandleForNativeTexture(rhi::ObjectTypes::VK_Image, rhi::Object(image), desc) });
    }
    m_CurrentImageIndex = 0;
    m_NextFrameIndex = 0;
    m_CurrentFrameIndex = 0;
    m_FrameAcquired = false;

    // Slots never outnumber images, and there is at least one. With 3 images and a limit of 2
    // frames in flight, there are 2 acquire semaphores and queries but 3 present semaphores.
    const uint32_t frames = std::max(1u, std::min(count, spec.maxFramesInFlight));
    m_AcquireSemaphores.clear();
    for (uint32_t i = 0; i < frames; i++)
        m_AcquireSemaphores.push_back(CreateSemaphore(NativeDevice()));
    m_FrameQueries.assign(frames, nullptr);
    m_QueryPending.assign(frames, false);
    m_PresentSemaphores.clear();
    for (uint32_t i = 0; i < count; i++)
        m_PresentSemaphores.push_back(CreateSemaphore(NativeDevice()));
    CreateFramebuffers();
    return true;
}

void VulkanSwapChain::CreateFramebuffers()
{
    rhi::IDevice* device = Device();
    m_Framebuffers.resize(m_Images.size());
    for (size_t i = 0; i < m_Images.size(); i++)
        m_Framebuffers[i] = device ? device->createFramebuffer(rhi::FramebufferDesc().addColorAttachment(m_Images[i].Texture)) : nullptr;
}

void VulkanSwapChain::ReleaseFramebuffers() { m_Framebuffers.clear(); }

bool VulkanSwapChain::BeginFrame()
{
    // Present sets this flag when the swap chain is out of date; the exchange reads and clears it
    // in one step. Framebuffers go first because they refer to the images about to be replaced.
    if (m_ResizePending.exchange(false) && m_Width != 0 && m_Height != 0) {
        ReleaseFramebuffers();
        Recreate();
    }
    m_FrameAcquired = false;
    m_ImageAcquiredSemaphore = VK_NULL_HANDLE;
    // After a refused Create there is nothing to acquire: the frame is skipped.
    if (!m_SwapChain || m_AcquireSemaphores.empty())
        return false;
    m_CurrentFrameIndex = m_NextFrameIndex;
    rhi::IDevice* device = Device();
    // Bounds the frames in flight and frees the slot's acquire semaphore for reuse. With 2 slots,
    // the third frame waits for the first. A slot whose last frame was never presented has no
    // pending query and does not wait.
    if (m_QueryPending[m_CurrentFrameIndex]) {
        device->waitEventQuery(m_FrameQueries[m_CurrentFrameIndex]);
        m_QueryPending[m_CurrentFrameIndex] = false;
    }
    VkResult result = VK_ERROR_OUT_OF_DATE_KHR;
    for (int attempt = 0; attempt < 3; attempt++) {
        // Read anew on each attempt, because Recreate destroys the semaphores and resets the slot
        // index to 0.
        VkSemaphore semaphore = m_AcquireSemaphores[m_CurrentFrameIndex];
        if (s_AcquireResultOverride) {
            result = s_AcquireResultOverride();
            semaphore = VK_NULL_HANDLE;
            m_CurrentImageIndex = 0;
        } else {
            result = Vk().vkAcquireNextImageKHR(NativeDevice(), m_SwapChain, UINT64_MAX, semaphore, VK_NULL_HANDLE, &m_CurrentImageIndex);
        }
        m_ImageAcquiredSemaphore = semaphore;
        if (result != VK_ERROR_OUT_OF_DATE_KHR)
            break;
        ReleaseFramebuffers();
        Recreate();
        if (!m_SwapChain)
            break;
    }
    // Recreate may have failed and left no semaphores, so the divisor is kept at 1 or more. With 2
    // slots the index runs 0, 1, 0.
    m_NextFrameIndex = (m_NextFrameIndex + 1) % uint32_t(std::max<size_t>(1, m_AcquireSemaphores.size()));
    // A suboptimal result still hands over an image and signals the semaphore, so the frame goes
    // ahead.
    m_FrameAcquired = result == VK_SUCCESS || result == VK_SUBOPTIMAL_KHR;
    // No image: the frame must neither wait on the semaphore nor present.
    if (!m_FrameAcquired)
        m_ImageAcquiredSemaphore = VK_NULL_HANDLE;
    return m_FrameAcquired;
}

void VulkanSwapChain::Present()
{
    // Clearing the flag below makes a second Present in the same frame do nothing, and makes the
    // current image and framebuffer getters return null until the next acquisition.
    if (!m_FrameAcquired || !m_SwapChain || m_CurrentImageIndex >= m_PresentSemaphores.size())
        return;
    m_FrameAcquired = false;
    rhi::IDevice* device = Device();
    // Chosen by image, not by frame slot: the presentation engine may still be waiting on a
    // semaphore after the slot's query has passed, but acquiring the same image again shows that
    // its earlier present is done with it.
    VkSemaphore semaphore = m_PresentSemaphores[m_CurrentImageIndex];
    VkResult result = VK_SUCCESS;
    {
        QueueLock lock;
        // The signal is queued before the empty submission, and the present waits on the same
        // semaphore, so the image is not shown before the frame's graphics work has finished. One
        // lock covers all three steps, so no other holder can submit between them.
        device->queueSignalSemaphore(rhi::CommandQueue::Graphics, rhi::Object(uint64_t(semaphore)), 0);
        device->executeCommandLists(nullptr, 0);
        VkPresentInfoKHR info { VK_STRUCTURE_TYPE_PRESENT_INFO_KHR };
        info.waitSemaphoreCount = 1;
        info.pWaitSemaphores = &semaphore;
        info.swapchainCount = 1;
        info.pSwapchains = &m_SwapChain;
        info.pImageIndices = &m_CurrentImageIndex;
        result = Vk().vkQueuePresentKHR(m_DeviceManager->GetPresentQueue(), &info);
    }
    // Rebuilding is left to the next BeginFrame. A suboptimal present is accepted as it is, and
    // any other failure trips the verify.
    if (result == VK_ERROR_OUT_OF_DATE_KHR)
        m_ResizePending = true;
    else
        TV_CORE_VERIFY(result == VK_SUCCESS || result == VK_SUBOPTIMAL_KHR, "vkQueuePresentKHR failed: {}",
                       VulkanSelection::ResultName(result));
    if (m_CurrentFrameIndex < m_FrameQueries.size()) {
        rhi::EventQueryHandle& query = m_FrameQueries[m_CurrentFrameIndex];
        // Queries are created on a slot's first present and reused after that, hence the reset
        // before each set.
        if (!query)
            query = device->createEventQuery();
        device->resetEventQuery(query);
        device->setEventQuery(query, rhi::CommandQueue::Graphics);
        m_QueryPending[m_CurrentFrameIndex] = true;
    }
}

void VulkanSwapChain::OnResize(uint32_t width, uint32_t height)
{
    if (width == m_Width && height == m_Height)
        return;
    m_Width = width;
    m_Height = height;
    ReleaseFramebuffers();
    Recreate();
}

void VulkanSwapChain::Recreate()
{
    rhi::IDevice* device = Device();
    // The queries cover graphics work only, so the present queue is drained separately below.
    // Together these waits are why Destroy is told to skip its own.
    for (size_t i = 0; i < m_FrameQueries.size(); i++)
        if (m_QueryPending[i]) {
            device->waitEventQuery(m_FrameQueries[i]);
            m_QueryPending[i] = false;
        }
    if (VkQueue queue = m_DeviceManager->GetPresentQueue()) {
        QueueLock lock;
        Vk().vkQueueWaitIdle(queue);
    }
    VkSwapchainKHR old = m_SwapChain;
    // Detaching the handle keeps Destroy from destroying the old swap chain, which must stay valid
    // while Create passes it as oldSwapchain. It is destroyed after that, whether or not creation
    // succeeded.
    m_SwapChain = VK_NULL_HANDLE;
    Destroy(false, true);
    Create(m_Width, m_Height, old, m_VSync);
    m_RecreateCount++;
    if (old)
        Vk().vkDestroySwapchainKHR(NativeDevice(), old, nullptr);
}

void VulkanSwapChain::Destroy(bool destroySurface, bool skipWaitIdle)
{
    VkDevice device = NativeDevice();
    if (!skipWaitIdle && device) {
        // vkDeviceWaitIdle counts as a use of every queue of the device, so no other thread may
        // submit during it.
        QueueLock lock;
        Vk().vkDeviceWaitIdle(device);
    }
    if (m_SwapChain) {
        Vk().vkDestroySwapchainKHR(device, m_SwapChain, nullptr);
        m_SwapChain = VK_NULL_HANDLE;
    }
    // The surface may go only after the swap chain made from it. Recreate passes false, since the
    // new swap chain uses the same surface.
    if (destroySurface && m_Surface) {
        Vk().vkDestroySurfaceKHR(m_DeviceManager->GetVkInstance(), m_Surface, nullptr);
        m_Surface = VK_NULL_HANDLE;
    }
    m_Images.clear();
    for (VkSemaphore semaphore : m_PresentSemaphores)
        Vk().vkDestroySemaphore(device, semaphore, nullptr);
    for (VkSemaphore semaphore : m_AcquireSemaphores)
        Vk().vkDestroySemaphore(device, semaphore, nullptr);
    m_PresentSemaphores.clear();
    m_AcquireSemaphores.clear();
    m_FrameQueries.clear();
    m_QueryPending.clear();
    m_ImageAcquiredSemaphore = VK_NULL_HANDLE;
    m_FrameAcquired = false;
}

rhi::ITexture* VulkanSwapChain::GetCurrentImage() const
{
    // Non-null only between a successful BeginFrame and the following Present, unless the swap
    // chain is rebuilt or destroyed in between, which also clears the flag.
    return m_FrameAcquired && m_CurrentImageIndex < m_Images.size() ? m_Images[m_CurrentImageIndex].Texture.Get() : nullptr;
}

rhi::IFramebuffer* VulkanSwapChain::GetCurrentFramebuffer() const
{
    return m_FrameAcquired && m_CurrentImageIndex < m_Framebuffers.size() ? m_Framebuffers[m_CurrentImageIndex].Get() : nullptr;
}

} // namespace Tovin
