#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Renderer/SceneRenderer/FrameBlocks.h"
#include "Tovin/Renderer/SceneRenderer/Frustum.h"

namespace Tovin {

// A spot light that may get a shadow this frame, rebuilt every frame.
struct SpotShadowCandidate {
    FrustumPlanes Planes{}; // of the light's view-projection
    glm::vec3 Position = {0.0f, 0.0f, 0.0f};
    float Range = 0.0f;
    uint32_t TileX = 0, TileY = 0, TileSize = 0; // the atlas tile in texels, zero until packed
    uint32_t LightIndex = 0;                     // in the frame's spot-light array
    float Score = 0.0f;                          // importance, 0 to 1
};

// The camera the spot lights are scored against.
struct SpotShadowView {
    glm::mat4 View = glm::mat4(1.0f);
    glm::mat4 Projection = glm::mat4(1.0f);
    FrustumPlanes Frustum{};
};

// Share of the screen a sphere covers, 0 to 1.
float ProjectedSphereCoverage(const glm::vec3& centre, float radius, const glm::mat4& view, const glm::mat4& projection);
// How much a spot light's cone shows on screen, 0 to 1.
float SpotShadowScore(const SpotLightRecord& light, const SpotShadowView& camera);

// The light's shadow view and projection (zero-to-one depth, near 0.1, far its range).
glm::mat4 SpotShadowProjection(const SpotLightRecord& light);
glm::mat4 SpotShadowLightView(const SpotLightRecord& light);

// One line of the debug frusta: from, to, colour.
using SpotFrustumLine = std::function<void(const glm::vec3&, const glm::vec3&, const glm::vec4&)>;

// Chooses the shadowed spot lights of a frame and packs them into the atlas of width atlasSize: rewrites every
// light's shadow fields, fills the candidates (at most 16, best first) and their matrices. drawLine, when set,
// gets the 12 lines of each candidate's frustum before the packing.
void SelectSpotShadows(SpotLightRecord* lights, uint32_t lightCount, const SpotShadowView& camera, uint32_t atlasSize,
                       std::vector<SpotShadowCandidate>& candidates, SpotShadowBlock& shadowMatrices,
                       const SpotFrustumLine& drawLine = {});

// The atlas packing alone: at most 8 passes over the candidates, lowering the scores after each failed one.
void PackSpotShadowAtlas(SpotLightRecord* lights, std::vector<SpotShadowCandidate>& candidates, uint32_t atlasSize);

} // namespace Tovin
