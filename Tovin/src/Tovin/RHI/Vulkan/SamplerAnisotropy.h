#pragma once

#include <vulkan/vulkan_core.h>

#include "Tovin/RHI/Sampler.h"

namespace rhi::vulkan {

// How far a sampler filters anisotropically on a device: enabled only for a filtering sampler that asks for
// more than one tap, and never on a CPU rasteriser. A CPU device walks every texel of the pixel's footprint for
// an anisotropic tap, so a triangle seen almost edge-on (its texture-coordinate derivatives huge or not
// finite) keeps one tap busy for minutes and every later submission and query wait behind it.
struct SamplerAnisotropy {
    bool Enable = false;
    float Max = 1.f;
};

SamplerAnisotropy ChooseSamplerAnisotropy(const SamplerDesc& desc, VkPhysicalDeviceType deviceType, float deviceLimit);

} // namespace rhi::vulkan
