#pragma once

#include <glm/glm.hpp>

#include "Tovin/Asset/AssetTypes.h"

namespace Tovin {

struct DirectionalLightComponent {
    glm::vec3 Radiance = {1.0f, 1.0f, 1.0f};
    float Intensity = 1.0f;
    bool CastShadows = true;
    bool SoftShadows = true;
    float LightSize = 0.5f;
    float ShadowAmount = 1.0f;
};

struct PointLightComponent {
    glm::vec3 Radiance = {1.0f, 1.0f, 1.0f};
    float Intensity = 1.0f;
    float LightSize = 0.5f;
    float MinRadius = 1.0f;
    float Radius = 10.0f;
    bool CastShadows = true;
    bool SoftShadows = true;
    float Falloff = 1.0f;
};

// Unlike the other lights, a new spot light casts no shadows.
struct SpotLightComponent {
    glm::vec3 Radiance = {1.0f, 1.0f, 1.0f};
    float Intensity = 1.0f;
    float Range = 10.0f;
    float Angle = 60.0f; // degrees
    float AngleAttenuation = 5.0f;
    bool CastsShadows = false;
    bool SoftShadows = false;
    float Falloff = 1.0f;
};

struct SkyLightComponent {
    AssetHandle EnvironmentMap; // fresh
    float Intensity = 1.0f;
    float Lod = 0.0f;
    bool DynamicSky = false; // the render gather makes the environment map from the procedural sky
    glm::vec3 TurbidityAzimuthInclination = {2.0f, 0.0f, 0.0f};
};

} // namespace Tovin
