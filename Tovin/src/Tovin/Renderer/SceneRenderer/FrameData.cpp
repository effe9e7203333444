/*
 * Turns the frame's camera, lights and options into the blocks the shaders read, and keeps them in
 * SceneFrameData. SetCamera comes first because the spot shadow selection and the cascades read
 * its camera. SetLights then supplies the directional light that SetSceneBlock and
 * ComputeShadowCascades take from slot 0. The spot selection is kept across frames: SetLights
 * compares its inputs byte for byte and either reuses the kept results or selects anew.
 */
#include "Tovin/Renderer/SceneRenderer/FrameData.h"

#include <algorithm>
#include <cstring>

#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/Environment.h"

namespace Tovin {

namespace {

// The records of a kind that fit its block; one warning a frame for those that do not.
template <typename Record>
uint32_t FittingLights(const std::vector<Record>& lights, const char* kind, uint32_t capacity)
{
    // The minimum is taken in size_t, before the narrowing, so a huge list cannot wrap to a small
    // count.
    const uint32_t count = uint32_t(std::min<size_t>(lights.size(), capacity));
    if (lights.size() > capacity)
        TV_CORE_WARN_TAG("Renderer", "SceneRenderer: {} {}, {} drawn", lights.size(), kind, count);
    return count;
}

// capacity must not exceed the length of block.Lights, since it is the only bound on the copy.
// Records from LightCount on keep whatever an earlier frame left there.
template <typename Block, typename Record>
void FillLightBlock(Block& block, const std::vector<Record>& lights, const char* kind, uint32_t capacity)
{
    const uint32_t count = FittingLights(lights, kind, capacity);
    block.LightCount = count;
    // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
    if (count)
        std::memcpy(block.Lights, lights.data(), count * sizeof(Record));
}

} // namespace

CameraBlock ComputeCameraBlock(const glm::mat4& p, const glm::mat4& view)
{
    CameraBlock block;
    block.ViewProjection = p * view;
    block.InverseView = glm::inverse(view);
    block.InverseProjection = glm::inverse(p);
    // The inverse of a product is the product of the inverses in reverse order, so the two
    // inverses above must already be set; this saves a third inversion.
    block.InverseViewProjection = block.InverseView * block.InverseProjection;
    block.Projection = p;
    block.View = view;
    // Scale and offset take a 0 to 1 screen coordinate to view space at depth 1, with y flipped.
    // For a centred projection with P[0][0] = 1 and P[1][1] = 2, x runs from -1 to 1 and y from
    // 0.5 down to -0.5.
    block.NdcToViewScale = {2.0f / p[0][0], -2.0f / p[1][1]};
    block.NdcToViewOffset = {-(1.0f - p[2][0]) / p[0][0], (1.0f + p[2][1]) / p[1][1]};
    // With P[2][2] = 0.0001 and P[3][2] = 0.1 the product is negative, so the pair becomes (-0.1,
    // -0.0001). Only the second value ever changes sign.
    const float depthScale = p[2][2] * (-p[3][2]) < 0.0f ? -p[2][2] : p[2][2];
    block.DepthLinearize = {-p[3][2], depthScale};
    block.TanHalfFov = {1.0f / p[0][0], 1.0f / p[1][1]};
    return block;
}

ScreenBlock ComputeScreenBlock(uint32_t width, uint32_t height)
{
    const float w = float(width), h = float(height);
    // The integer halves round down while the inverses do not: a width of 1921 gives HalfSize 960
    // but InvHalfSize 2 / 1921.
    return {{1.0f / w, 1.0f / h}, {w, h}, {2.0f / w, 2.0f / h}, {float(width / 2), float(height / 2)}};
}

SceneBlock ComputeSceneBlock(const DirectionalLightRecord& mainLight, const glm::mat4& inverseView, float environmentIntensity)
{
    SceneBlock block;
    block.MainLightDirection = mainLight.Direction;
    block.MainLightShadowAmount = mainLight.ShadowAmount;
    block.MainLightRadiance = mainLight.Radiance;
    block.MainLightIntensity = mainLight.Intensity;
    // The translation column of the inverse view is the camera's world position.
    block.CameraPosition = glm::vec3(inverseView[3]);
    block.EnvironmentIntensity = environmentIntensity;
    return block;
}

void FillPointLightBlock(PointLightBlock& block, const std::vector<PointLightRecord>& lights)
{
    FillLightBlock(block, lights, "point lights", MaxPointLights);
}

void FillSpotLightBlock(SpotLightBlock& block, const std::vector<SpotLightRecord>& lights)
{
    FillLightBlock(block, lights, "spot lights", MaxSpotLights);
}

void UpdateGTAOFrameConstants(GTAOConstants& constants, const SceneRendererOptions& options, const CameraBlock& camera,
                              const ScreenBlock& screen, float farPlane)
{
    constants.ViewPixelScale = camera.NdcToViewScale * (constants.HalfRes ? screen.InvHalfSize : screen.InvFullSize);
    // Advances the value left by the previous call, so the same constants must be passed each
    // frame; 63 wraps to 0.
    constants.NoiseIndex = options.GTAONoisePerFrame ? (constants.NoiseIndex + 1) % 64 : 0;
    constants.ShadowTolerance = options.GTAOShadowTolerance;
    constants.Quality = std::clamp(options.GTAOQuality, 1u, 3u);
    constants.FarPlane = farPlane;
    constants.Blend = options.GTAOBlend;
    constants.Flag = options.GTAOFlag ? 1 : 0;
}

SceneFrameData::SceneFrameData()
    : PointLights(std::make_unique<PointLightBlock>()), SpotLights(std::make_unique<SpotLightBlock>()),
      SpotShadows(std::make_unique<SpotShadowBlock>())
{
    // Slots that no selection has written yet hold zero matrices.
    std::memset(SpotShadows.get(), 0, sizeof(SpotShadowBlock));
}

void SceneFrameData::SetCamera(const FrameCameraData& camera)
{
    Camera = camera;
    CameraFrustum = ExtractFrustumPlanes(camera.Projection * camera.View);
    PackedCameraFrustum = PackedPlanes::Pack(CameraFrustum.data(), uint32_t(CameraFrustum.size()));
    CameraBlock = ComputeCameraBlock(camera.Projection, camera.View);
}

void SceneFrameData::SetLights(const SceneLights& lights, uint32_t atlasSize, const SpotFrustumLine& drawLine)
{
    // The point and spot records live in their blocks; only the directional lights are kept beside them.
    Lights.DirectionalLights = lights.DirectionalLights;
    FillPointLightBlock(*PointLights, lights.PointLights);
    // The spot records are compared with the last selection's where the scene holds them: a frame that reuses
    // it copies nothing while the selection's results are still in place. The debug frusta are drawn by the
    // selection itself.
    const uint32_t spotCount = FittingLights(lights.SpotLights, "spot lights", MaxSpotLights);
    if (!drawLine && ReuseSpotSelection(lights.SpotLights.data(), spotCount, atlasSize))
        return;
    // The block is about to be overwritten, so it stops counting as the kept results until
    // KeepSpotSelection sets the flag again.
    m_SpotResultsInPlace = false;
    SpotLights->LightCount = spotCount;
    if (spotCount)
        std::memcpy(SpotLights->Lights, lights.SpotLights.data(), spotCount * sizeof(SpotLightRecord));
    // Taken before the selection, which changes the block's records in place; the next frame's
    // scene records have to be compared with the unchanged ones.
    m_LastSpotSelection.Input.assign(SpotLights->Lights, SpotLights->Lights + SpotLights->LightCount);
    const SpotShadowView view{Camera.View, Camera.Projection, CameraFrustum};
    SelectSpotShadows(SpotLights->Lights, SpotLights->LightCount, view, atlasSize, SpotCandidates, *SpotShadows, drawLine);
    KeepSpotSelection(atlasSize);
}

namespace {

// Compares bits, not values: 0.0 and -0.0 differ, which here only costs a new selection.
template <typename T>
bool SameBytes(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

} // namespace

// On true the spot block, candidates and matrices hold the results for these records; on false
// nothing has been changed.
bool SceneFrameData::ReuseSpotSelection(const SpotLightRecord* records, uint32_t count, uint32_t atlasSize)
{
    SpotSelection& last = m_LastSpotSelection;
    // The count is compared before the records, so memcmp stays inside the kept array. The frustum
    // needs no test of its own, as SetCamera derives it from these two matrices.
    if (!last.Valid || last.AtlasSize != atlasSize || last.Input.size() != count || !SameBytes(last.View, Camera.View) ||
        !SameBytes(last.Projection, Camera.Projection) ||
        (count && std::memcmp(last.Input.data(), records, count * sizeof(SpotLightRecord)) != 0))
        return false;
    if (m_SpotResultsInPlace)
        return true;
    // Reached when the inputs match but the results were displaced, as after Reset: they are
    // copied back from the kept selection.
    SpotLights->LightCount = count;
    if (count)
        std::memcpy(SpotLights->Lights, last.Output.data(), count * sizeof(SpotLightRecord));
    SpotCandidates = last.Candidates;
    std::copy(last.Matrices.begin(), last.Matrices.end(), SpotShadows->ViewProjection);
    m_SpotResultsInPlace = true;
    return true;
}

// After a selection over the input SetLights kept: the block's records are its output.
void SceneFrameData::KeepSpotSelection(uint32_t atlasSize)
{
    SpotSelection& last = m_LastSpotSelection;
    last.Output.assign(SpotLights->Lights, SpotLights->Lights + SpotLights->LightCount);
    last.Candidates = SpotCandidates;
    // Candidate i's matrix is in slot i, so 3 candidates keep 3 matrices instead of all 1024.
    last.Matrices.assign(SpotShadows->ViewProjection, SpotShadows->ViewProjection + SpotCandidates.size());
    last.View = Camera.View;
    last.Projection = Camera.Projection;
    last.AtlasSize = atlasSize;
    last.Valid = true;
    m_SpotResultsInPlace = true;
}

// EnvironmentIntensity is read here, so it must be set before this call.
void SceneFrameData::SetSceneBlock()
{
    SceneBlock = ComputeSceneBlock(Lights.DirectionalLights[0], CameraBlock.InverseView, EnvironmentIntensity);
}

void SceneFrameData::ComputeShadowCascades(const CascadeSettings& settings, uint32_t shadowMapSize)
{
    CascadeInput input;
    input.View = Camera.View;
    input.CascadeProjection = Camera.CascadeProjection;
    input.Near = Camera.Near;
    input.Far = Camera.Far;
    input.LightDirection = Lights.DirectionalLights[0].Direction;
    input.ShadowMapSize = shadowMapSize;
    ComputeCascades(input, settings, Cascades);
    for (uint32_t i = 0; i < ShadowCascadeCount; i++) {
        RendererBlock.CascadeSplitDepths[int(i)] = Cascades[i].SplitDepth;
        ShadowBlock.ViewProjection[i] = Cascades[i].ViewProjection;
        CasterVolumes[i] = Cascades[i].CasterVolume;
        // Packs just the planes this volume uses; Pack verifies that they fit.
        PackedCasterVolumes[i] = PackedPlanes::Pack(CasterVolumes[i].Planes, CasterVolumes[i].PlaneCount);
    }
}

// The kept spot selection survives; only its in-place flag is dropped, because the candidates are
// emptied. The next SetLights with equal inputs restores them without selecting again.
void SceneFrameData::Reset()
{
    Camera = FrameCameraData();
    CameraFrustum = {};
    PackedCameraFrustum = {};
    for (uint32_t i = 0; i < ShadowCascadeCount; i++)
        Cascades[i].CasterVolume = CasterVolumes[i] = ShadowCasterVolume();
    PackedCasterVolumes = {};
    SpotCandidates.clear();
    m_SpotResultsInPlace = false;
    Environment = nullptr;
}

} // namespace Tovin
