#pragma once

#include <cstdint>

#include <glm/glm.hpp>

// Push-constant blocks of the screen-space compute programs, laid out as the programs declare them (every
// field 32-bit, no gaps).
namespace Tovin {

// One hierarchical-depth dispatch: four mips from FirstMip on.
struct HzbDispatchParams {
    glm::vec2 SourceScale = {0.0f, 0.0f};
    glm::vec2 MaxUV = {0.0f, 0.0f};
    glm::vec2 InvSourceMipSize = {0.0f, 0.0f};
    uint32_t FirstMip = 0;
    uint8_t IsFirstPass = 0;
    uint8_t Padding[3] = {};
};
static_assert(sizeof(HzbDispatchParams) == 32);

// One mip of the visibility pyramid.
struct PreIntegrationParams {
    glm::vec2 HzbUvFactorOverSize = {0.0f, 0.0f}; // the hierarchical-depth UV factor over the mip's size
    glm::vec2 InvMipSize = {0.0f, 0.0f};
    float Far = 0.0f;
    float Near = 0.0f;
    uint32_t PrevLod = 0;
};
static_assert(sizeof(PreIntegrationParams) == 28);

struct GtaoPrefilterParams {
    glm::vec2 DepthLinearize = {0.0f, 0.0f}; // of the frame's camera block
    glm::vec2 InvFullSize = {0.0f, 0.0f};    // of the frame's screen block
    float EffectRadius = 0.0f;
    float RadiusMultiplier = 0.0f;
    float EffectFalloffRange = 0.0f;
};
static_assert(sizeof(GtaoPrefilterParams) == 28);

struct GtaoDenoiseParams {
    float DenoiseBlurBeta = 0.0f;
    uint32_t HalfRes = 0;   // 0 or 1
    uint32_t FinalPass = 0; // 1 on the last pass of the frame
};
static_assert(sizeof(GtaoDenoiseParams) == 12);

struct PreConvolutionParams {
    uint32_t PrevLod = 0;
    uint32_t Mode = 0; // 0 copies the scene colour into mip 0, 1 and 2 are the two blur directions
};
static_assert(sizeof(PreConvolutionParams) == 8);

} // namespace Tovin
