#pragma once

#include <string>
#include <unordered_set>

#include "Tovin/Platform/Vulkan/DeviceManager.h"
#include "Tovin/Platform/Vulkan/DeviceSelection.h"
#include "Tovin/RHI/MessageCallback.h"

namespace Tovin {

// Writes the RHI's messages to the engine log without a tag; Fatal is logged, not acted on.
class DefaultMessageCallback : public rhi::IMessageCallback {
public:
    void message(rhi::MessageSeverity severity, const char* text) override;
    // Lives until the process exits.
    static DefaultMessageCallback& GetInstance();
};

// The device manager over the Vulkan loader, which it opens at run time. Main thread, except the
// getters and name queries (see DeviceManager).
class VulkanDeviceManager : public DeviceManager {
public:
    explicit VulkanDeviceManager(void* windowHandle);
    ~VulkanDeviceManager() override;

    bool CreateDevice() override;
    bool InitSurfaceCapabilities(VkSurfaceKHR surface) override;
    bool EnumerateAdapters(std::vector<PhysicalDeviceInfo>& adapters) override;
    bool CreateInstance() override;
    void DestroyDevice() override;
    rhi::IDevice* GetDevice() const override;
    const char* GetRendererString() const override { return m_RendererString.c_str(); }
    int GetGraphicsAPI() const override { return 2; }
    bool IsDeviceLost() const override;

    bool IsInstanceExtensionEnabled(const char* name) const override { return m_EnabledInstanceExtensions.contains(name); }
    bool IsDeviceExtensionEnabled(const char* name) const override { return m_EnabledDeviceExtensions.contains(name); }
    bool IsLayerEnabled(const char* name) const override { return m_EnabledLayers.contains(name); }
    void GetEnabledInstanceExtensions(std::vector<std::string>& names) const override;
    void GetEnabledDeviceExtensions(std::vector<std::string>& names) const override;
    void GetEnabledLayers(std::vector<std::string>& names) const override;

    VkInstance GetVkInstance() const { return m_Instance; }
    VkPhysicalDevice GetVkPhysicalDevice() const { return m_PhysicalDevice; }
    VkDevice GetVkDevice() const { return m_Device; }
    VkQueue GetGraphicsQueue() const { return m_GraphicsQueue; }
    VkQueue GetPresentQueue() const { return m_PresentQueue; }
    int32_t GetGraphicsFamily() const { return m_Families.graphics; }
    int32_t GetPresentFamily() const { return m_Families.present; }
    bool IsSwapChainMutableFormatSupported() const { return m_SwapChainMutableFormatSupported; }

    // One debug report: logged as a warning unless its location is ignored. Any thread.
    void OnDebugReport(uint64_t location, int32_t code, const char* layerPrefix, const char* message) const;

    // Test seams: the loader's file name, and requesting every renderer feature whether the device has it.
    static void SetLoaderName(const char* name);
    static void SetRequestUnsupportedFeatures(bool request);
    // Test seam: the queue-result override of the devices created from now on (rhi::vulkan::DeviceDesc);
    // null: none. Device loss is tested through it.
    static void SetQueueResultOverride(int (*result)(const char* call));

private:
    bool CreateInstanceInternal();
    bool PickPhysicalDevice();
    bool FindQueueFamilies(VkPhysicalDevice physicalDevice);
    // The device's queue families, each marked with whether it presents to this window system.
    std::vector<VulkanSelection::QueueFamily> QueueFamiliesOf(VkPhysicalDevice physicalDevice) const;
    bool SelectDeviceExtensions();
    void InstallDebugReportCallback();
    bool EnableNames(std::unordered_set<std::string>& enabled, const std::unordered_set<std::string>& optional,
                     const std::vector<std::string>& available, const char* failureText);

    using NameSet = std::unordered_set<std::string>;
    void* m_Library = nullptr;
    NameSet m_EnabledInstanceExtensions { "VK_KHR_get_physical_device_properties2" };
    NameSet m_EnabledLayers;
    NameSet m_EnabledDeviceExtensions { "VK_KHR_maintenance1" };
    NameSet m_OptionalInstanceExtensions { "VK_EXT_sampler_filter_minmax", "VK_EXT_debug_utils" };
    NameSet m_OptionalLayers;
    NameSet m_OptionalDeviceExtensions { "VK_EXT_debug_marker", "VK_EXT_descriptor_indexing", "VK_KHR_buffer_device_address",
                                         "VK_NV_mesh_shader", "VK_KHR_fragment_shading_rate", "VK_KHR_synchronization2",
                                         "VK_KHR_maintenance4", "VK_KHR_swapchain_mutable_format" };
    NameSet m_RayTracingExtensions { "VK_KHR_acceleration_structure", "VK_KHR_deferred_host_operations", "VK_KHR_pipeline_library",
                                     "VK_KHR_ray_query", "VK_KHR_ray_tracing_pipeline" };
    std::string m_RendererString;

    VkInstance m_Instance = VK_NULL_HANDLE;
    VkDebugReportCallbackEXT m_DebugReportCallback = VK_NULL_HANDLE;
    VkPhysicalDevice m_PhysicalDevice = VK_NULL_HANDLE;
    VkDevice m_Device = VK_NULL_HANDLE;
    VulkanSelection::QueueFamilyIndices m_Families;
    VkQueue m_GraphicsQueue = VK_NULL_HANDLE;
    VkQueue m_ComputeQueue = VK_NULL_HANDLE;
    VkQueue m_TransferQueue = VK_NULL_HANDLE;
    VkQueue m_PresentQueue = VK_NULL_HANDLE;

    rhi::DeviceHandle m_RhiDevice;
    rhi::DeviceHandle m_ValidationDevice;
    bool m_SwapChainMutableFormatSupported = false;
    bool m_BufferDeviceAddressSupported = false;
};

} // namespace Tovin

namespace Tovin {

struct GpuProperties {
    uint32_t vendorID = 0;
    uint32_t driverVersion = 0;
    std::string deviceName;
};

// The properties of the device's Vulkan physical device; false for a device without one (the null device).
bool QueryGpuProperties(rhi::IDevice* device, GpuProperties& properties);

} // namespace Tovin
