#pragma once

#include <cstddef>
#include <cstdint>

#include <glm/glm.hpp>

#include "Tovin/Scene/LightEnvironment.h"

// The per-frame blocks the scene renderer uploads, byte for byte as the shaders declare them (std430, every
// member 4-byte aligned, no gaps). The scene's light records (Scene/LightEnvironment.h) go up unchanged.
namespace Tovin {

using DirectionalLightRecord = DirectionalLight;
using PointLightRecord = PointLight;
using SpotLightRecord = SpotLight;
using SceneLights = LightEnvironment;

// "Camera". P is Projection.
struct CameraBlock {
    glm::mat4 ViewProjection = glm::mat4(1.0f);        // Projection x View
    glm::mat4 InverseViewProjection = glm::mat4(1.0f); // inverse(View) x inverse(Projection)
    glm::mat4 Projection = glm::mat4(1.0f);
    glm::mat4 InverseProjection = glm::mat4(1.0f);
    glm::mat4 View = glm::mat4(1.0f);
    glm::mat4 InverseView = glm::mat4(1.0f);
    glm::vec2 NdcToViewScale = {0.0f, 0.0f};  // (2 / P[0][0], -2 / P[1][1])
    glm::vec2 NdcToViewOffset = {0.0f, 0.0f}; // (-(1 - P[2][0]) / P[0][0], (1 + P[2][1]) / P[1][1])
    glm::vec2 DepthLinearize = {0.0f, 0.0f};  // (-P[3][2], P[2][2] with the sign that makes the product positive)
    glm::vec2 TanHalfFov = {0.0f, 0.0f};      // (1 / P[0][0], 1 / P[1][1])
};
static_assert(sizeof(CameraBlock) == 416);
static_assert(offsetof(CameraBlock, InverseViewProjection) == 64);
static_assert(offsetof(CameraBlock, InverseView) == 320);
static_assert(offsetof(CameraBlock, NdcToViewScale) == 384);
static_assert(offsetof(CameraBlock, NdcToViewOffset) == 392);
static_assert(offsetof(CameraBlock, DepthLinearize) == 400);
static_assert(offsetof(CameraBlock, TanHalfFov) == 408);

// "ScreenData", from the render size w x h.
struct ScreenBlock {
    glm::vec2 InvFullSize = {0.0f, 0.0f}; // (1 / w, 1 / h)
    glm::vec2 FullSize = {0.0f, 0.0f};
    glm::vec2 InvHalfSize = {0.0f, 0.0f}; // (2 / w, 2 / h)
    glm::vec2 HalfSize = {0.0f, 0.0f};    // (w / 2, h / 2) in integers
};
static_assert(sizeof(ScreenBlock) == 32);

// "SceneData": directional light slot 0, the camera position and the sky light's intensity.
struct SceneBlock {
    glm::vec3 MainLightDirection = {0.0f, 0.0f, 0.0f}; // towards the light
    float MainLightShadowAmount = 1.0f;
    glm::vec3 MainLightRadiance = {0.0f, 0.0f, 0.0f};
    float MainLightIntensity = 0.0f;
    glm::vec3 CameraPosition = {0.0f, 0.0f, 0.0f};
    float EnvironmentIntensity = 1.0f; // 0 without a sky light
};
static_assert(sizeof(SceneBlock) == 48);
static_assert(offsetof(SceneBlock, MainLightRadiance) == 16);
static_assert(offsetof(SceneBlock, CameraPosition) == 32);
static_assert(offsetof(SceneBlock, EnvironmentIntensity) == 44);

// "RendererData". The values from RendererValue0 on are the shaders' fixed parameters.
struct RendererBlock {
    glm::vec4 CascadeSplitDepths = {0.0f, 0.0f, 0.0f, 0.0f}; // negative view-space depths where cascades end
    uint32_t LightTileCountX = 0;
    uint32_t LightTileCountY = 0;
    uint32_t RendererValue0 = 0;
    uint32_t RendererValue1 = 0; // 1 when the renderer was created with RendererFlagMode 2
    float RendererValue2 = 0.2f;
    float RendererValue3 = 200.0f;
    float RendererValue4 = 1.0f;
    uint32_t RendererValue5 = 1;
    float RendererValue6 = 1.0f;
    float RendererValue7 = 0.0f;
    float RendererValue8 = 0.001f;
};
static_assert(sizeof(RendererBlock) == 60);
static_assert(offsetof(RendererBlock, LightTileCountX) == 16);
static_assert(offsetof(RendererBlock, RendererValue1) == 28);
static_assert(offsetof(RendererBlock, RendererValue8) == 56);

constexpr uint32_t ShadowCascadeCount = 4;

// "ShadowData": the cascade view-projections, cascade 0 (nearest) first.
struct ShadowBlock {
    glm::mat4 ViewProjection[ShadowCascadeCount] = {glm::mat4(1.0f), glm::mat4(1.0f), glm::mat4(1.0f), glm::mat4(1.0f)};
};
static_assert(sizeof(ShadowBlock) == 256);

// Room of each light storage buffer; more lights in a frame are not drawn.
constexpr uint32_t MaxPointLights = 1024;
constexpr uint32_t MaxSpotLights = 1024;

// "PointLightData" and "SpotLightData": the count, 12 zero bytes, then the records.
template <typename Record, uint32_t Capacity>
struct LightArrayBlock {
    uint32_t LightCount = 0;
    uint32_t Padding[3] = {0, 0, 0};
    Record Lights[Capacity];

    static constexpr uint32_t HeadSize = 16;
    // The bytes that hold the head and the first count records.
    static constexpr uint32_t UsedSize(uint32_t count) { return HeadSize + count * uint32_t(sizeof(Record)); }
};
using PointLightBlock = LightArrayBlock<PointLightRecord, MaxPointLights>;
using SpotLightBlock = LightArrayBlock<SpotLightRecord, MaxSpotLights>;
static_assert(sizeof(PointLightBlock) == 49168);
static_assert(sizeof(SpotLightBlock) == 81936);
static_assert(offsetof(PointLightBlock, Lights) == PointLightBlock::HeadSize);
static_assert(offsetof(SpotLightBlock, Lights) == SpotLightBlock::HeadSize);
static_assert(offsetof(SpotLightRecord, ShadowIndex) == 56);
static_assert(offsetof(SpotLightRecord, CastsShadows) == 61);
static_assert(offsetof(SpotLightRecord, ShadowCandidate) == 64);
static_assert(offsetof(SpotLightRecord, ShadowAtlasOffset) == 68);
static_assert(offsetof(SpotLightRecord, ShadowAtlasScale) == 76);

// At most this many spot lights get a shadow map (slots 0 to 15 of "SpotShadowData").
constexpr uint32_t MaxSpotShadows = 16;

// "SpotShadowData": the spot shadow view-projection of slot i at index i.
struct SpotShadowBlock {
    glm::mat4 ViewProjection[MaxSpotLights];
};
static_assert(sizeof(SpotShadowBlock) == 65536);

// "VisibleLightIndices", written only by the light-culling shader: per 16 x 16 tile a u16 count and at most
// 32 u16 light indices (more lights in a tile are dropped).
constexpr uint32_t LightTileSize = 16;
constexpr uint32_t MaxLightsPerTile = 32;
constexpr uint32_t VisibleLightIndicesTileBytes = 2 + MaxLightsPerTile * 2;
static_assert(VisibleLightIndicesTileBytes == 66);

// Tiles along one side of the render size: one more than size / 16, even for a multiple of 16.
constexpr uint32_t LightTileCount(uint32_t size) { return (size - size % LightTileSize + LightTileSize) / LightTileSize; }
constexpr uint32_t VisibleLightIndicesSize(uint32_t width, uint32_t height)
{
    return LightTileCount(width) * LightTileCount(height) * VisibleLightIndicesTileBytes;
}
static_assert(VisibleLightIndicesSize(1920, 1080) == 543048);

// Per-frame capacities of the instance buffers ("InstanceTransforms", "ObjectIndexes") and of the bone
// staging array ("BoneTransforms").
constexpr uint32_t MaxInstanceTransforms = 102400;
constexpr uint32_t MaxObjectIndexes = 102400;
constexpr uint32_t MaxBoneMatrices = 51200;

} // namespace Tovin
