#pragma once

#include <cstdint>
#include <vector>

#include "Tovin/Core/Buffer.h"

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

namespace EnvironmentMaps {

    // The face size an environment of an equirectangular image of that height gets in the asset pack: the largest
    // power of two <= height / 2, clamped to 32 .. maxResolution.
    uint32_t PackFaceSize(uint32_t sourceHeight, uint32_t maxResolution);

    // Level 0 of the six faces (+X, -X, +Y, -Y, +Z, -Z) of a faceSize cube made on the host from an
    // equirectangular RGBA32F image (top row up, rows packed), as RGBA16F texels face after face: the mapping
    // and bilinear clamped sampling of the GPU conversion ("EquirectangularToCubeMap"). Empty for an empty
    // image or face size 0.
    Buffer EquirectangularToCubeFaces(const float* rgba, uint32_t width, uint32_t height, uint32_t faceSize);

} // namespace EnvironmentMaps

} // namespace Tovin
