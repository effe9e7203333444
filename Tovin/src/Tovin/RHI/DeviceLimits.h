#pragma once

#include <cstdint>

namespace rhi {

// The limits and features a backend reports, for its checks and for callers that size resources.
struct DeviceLimits {
    uint32_t maxPushConstantsSize = 128;
    uint32_t maxBoundDescriptorSets = 8;
    bool samplerFilterMinmax = true;
    uint32_t maxImageDimension2D = 16384; // largest width or height of a 2D image
};

} // namespace rhi
