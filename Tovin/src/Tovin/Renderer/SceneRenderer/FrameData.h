#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/SceneRenderer/FrameBlocks.h"
#include "Tovin/Renderer/SceneRenderer/Frustum.h"
#include "Tovin/Renderer/SceneRenderer/SceneRendererSettings.h"
#include "Tovin/Renderer/SceneRenderer/ShadowCascades.h"
#include "Tovin/Renderer/SceneRenderer/SpotShadows.h"

// The per-frame blocks computed from the camera, the render size and the scene's lights.
namespace Tovin {

class Environment;

CameraBlock ComputeCameraBlock(const glm::mat4& projection, const glm::mat4& view);

// From the render size w x h (both non-zero).
ScreenBlock ComputeScreenBlock(uint32_t width, uint32_t height);

SceneBlock ComputeSceneBlock(const DirectionalLightRecord& mainLight, const glm::mat4& inverseView, float environmentIntensity);

// Copies the lights into the block, at most its capacity; more are dropped with one "Renderer" warning
// naming the kind, e.g. "SceneRenderer: 1500 point lights, 1024 drawn".
void FillPointLightBlock(PointLightBlock& block, const std::vector<PointLightRecord>& lights);
void FillSpotLightBlock(SpotLightBlock& block, const std::vector<SpotLightRecord>& lights);

// The ambient-occlusion constants that follow the frame: pixel scale, noise index, and the options copied in.
void UpdateGTAOFrameConstants(GTAOConstants& constants, const SceneRendererOptions& options, const CameraBlock& camera,
                              const ScreenBlock& screen, float farPlane);

// The camera as BeginScene copies it.
struct FrameCameraData {
    glm::mat4 Projection = glm::mat4(1.0f);        // reversed depth
    glm::mat4 CascadeProjection = glm::mat4(1.0f); // zero-to-one depth, for the cascade split
    glm::mat4 View = glm::mat4(1.0f);
    float Near = 0.1f;
    float Far = 1000.0f;
    float FieldOfView = 0.0f; // radians
    float Exposure = 0.8f;
};

// Everything a frame computes for the passes, filled by BeginScene in this order: camera, lights with the
// spot shadows, scene block, cascades. The blocks go up by value at the flush; Reset restores the camera,
// frustum, caster volumes, spot candidates and environment. Main thread.
struct SceneFrameData {
    SceneFrameData();

    void SetCamera(const FrameCameraData& camera);
    // Light arrays (clamped to their capacity), then the spot shadow selection and atlas packing over the
    // atlas width; drawLine, when set, gets the candidates' debug frusta. The spot block, the candidates and
    // the spot shadow block are SetLights' and Reset's to write: a frame that reuses the last selection
    // finds its results still in them.
    void SetLights(const SceneLights& lights, uint32_t atlasSize, const SpotFrustumLine& drawLine = {});
    void SetSceneBlock();
    void ComputeShadowCascades(const CascadeSettings& settings, uint32_t shadowMapSize);
    void Reset();

    FrameCameraData Camera;
    FrustumPlanes CameraFrustum{};
    PackedPlanes PackedCameraFrustum; // CameraFrustum packed for the submissions' tests
    Ref<Tovin::Environment> Environment;
    float EnvironmentIntensity = 1.0f;
    float SkyboxLod = 1.0f;
    SceneLights Lights; // the directional lights; the point and spot records are in their blocks

    Tovin::CameraBlock CameraBlock;
    Tovin::ScreenBlock ScreenBlock;
    Tovin::SceneBlock SceneBlock;
    Tovin::RendererBlock RendererBlock;
    Tovin::ShadowBlock ShadowBlock;
    std::unique_ptr<PointLightBlock> PointLights;
    std::unique_ptr<SpotLightBlock> SpotLights;
    std::unique_ptr<SpotShadowBlock> SpotShadows;
    std::vector<SpotShadowCandidate> SpotCandidates; // at most 16, best first
    CascadeRecords Cascades{};
    // The cascades' caster volumes side by side, for the shadow lists' culling.
    std::array<ShadowCasterVolume, ShadowCascadeCount> CasterVolumes{};
    std::array<PackedPlanes, ShadowCascadeCount> PackedCasterVolumes{}; // the same planes packed

private:
    // The last spot shadow selection, kept across frames: a frame whose spot records, camera and atlas are
    // the last one's takes its results instead of scoring every light again.
    struct SpotSelection {
        bool Valid = false;
        std::vector<SpotLightRecord> Input;  // the records as the scene gave them
        std::vector<SpotLightRecord> Output; // the same records as the selection left them
        std::vector<SpotShadowCandidate> Candidates;
        std::vector<glm::mat4> Matrices; // one per candidate
        glm::mat4 View = glm::mat4(1.0f);
        glm::mat4 Projection = glm::mat4(1.0f);
        uint32_t AtlasSize = 0;
    };
    // records/count: the scene's spot records that fit the block, not yet copied into it.
    bool ReuseSpotSelection(const SpotLightRecord* records, uint32_t count, uint32_t atlasSize);
    void KeepSpotSelection(uint32_t atlasSize);
    SpotSelection m_LastSpotSelection;
    bool m_SpotResultsInPlace = false; // the spot block, candidates and matrices hold the last selection's results
};

} // namespace Tovin
