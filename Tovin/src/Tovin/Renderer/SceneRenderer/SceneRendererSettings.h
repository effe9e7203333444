#pragma once

#include <cstdint>

#include <glm/glm.hpp>

namespace Tovin {

// How a scene renderer is built; copied at construction and never changed afterwards.
struct SceneRendererSpecification {
    float RenderScale = 1.0f;   // applied by SetViewportSize to the requested size
    bool ReservedFlag0 = false; // carried, not read
    bool ReservedFlag1 = true;
    bool ReservedFlag2 = true;
    uint32_t RendererFlagMode = 2; // 2 sets the renderer block's RendererValue1 to 1, anything else 0
    uint32_t ShadowResolution = 3; // shadow map size: 1 gives 1024, 2 gives 2048, anything else 4096 texels
    bool AOOverride = true;        // with AOOverrideMode 1: ambient occlusion on whatever AOMode says
    uint32_t AOOverrideMode = 1;
    uint32_t AOMode = 2;  // 0 off, 1 on at half resolution, 2 on at full resolution
    uint32_t SSRMode = 0; // screen-space reflections: 0 off, 1 half resolution, 2 full resolution
    bool ReservedFlag3 = true;
    bool EnableSMAA = true;
    uint32_t NumShadowCascades = 2; // layers of the cascade shadow image and shadow passes per frame
    bool EnableEdgeDetection = false;
    bool EnableJumpFlood = false; // jump-flood selection outline and its composite
    uint32_t ViewportWidth = 0;   // render size before the first SetViewportSize; 0 x 0 follows the window
    uint32_t ViewportHeight = 0;
    bool Immediate = false; // commands run inline on the flushing thread; EndScene does not flush
};

// Run-time switches, changed by callers through SceneRenderer::GetOptions.
struct SceneRendererOptions {
    bool ShowGrid = true;
    bool ShowSelectedInWireframe = false;
    bool ShowAnimationDebug = false; // bones in the scene and the animation-debug overlay
    glm::vec4 BoneColor = {0.325f, 0.909f, 0.996f, 1.0f};
    glm::vec4 SelectedBoneColor = {1.0f, 0.5f, 0.0f, 1.0f};
    bool ShowPhysicsColliders = false;
    uint32_t PhysicsColliderView = 0; // 0: colliders of selected entities only, else all
    bool ShowCollidersOnTop = false;
    glm::vec4 SimpleColliderColor = {0.2f, 1.0f, 0.2f, 1.0f};
    glm::vec4 ComplexColliderColor = {0.5f, 0.5f, 1.0f, 1.0f};
    bool EnableShadowCulling = true;
    bool EnableFrustumCulling = true;
    bool ReservedOption0 = false; // carried, not read
    bool ShowSpotShadowFrusta = false;
    bool ShowMujocoColliders = false;
    uint32_t MujocoCollidersView = 1; // carried, not read
    float GTAOShadowTolerance = 1.0f;
    bool EnableGTAO = false; // from the creation record's AOMode and AOOverride
    bool GTAOBentNormals = false;
    bool GTAONoisePerFrame = false;
    uint32_t GTAOQuality = 1; // clamped to 1..3
    uint32_t GTAODenoisePasses = 4;
    float GTAODepthSigma = 0.05f;
    bool AOCompositeFlag = false;
    bool GTAOFlag = false;
    float GTAOBlend = 0.5f;
    bool ShowAODebug = false;
    bool EnableSSR = false; // from the creation record's SSRMode
    uint32_t ReflectionOcclusionMethod = 0; // value of the shader macro __TV_REFLECTION_OCCLUSION_METHOD
};

// Pushed unchanged to the ambient-occlusion program: 80 bytes.
struct GTAOConstants {
    glm::vec2 ViewPixelScale = {0.0f, 0.0f};
    float EffectRadius = 0.5f;
    float EffectFalloffRange = 0.62f;
    float RadiusMultiplier = 1.46f;
    float FinalValuePower = 2.2f;
    float DenoiseBlurBeta = 1.2f;
    uint8_t HalfRes = 0;
    uint8_t Padding0[3] = {};
    float SampleDistributionPower = 2.0f;
    float ThinOccluderCompensation = 0.0f;
    float DepthMIPSamplingOffset = 3.3f;
    int32_t NoiseIndex = 0;
    float ShadowTolerance = 1.0f;
    uint32_t Quality = 1;
    float FarPlane = 1000.0f; // the camera's far plane, per frame
    float Blend = 0.5f;
    uint32_t Flag = 0;
    uint8_t Padding1[12] = {};
};
static_assert(sizeof(GTAOConstants) == 80);

// Pushed unchanged to the reflection program: 52 bytes. The unnamed values are that program's parameters,
// passed as stored.
struct SSRParams {
    glm::vec2 HiZUvFactor = {0.0f, 0.0f}; // the render size over the hierarchical-depth size
    float Param0 = 0.1f;
    float Param1 = 0.15f;
    float Param2 = 0.7f;
    float Param3 = 0.8f;
    float Param4 = 0.1f;
    uint32_t Param5 = 70;
    uint32_t HiZMipValue = 0; // written by BeginScene
    float Param6 = 1.0f;
    uint32_t HalfRes = 1; // from the creation record's SSRMode
    uint32_t Param7 = 1;
    float Param8 = 1.0f;
};
static_assert(sizeof(SSRParams) == 52);

struct BloomSettings {
    bool Enabled = true;
    float Threshold = 1.25f;
    float Knee = 0.1f;
    float UpsampleScale = 1.0f;
    float Intensity = 1.0f;
    float DirtIntensity = 1.0f;
};

struct DOFSettings {
    bool Enabled = false;
    float FocusDistance = 0.0f;
    float BlurSize = 1.0f;
};

// Anti-aliasing parameters, passed to its programs in this order (the percentage divided by 100).
struct SMAASettings {
    bool Enabled = true; // from the creation record's EnableSMAA
    uint32_t Mode = 0;
    float Threshold = 0.1f;
    float ContrastFactor = 2.0f;
    uint32_t CornerRoundingPercent = 25;
};

// What the last flush drew; GpuTimeMs is the GPU time of the frame's command buffer.
struct DrawStatistics {
    uint32_t DrawCallCount = 0;
    uint32_t MeshCount = 0; // equal to DrawCallCount
    uint32_t InstanceCount = 0;
    uint32_t SavedDrawCount = 0; // instances drawn without a draw of their own
    float GpuTimeMs = 0.0f;
};

} // namespace Tovin
