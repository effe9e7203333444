#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <vulkan/vulkan_core.h>

#include "Tovin/RHI/Checks.h"
#include "Tovin/RHI/Vulkan/VulkanDevice.h"

// Internal to the Vulkan backend. Plain Vulkan C types here; the calls go through the process's
// dispatcher in the .cpp files.
namespace rhi::vulkan {

enum class MemoryKind : uint8_t { Texture, Buffer, Heap };

// What every Vulkan object of one device shares: the handles, the queue's timeline and the counters.
struct Context {
    IMessageCallback* callback = nullptr;
    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    uint32_t queueFamily = 0;
    VkPhysicalDeviceProperties properties{};
    VkPhysicalDeviceMemoryProperties memory{};
    DeviceLimits limits;
    bool wideLines = false;
    int (*queueResultOverride)(const char* call) = nullptr; // see DeviceDesc

    // The queue's timeline: submission n signals value n.
    VkSemaphore timeline = VK_NULL_HANDLE;
    // Stands in for the unused set numbers below a pipeline's last binding layout.
    VkDescriptorSetLayout emptySetLayout = VK_NULL_HANDLE;
    std::atomic<uint64_t> lastSubmitted{0};
    std::atomic<bool> lost{false};
    std::mutex queueMutex;

    std::atomic<uint64_t> bytes[3]{};
    std::atomic<uint64_t> counts[3]{};

    // Reports a failed Vulkan call; device loss is reported once, as Fatal.
    bool Check(VkResult result, const char* call);
    uint64_t CompletedValue();
    // Waits until submission `value` completed; returns at once once the device is lost.
    void WaitFor(uint64_t value);

    // One allocation per object; the kind counts it in the memory statistics.
    VkDeviceMemory Allocate(const VkMemoryRequirements& requirements, VkMemoryPropertyFlags flags, MemoryKind kind);
    void Free(VkDeviceMemory memory, VkDeviceSize size, MemoryKind kind);
};

VkFormat ToVkFormat(Format format);
VkImageAspectFlags AspectOf(Format format);

// The stages, accesses and layout a resource state needs.
struct StateInfo {
    VkPipelineStageFlags2 stages;
    VkAccessFlags2 access;
    VkImageLayout layout;
};
StateInfo GetStateInfo(ResourceStates state, bool depthFormat);

} // namespace rhi::vulkan
