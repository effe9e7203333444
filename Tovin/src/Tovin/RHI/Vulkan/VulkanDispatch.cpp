/*
 * Passes untyped handles to the shared vulkan.hpp dispatcher. The order must be global, instance,
 * device, because each later step looks up its functions through a pointer loaded by the one
 * before.
 */
#include <vulkan/vulkan.hpp>

#include "Tovin/RHI/Vulkan/VulkanContext.h"

// The one dispatcher storage of the process.
VULKAN_HPP_DEFAULT_DISPATCH_LOADER_DYNAMIC_STORAGE

namespace rhi::vulkan {

void LoadGlobalFunctions(void* getInstanceProcAddr)
{
    VULKAN_HPP_DEFAULT_DISPATCHER.init(reinterpret_cast<PFN_vkGetInstanceProcAddr>(getInstanceProcAddr));
}

void LoadInstanceFunctions(void* instance)
{
    VULKAN_HPP_DEFAULT_DISPATCHER.init(vk::Instance(static_cast<VkInstance>(instance)));
}

void LoadDeviceFunctions(void* device)
{
    VULKAN_HPP_DEFAULT_DISPATCHER.init(vk::Device(static_cast<VkDevice>(device)));
}

} // namespace rhi::vulkan
