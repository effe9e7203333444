#pragma once

#include <cstddef>

#include "Tovin/RHI/Device.h"

// No Vulkan header here: native handles travel as pointers and 64-bit values.
namespace rhi::vulkan {

// Fills the process's one Vulkan dispatch table: the loader's global entry points from its
// vkGetInstanceProcAddr, then the instance's and the device's functions once they exist.
void LoadGlobalFunctions(void* getInstanceProcAddr);
void LoadInstanceFunctions(void* instance);
void LoadDeviceFunctions(void* device);

struct DeviceDesc {
    IMessageCallback* errorCB = nullptr;

    void* instance = nullptr;       // VkInstance
    void* physicalDevice = nullptr; // VkPhysicalDevice
    void* device = nullptr;         // VkDevice

    void* graphicsQueue = nullptr; // VkQueue
    int graphicsQueueIndex = -1;
    void* computeQueue = nullptr;
    int computeQueueIndex = -1;
    void* transferQueue = nullptr;
    int transferQueueIndex = -1;

    const char** instanceExtensions = nullptr;
    size_t numInstanceExtensions = 0;
    const char** deviceExtensions = nullptr;
    size_t numDeviceExtensions = 0;

    uint32_t maxTimerQueries = 256;
    bool bufferDeviceAddressSupported = false;

    // Test seam: when set, it runs before every queue submit and wait with the call's name
    // ("vkQueueSubmit2", "vkWaitSemaphores"); a VkResult other than VK_SUCCESS stands for the call's,
    // which is then not made. Submits call it under the queue's lock.
    int (*queueResultOverride)(const char* call) = nullptr;
};

// The device over the caller's Vulkan objects, which it never destroys. Null (with an Error) when the
// device lacks what the RHI needs (Vulkan 1.3 with synchronization2, dynamic rendering and timeline
// semaphores enabled).
DeviceHandle CreateDevice(const DeviceDesc& desc);

// True once a call of the device (made by CreateDevice) has seen VK_ERROR_DEVICE_LOST. Any thread.
bool IsDeviceLost(IDevice* device);

} // namespace rhi::vulkan
