#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>

#include "Tovin/Renderer/SceneRenderer/FrameBlocks.h"
#include "Tovin/Renderer/SceneRenderer/Frustum.h"

namespace Tovin {

// The planes that bound the casters of one cascade: the sub-frustum faces that look towards the light and
// the planes through its silhouette edges along the light. Planes past PlaneCount are zero.
struct ShadowCasterVolume {
    static constexpr uint32_t MaxPlanes = 10;
    glm::vec4 Planes[MaxPlanes] = {};
    uint32_t PlaneCount = 0;

    bool ContainsSphere(const glm::vec3& centre, float radius) const { return SphereInsidePlanes(Planes, PlaneCount, centre, radius); }
};

// Set once by the owner (the runtime layer: 0.92, 5, -5, 0).
struct CascadeSettings {
    float SplitLambda = 0.99f; // 1 logarithmic, 0 uniform split distances
    float FarOffset = 0.0f;    // added to each cascade projection's far plane
    float NearOffset = 0.0f;   // each cascade projection's near plane
    float OriginBlend = 0.0f;  // blends the camera translation towards the origin before the split
};

struct CascadeRecord {
    glm::mat4 ViewProjection = glm::mat4(1.0f);
    glm::mat4 LightView = glm::mat4(1.0f);
    float SplitDepth = 0.0f;           // negative view-space depth where the cascade ends
    std::array<glm::vec3, 8> Corners{}; // the camera sub-frustum in world space, near face first
    ShadowCasterVolume CasterVolume;
};

using CascadeRecords = std::array<CascadeRecord, ShadowCascadeCount>;

// What the cascades are computed from: the camera's view and its zero-to-one ("cascade") projection, its
// near and far planes, and directional light slot 0's direction (towards the light).
struct CascadeInput {
    glm::mat4 View = glm::mat4(1.0f);
    glm::mat4 CascadeProjection = glm::mat4(1.0f);
    float Near = 0.1f;
    float Far = 1000.0f;
    glm::vec3 LightDirection = {0.0f, 0.0f, 0.0f};
    uint32_t ShadowMapSize = 4096; // width of the cascade shadow map, for texel snapping
};

// The four split fractions of the depth range (the last one fixed at 0.3).
std::array<float, ShadowCascadeCount> CascadeSplits(float near, float far, float lambda);

// Four cascades, nearest first. A zero light direction gives identity cascades that cull no caster; a light
// straight along the look-at up axis takes another axis as up.
void ComputeCascades(const CascadeInput& input, const CascadeSettings& settings, CascadeRecords& cascades);

// Corners numbered 0 to 3 on the near face, 4 to 7 on the far face; d is the direction light travels.
ShadowCasterVolume BuildCasterVolume(const std::array<glm::vec3, 8>& corners, const glm::vec3& d);

// Right-handed look-at from eye towards target with up; when the view direction is parallel to up (or
// zero), another axis serves as up so the matrix stays finite.
glm::mat4 SafeLookAt(const glm::vec3& eye, const glm::vec3& target, const glm::vec3& up);

} // namespace Tovin
