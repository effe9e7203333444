#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Renderer/SceneRenderer/FrameBlocks.h"

// The per-frame blocks computed from the camera, the render size and the scene's lights.
namespace Tovin {

CameraBlock ComputeCameraBlock(const glm::mat4& projection, const glm::mat4& view);

// From the render size w x h (both non-zero).
ScreenBlock ComputeScreenBlock(uint32_t width, uint32_t height);
// The 2D orthographic matrix over (0, 0) to (w, h).
glm::mat4 ComputeScreenProjection(uint32_t width, uint32_t height);

SceneBlock ComputeSceneBlock(const DirectionalLightRecord& mainLight, const glm::mat4& inverseView, float environmentIntensity);

// Copies the lights into the block, at most its capacity; more are dropped with one "Renderer" warning
// naming the kind, e.g. "SceneRenderer: 1500 point lights, 1024 drawn".
void FillPointLightBlock(PointLightBlock& block, const std::vector<PointLightRecord>& lights);
void FillSpotLightBlock(SpotLightBlock& block, const std::vector<SpotLightRecord>& lights);

} // namespace Tovin
