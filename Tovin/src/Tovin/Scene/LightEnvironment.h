#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>


namespace Tovin {

// Light records as the scene renderer copies them into its GPU buffers; the layouts are fixed.

struct DirectionalLight {
    glm::vec3 Direction = {0.0f, 0.0f, 0.0f};
    glm::vec3 Radiance = {0.0f, 0.0f, 0.0f};
    float Intensity = 0.0f;
    float ShadowAmount = 1.0f;
    bool CastShadows = true;
};
static_assert(sizeof(DirectionalLight) == 36);

struct PointLight {
    glm::vec3 Position = {0.0f, 0.0f, 0.0f};
    float Intensity = 0.0f;
    glm::vec3 Radiance = {0.0f, 0.0f, 0.0f};
    float MinRadius = 0.0f;
    float Radius = 0.0f;
    float Falloff = 0.0f;
    float SourceSize = 0.0f;
    bool CastsShadows = false;
    uint8_t Padding[3] = {0, 0, 0};
};
static_assert(sizeof(PointLight) == 48);

struct SpotLight {
    glm::vec3 Position = {0.0f, 0.0f, 0.0f};
    float Intensity = 0.0f;
    glm::vec3 Direction = {0.0f, 0.0f, 0.0f};
    float AngleAttenuation = 0.0f;
    glm::vec3 Radiance = {0.0f, 0.0f, 0.0f};
    float Range = 0.0f;
    float Angle = 0.0f; // degrees
    float Falloff = 0.0f;
    int32_t ShadowIndex = -1; // slot in the spot shadow matrices and the atlas; written by the scene renderer
    uint8_t Reserved = 0;
    bool CastsShadows = false;
    uint8_t Padding[2] = {0, 0};
    uint32_t ShadowCandidate = 1; // non-zero: the light may receive a shadow slot
    glm::vec2 ShadowAtlasOffset = {0.0f, 0.0f}; // the light's atlas tile, in units of the atlas width
    float ShadowAtlasScale = 0.5f;              // tile size in units of the atlas width; 1 without a tile
};
static_assert(sizeof(SpotLight) == 80);

// Lights gathered for the current frame.
struct LightEnvironment {
    std::array<DirectionalLight, 4> DirectionalLights;
    std::vector<PointLight> PointLights;
    std::vector<SpotLight> SpotLights;
};

} // namespace Tovin
