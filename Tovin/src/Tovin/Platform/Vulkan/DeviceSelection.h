#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include <vulkan/vulkan_core.h>

#include "Tovin/Platform/Vulkan/DeviceManager.h"

// The decisions of device creation as functions over plain records, so that they can be checked
// without a driver; the Vulkan device manager fills the records from its queries.
namespace Tovin::VulkanSelection {

// The Vulkan result's enumerator name, e.g. "VK_ERROR_FEATURE_NOT_PRESENT".
std::string ResultName(VkResult result);

// Empty when the loader's instance version is usable (1.3.0 or newer, variant 0); otherwise the error text.
std::string CheckInstanceVersion(uint32_t version);

struct QueueFamily {
    VkQueueFlags flags = 0;
    uint32_t queueCount = 0;
    bool canPresent = false;
};

struct QueueFamilyIndices {
    int32_t graphics = -1;
    int32_t compute = -1;
    int32_t transfer = -1;
    int32_t present = -1;
};

// The first matching family of each kind (families without queues are skipped); true when the
// specification's queue needs are met.
bool FindQueueFamilies(const std::vector<QueueFamily>& families, const DeviceSpecification& specification,
                       QueueFamilyIndices& indices);

struct PhysicalDeviceCandidate {
    std::string name;
    VkPhysicalDeviceType type = VK_PHYSICAL_DEVICE_TYPE_OTHER;
    std::unordered_set<std::string> extensions;
    bool samplerAnisotropy = false;
    bool textureCompressionBC = false;
    std::vector<QueueFamily> queueFamilies;
};

// The index of the device to use, or -1 after logging why none fits. A discrete device wins over the
// others; otherwise enumeration order decides.
int32_t ChoosePhysicalDevice(const std::vector<PhysicalDeviceCandidate>& devices,
                             const std::unordered_set<std::string>& requiredExtensions,
                             const DeviceSpecification& specification);

struct SurfaceInfo {
    VkSurfaceCapabilitiesKHR capabilities {};
    std::vector<VkSurfaceFormatKHR> formats;
    std::vector<VkPresentModeKHR> presentModes;
    bool presentSupported = false; // the present family can present to the surface
};

// Fits the swap-chain fields of the device record to the surface; false when no format fits or the
// present family cannot present to it. Fields changed before a failure keep their new values.
bool FitSurfaceCapabilities(DeviceSpecification& specification, const SurfaceInfo& surface);

// The features device creation asks for, in the structures vkCreateDevice takes.
template <typename T>
T Typed(VkStructureType type)
{
    T value {};
    value.sType = type;
    return value;
}

struct DeviceFeatures {
    VkPhysicalDeviceFeatures core {};
    VkPhysicalDeviceVulkan11Features vulkan11 = Typed<VkPhysicalDeviceVulkan11Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_1_FEATURES);
    VkPhysicalDeviceVulkan12Features vulkan12 = Typed<VkPhysicalDeviceVulkan12Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_2_FEATURES);
    VkPhysicalDeviceVulkan13Features vulkan13 = Typed<VkPhysicalDeviceVulkan13Features>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_VULKAN_1_3_FEATURES);
};

// Sets in `enabled` the renderer's feature list. With `onlyReported` a feature is enabled only when
// `reported` has it; the names of those left out are returned (optional features never are).
std::vector<std::string> SelectDeviceFeatures(const DeviceFeatures& reported, bool onlyReported, DeviceFeatures& enabled);

} // namespace Tovin::VulkanSelection
