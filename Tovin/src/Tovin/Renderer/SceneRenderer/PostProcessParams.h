#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "Tovin/Renderer/SceneRenderer/SceneRendererSettings.h"

// The push blocks of the outline, bloom and anti-aliasing programs, byte for byte as the programs declare them.
namespace Tovin {

struct JumpFloodParams {
    float InvWidth = 0.0f; // of the ping-pong targets
    float InvHeight = 0.0f;
    int32_t StepWidth = 1;
};
static_assert(sizeof(JumpFloodParams) == 12);

struct BloomParams {
    float Threshold = 0.0f;
    float ThresholdMinusKnee = 0.0f;
    float DoubleKnee = 0.0f;
    float QuarterOverKnee = 0.0f; // 0.25 / knee; the program guards a zero knee
    float UpsampleWidth = 0.0f;   // size of the coarser mip an upsample reads
    float UpsampleHeight = 0.0f;
    float Unused[2] = {};
    float LOD = 0.0f;
    uint32_t Mode = 0; // 0 prefilter, 1 downsample, 2 first upsample, 3 upsample

    static BloomParams From(const BloomSettings& settings);
};
static_assert(sizeof(BloomParams) == 40);

struct SmaaEdgeParams {
    glm::vec4 Size = {0.0f, 0.0f, 0.0f, 0.0f}; // 1 / width, 1 / height, width, height
    uint32_t Mode = 0;
    float Threshold = 0.0f;
    float ContrastFactor = 0.0f;
};
static_assert(sizeof(SmaaEdgeParams) == 28);

struct SmaaBlendParams {
    glm::vec4 Size = {0.0f, 0.0f, 0.0f, 0.0f};
    uint32_t Mode = 0;
    float Threshold = 0.0f;
    float CornerRounding = 0.0f; // the percentage over 100
    float ContrastFactor = 0.0f;
};
static_assert(sizeof(SmaaBlendParams) == 32);

// Both anti-aliasing blocks for a viewport of width x height.
SmaaEdgeParams MakeSmaaEdgeParams(const SMAASettings& settings, uint32_t width, uint32_t height);
SmaaBlendParams MakeSmaaBlendParams(const SMAASettings& settings, uint32_t width, uint32_t height);

} // namespace Tovin
