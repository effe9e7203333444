#include <gtest/gtest.h>

#include "Tovin/RHI/Vulkan/SamplerAnisotropy.h"

using namespace rhi;
using namespace rhi::vulkan;

// A CPU device filters isotropically whatever the sampler asks: its anisotropic taps walk the pixel's whole
// footprint, which a nearly edge-on triangle makes unbounded (the sample's recording arm stalled the player there).
TEST(SamplerAnisotropyTest, EnabledForFilteringSamplersOnGpusOnly)
{
    SamplerDesc linear;
    linear.maxAnisotropy = 8.f;
    SamplerDesc point = linear;
    point.setAllFilters(false);
    SamplerDesc isotropic;
    struct Case {
        const char* Name;
        SamplerDesc Desc;
        VkPhysicalDeviceType Type;
        float Limit;
        bool Enable;
        float Max;
    };
    const Case cases[] = {
        {"linear on a discrete gpu", linear, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 16.f, true, 8.f},
        {"linear on an integrated gpu, capped by its limit", linear, VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU, 4.f, true, 4.f},
        {"linear on a cpu device", linear, VK_PHYSICAL_DEVICE_TYPE_CPU, 16.f, false, 1.f},
        {"point sampler", point, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 16.f, false, 1.f},
        {"one tap asked", isotropic, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 16.f, false, 1.f},
        {"device limit of one", linear, VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU, 1.f, false, 1.f},
    };
    for (const Case& c : cases) {
        const SamplerAnisotropy chosen = ChooseSamplerAnisotropy(c.Desc, c.Type, c.Limit);
        EXPECT_EQ(chosen.Enable, c.Enable) << c.Name;
        EXPECT_EQ(chosen.Max, c.Max) << c.Name;
    }
}
