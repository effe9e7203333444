#pragma once

#include <cstdint>
#include <vector>

namespace Tovin {

// One dispatch of the radiance cube's mip filter: the mip it writes, that mip's roughness and its groups per
// axis (32 x 32 texels each, one group layer per face).
struct EnvironmentMipStep {
    uint32_t Mip = 0;
    float Roughness = 0.0f;
    uint32_t Groups = 1;
};

// The filter steps of a resolution x resolution cube: mips 1 .. n - 1 of its full chain, the last at roughness 1.
std::vector<EnvironmentMipStep> EnvironmentMipFilterSteps(uint32_t resolution);

// Groups per axis of the conversion and sky dispatches: resolution / 32, so 0 below 32.
inline uint32_t EnvironmentFaceGroups(uint32_t resolution) { return resolution >> 5; }

} // namespace Tovin
