#include "Tovin/RHI/Vulkan/SamplerAnisotropy.h"

#include <algorithm>

namespace rhi::vulkan {

SamplerAnisotropy ChooseSamplerAnisotropy(const SamplerDesc& desc, VkPhysicalDeviceType deviceType, float deviceLimit)
{
    // Anisotropy filters whatever the filter modes say: a sampler with no linear filter stays a point sampler.
    const bool filtering = desc.minFilter || desc.magFilter || desc.mipFilter;
    const float max = std::min(desc.maxAnisotropy, deviceLimit);
    if (!filtering || max <= 1.f || deviceType == VK_PHYSICAL_DEVICE_TYPE_CPU)
        return {};
    return {true, max};
}

} // namespace rhi::vulkan
