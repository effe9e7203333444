#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vulkan/vulkan_core.h>

#include "Tovin/RHI/Device.h"

namespace Tovin {

// What device to create. The window fills one; the manager keeps its own copy, which becomes the live
// configuration: device creation and the surface checks adjust fields in place and the swap chain reads them.
struct DeviceSpecification {
    bool debugRuntime = false; // validation layer (synchronization checks on) and debug-report callback, when available
    bool headless = false;     // no window: no swap-chain extension, no present queue, no surface checks

    std::vector<std::string> requiredInstanceExtensions;
    std::vector<std::string> requiredLayers;
    std::vector<std::string> optionalInstanceExtensions;
    std::vector<std::string> optionalLayers;

    int32_t windowPositionX = -1; // -1 leaves the placement to the system
    int32_t windowPositionY = -1;
    uint32_t backBufferWidth = 1280;
    uint32_t backBufferHeight = 720;
    uint32_t refreshRate = 0;
    uint32_t swapChainImageCount = 3;
    rhi::Format swapChainFormat = rhi::Format::RGBA8_UNORM;
    uint32_t sampleCount = 1;
    uint32_t maxFramesInFlight = 2;
    bool nvrhiValidation = false; // wrap the device in the RHI's argument-checking layer
    bool vsync = false;
    bool rayTracingExtensions = false;
    bool computeQueue = false;
    bool copyQueue = false;
    int32_t physicalDeviceIndex = -1; // negative: automatic choice

    std::vector<std::string> requiredDeviceExtensions;
    std::vector<std::string> optionalDeviceExtensions;
    // Debug-report locations that are not logged (compared on their low 32 bits).
    std::vector<uint64_t> ignoredDebugReportLocations;
    // Whether a queue family of the physical device presents to the window system's surfaces; empty: every
    // graphics family is taken to present. Not asked for headless devices.
    std::function<bool(VkInstance, VkPhysicalDevice, uint32_t)> presentSupport;
    // Called just before vkCreateDevice; may edit the create info.
    std::function<void(VkDeviceCreateInfo&)> deviceCreateInfoHook;
    // Appended at the end of the feature query chain; must be writable by Vulkan.
    void* featuresChain = nullptr;
};

struct PhysicalDeviceInfo {
    std::string name;
    uint32_t vendorID = 0;
    uint32_t deviceID = 0;
    uint64_t dedicatedVideoMemory = 0; // bytes of device-local heaps
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
};

// The connection to the graphics API. The window creates it on the main thread, owns it and shuts it
// down; renderer code reaches the device through the window's manager. After creation the handles do not
// change: GetDevice, GetRendererString and the name queries may be called from any thread without a lock.
class DeviceManager {
public:
    // Code 2 (Vulkan) only; any other code logs an error and gives null.
    static std::unique_ptr<DeviceManager> Create(int graphicsApi, void* windowHandle);

    // Copies the record in, then creates the instance and the device; true when both succeed.
    bool CreateInstanceAndDevice(const DeviceSpecification& specification);

    virtual bool CreateDevice() = 0;
    virtual bool InitSurfaceCapabilities(VkSurfaceKHR surface) = 0;
    virtual bool EnumerateAdapters(std::vector<PhysicalDeviceInfo>& adapters) = 0;
    virtual bool CreateInstance() = 0;
    virtual void DestroyDevice() = 0;
    // No new reference; null before the device exists and after it is destroyed.
    virtual rhi::IDevice* GetDevice() const = 0;
    virtual const char* GetRendererString() const = 0;
    virtual int GetGraphicsAPI() const = 0;
    // Read by the swap chain the next time it is created.
    virtual void SetVSyncEnabled(bool enabled);
    virtual void ReportLiveObjects() {}
    // True once the device reported its loss; nothing it runs reaches the GPU from then on. Any thread.
    virtual bool IsDeviceLost() const { return false; }
    // Destroys the device; afterwards the manager can only be destroyed.
    virtual void Shutdown();
    virtual ~DeviceManager() = default;

    virtual bool IsInstanceExtensionEnabled(const char* name) const { return false; }
    virtual bool IsDeviceExtensionEnabled(const char* name) const { return false; }
    virtual bool IsLayerEnabled(const char* name) const { return false; }
    // Each appends to the list without clearing it.
    virtual void GetEnabledInstanceExtensions(std::vector<std::string>& names) const {}
    virtual void GetEnabledDeviceExtensions(std::vector<std::string>& names) const {}
    virtual void GetEnabledLayers(std::vector<std::string>& names) const {}

    const DeviceSpecification& GetSpecification() const { return m_Specification; }
    // The live configuration: a change is read by the next swap-chain creation.
    DeviceSpecification& GetSpecification() { return m_Specification; }
    void* GetWindowHandle() const { return m_WindowHandle; }

protected:
    explicit DeviceManager(void* windowHandle) : m_WindowHandle(windowHandle) {}

    DeviceSpecification m_Specification;
    void* m_WindowHandle = nullptr;
};

} // namespace Tovin
