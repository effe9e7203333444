/*
 * Gathers on the CPU what a frame needs when a scene begins, then hands it to the GPU at flush.
 * BeginScene fills m_FrameData from the camera, the scene's sky and its lights, and points the
 * material passes at this frame's images. UploadFrameData later copies those blocks into render
 * commands, so the next frame may overwrite m_FrameData before the commands have run. The const
 * getters at the end read the same m_FrameData, so they answer for the scene last begun.
 */
#include "Tovin/Renderer/SceneRenderer.h"

#include <cstring>
#include <utility>
#include <vector>

#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer/ScenePrepare.h"
#include "Tovin/Renderer/StorageBufferSet.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Renderer/UniformBufferSet.h"
#include "Tovin/Scene/Scene.h"

// BeginScene's per-frame data and the flush's upload of it.
namespace Tovin {

namespace {

// One render-thread write of a block copied now into the set's buffer of the render thread's frame.
template <typename Block>
void SubmitUniformWrite(const Ref<SceneRenderer>& renderer, const Ref<RenderCommandBuffer>& commandBuffer,
                        const Ref<UniformBufferSet>& set, const Block& block)
{
    // The lambda holds its own copy of the block, so m_FrameData may change before the command
    // runs. The body never uses renderer; the captured Ref keeps that object alive until then.
    Renderer::Submit([renderer, commandBuffer, set, block]() { set->Get()->SetData(commandBuffer, &block, sizeof(Block)); });
}

} // namespace

// The steps depend on each other: old static submissions are filed before the culling volumes
// change, a pending resize is applied before the tile counts and GTAO constants are read, and the
// cascades come last, once camera and lights are in m_FrameData.
void SceneRenderer::BeginScene(const SceneRendererCamera& camera)
{
    SceneRendererResources& r = m_Resources;
    m_InScene = true;
    m_LastMaterial = {}; // materials may have changed since the last frame
    // The waiting run was culled by the last scene's volumes; it is filed under them, and the next static
    // submission, not a repeat of it, compares the volumes that change below.
    FileStaticSubmitRun();
    m_StaticSubmitRun.Open = false;
    m_StaticCulling.EndFrame();
    // On false, nothing below runs: the camera, lights and cascades are not set for this scene,
    // though m_InScene is already true.
    if (!LatchResources())
        return;

    // An odd number of denoise passes ends in the second image.
    r.AODebugImage = m_Options.GTAODenoisePasses % 2 ? r.GTAODenoiseImage : r.GTAOImage;
    // The inputs' names are made once: most are too long for a string's own room, and each frame sets them.
    static const std::string aoDebugName = "u_AODebugTexture", radianceName = "u_EnvRadianceTex",
                             irradianceName = "u_EnvIrradianceTex";
    // The four composite variants get the same image, so the AO debug view does not depend on
    // which of them draws. With 3 denoise passes it is GTAODenoiseImage; with 0 or 2 it is
    // GTAOImage.
    r.CompositeMaterialPass->SetInput(aoDebugName, r.AODebugImage);
    r.CompositeAODebugMaterialPass->SetInput(aoDebugName, r.AODebugImage);
    r.CompositeNoDirtMaterialPass->SetInput(aoDebugName, r.AODebugImage);
    r.CompositeNoDirtOpaqueMaterialPass->SetInput(aoDebugName, r.AODebugImage);
    PrepareScreenSpaceInputs();

    FrameCameraData frameCamera;
    frameCamera.Projection = camera.Camera.GetProjectionMatrix();
    // The cascades get a standard-depth projection of their own, because the scene's depth buffer
    // runs the other way: it is cleared to 0 and nearer surfaces have larger values.
    frameCamera.CascadeProjection = camera.Camera.GetStandardDepthProjectionMatrix();
    frameCamera.View = camera.ViewMatrix;
    frameCamera.Near = camera.Near;
    frameCamera.Far = camera.Far;
    frameCamera.FieldOfView = camera.FOV;
    frameCamera.Exposure = camera.Camera.GetExposure();
    m_FrameData.SetCamera(frameCamera);

    // The scene's sky and lights as its prepare step left them; no scene or no sky: black, intensity 0.
    const SceneSkyComponent* sky = m_Scene ? m_Scene->GetSceneEntity().TryGetComponent<SceneSkyComponent>() : nullptr;
    m_FrameData.Environment = sky ? sky->Environment : nullptr;
    m_FrameData.EnvironmentIntensity = sky ? sky->Intensity : 0.0f;
    m_FrameData.SkyboxLod = sky ? sky->SkyboxLod : 1.0f;
    const Ref<TextureCube>& black = Renderer::GetBlackCubeTexture();
    const Ref<Environment>& environment = m_FrameData.Environment;
    // Each map falls back to the black cube on its own, so an environment with only one of the two
    // still gives both inputs a texture.
    const Ref<TextureCube> radiance = environment && environment->RadianceMap ? environment->RadianceMap : black;
    const Ref<TextureCube> irradiance = environment && environment->IrradianceMap ? environment->IrradianceMap : black;
    for (const Ref<MaterialPass>& pass : {r.GeometryMaterialPass, r.GeometryAnimMaterialPass}) {
        pass->SetInput(radianceName, radiance);
        pass->SetInput(irradianceName, irradiance);
    }

    // Without a resize the screen block of an earlier frame still holds, so it is recomputed only
    // when one was applied.
    if (ApplyPendingResize())
        m_FrameData.ScreenBlock = ComputeScreenBlock(m_Width, m_Height);

    // Only logs; the frame goes on either way. The command buffer is captured by value, so the
    // check sees the one in use now even if it runs later on the render thread.
    auto checkCommandBuffer = [commandBuffer = r.CommandBuffer]() {
        if (!commandBuffer)
            TV_ERROR("CRITICAL: m_CommandBuffer is NULL in BeginScene!");
    };
    if (m_Specification.Immediate)
        checkCommandBuffer();
    else
        Renderer::Submit(std::move(checkCommandBuffer));

    // Without a scene these default lights are passed on, so lights from a previous scene do not
    // linger in m_FrameData.
    static const SceneLights NoLights;
    SpotFrustumLine drawLine;
    if (m_Options.ShowSpotShadowFrusta)
        drawLine = [this](const glm::vec3& from, const glm::vec3& to, const glm::vec4& colour) {
            m_DebugRenderer->DrawLine(from, to, colour);
        };
    m_FrameData.SetLights(m_Scene ? m_Scene->GetLightEnvironment() : NoLights, r.ShadowMapSize, drawLine);
    // Takes no arguments, so whatever it draws on must already be in m_FrameData; keep it after
    // the environment and the lights.
    m_FrameData.SetSceneBlock();

    if (m_Options.EnableGTAO)
        UpdateGTAOFrameConstants(m_GTAOConstants, m_Options, m_FrameData.CameraBlock, m_FrameData.ScreenBlock,
                                 m_FrameData.Camera.Far);

    m_FrameData.RendererBlock.LightTileCountX = r.LightTileCount.x;
    m_FrameData.RendererBlock.LightTileCountY = r.LightTileCount.y;
    m_FrameData.RendererBlock.RendererValue1 = m_Specification.RendererFlagMode == 2 ? 1 : 0;
    m_FrameData.ComputeShadowCascades({CascadeSplitLambda, CascadeFarOffset, CascadeNearOffset, CascadeOriginBlend},
                                      r.ShadowMapSize);
}

// The uniform and light blocks are recorded between Begin and End of the upload command buffer.
// Transforms, object indexes and bones go into r.CommandBuffer instead, as the upload buffer has
// been submitted by then.
void SceneRenderer::UploadFrameData()
{
    SceneRendererResources& r = m_Resources;
    const Ref<SceneRenderer> self(this);
    const Ref<RenderCommandBuffer>& upload = r.UploadCommandBuffer;
    upload->Begin();
    SubmitUniformWrite(self, upload, r.CameraBuffer, m_FrameData.CameraBlock);
    SubmitUniformWrite(self, upload, r.SceneBuffer, m_FrameData.SceneBlock);
    SubmitUniformWrite(self, upload, r.ScreenBuffer, m_FrameData.ScreenBlock);
    SubmitUniformWrite(self, upload, r.ShadowBuffer, m_FrameData.ShadowBlock);
    SubmitUniformWrite(self, upload, r.RendererBuffer, m_FrameData.RendererBlock);
    // Only the used part of the light blocks goes up: copying the whole point, spot and spot-shadow blocks
    // would move 192 KiB a frame.
    const uint32_t pointBytes = PointLightBlock::UsedSize(m_FrameData.PointLights->LightCount);
    const uint32_t spotCount = m_FrameData.SpotLights->LightCount;
    const uint32_t spotBytes = SpotLightBlock::UsedSize(spotCount);
    // One 64-byte matrix per spot light: 3 lights give 192 bytes.
    const uint32_t shadowBytes = spotCount * uint32_t(sizeof(glm::mat4));
    // One allocation carries the three light blocks back to back: points at 0, spots at
    // pointBytes, shadow matrices at pointBytes + spotBytes. The command below reads them at the
    // same offsets, so the two must change together.
    std::vector<uint8_t> lightData(pointBytes + spotBytes + shadowBytes);
    std::memcpy(lightData.data(), m_FrameData.PointLights.get(), pointBytes);
    std::memcpy(lightData.data() + pointBytes, m_FrameData.SpotLights.get(), spotBytes);
    if (shadowBytes)
        std::memcpy(lightData.data() + pointBytes + spotBytes, m_FrameData.SpotShadows.get(), shadowBytes);
    Renderer::Submit([self, upload, pointSet = r.PointLightBuffer, spotSet = r.SpotLightBuffer, shadowSet = r.SpotShadowBuffer,
                      pointBytes, spotBytes, shadowBytes, data = std::move(lightData)]() {
        pointSet->Get()->SetData(upload, data.data(), pointBytes);
        spotSet->Get()->SetData(upload, data.data() + pointBytes, spotBytes);
        shadowSet->Get()->SetData(upload, data.data() + pointBytes + spotBytes, shadowBytes);
    });
    upload->End();
    upload->Submit();

    m_DrawLists.WarnOverflow();
    // Has to run before the transforms are moved out of m_DrawLists below.
    m_DrawLists.BuildObjectIndexes(uint32_t(m_FrameData.SpotCandidates.size()), m_ObjectIndexes);
    if (!m_DrawLists.Transforms.empty()) {
        // The vectors are moved, not copied, into the command. It is mutable so that it can move
        // them on to the staging object, which it shares ownership of, once their contents are
        // uploaded.
        Renderer::Submit([self, commandBuffer = r.CommandBuffer, transformSet = r.InstanceTransformBuffer,
                          indexSet = r.ObjectIndexBuffer, staging = m_UploadStaging, transforms = std::move(m_DrawLists.Transforms),
                          indexes = std::move(m_ObjectIndexes)]() mutable {
            transformSet->Get()->SetData(commandBuffer, transforms.data(), uint32_t(transforms.size() * sizeof(InstanceTransform)));
            indexSet->Get()->SetData(commandBuffer, indexes.data(), uint32_t(indexes.size() * sizeof(uint32_t)));
            staging->Transforms.GiveBack(std::move(transforms));
            staging->ObjectIndexes.GiveBack(std::move(indexes));
        });
        // The moved-out members are replaced from the staging. The command above may not have run
        // yet, so these need not be the vectors it gives back.
        m_DrawLists.Transforms = m_UploadStaging->Transforms.Take();
        m_ObjectIndexes = m_UploadStaging->ObjectIndexes.Take();
    }

    m_DrawLists.BuildBoneMatrices(m_BoneStaging);
    if (!m_BoneStaging.empty()) {
        Renderer::Submit([self, commandBuffer = r.CommandBuffer, set = r.BoneTransformBuffer, staging = m_UploadStaging,
                          bones = std::move(m_BoneStaging)]() mutable {
            set->Get()->SetData(commandBuffer, bones.data(), uint32_t(bones.size() * sizeof(glm::mat4)));
            staging->BoneMatrices.GiveBack(std::move(bones));
        });
        m_BoneStaging = m_UploadStaging->BoneMatrices.Take();
    }
}

// Asks the first directional light only. A negative intensity counts as lit, and -0.0 as unlit
// because it compares equal to 0.
bool SceneRenderer::MainLightCastsShadows() const
{
    const DirectionalLightRecord& light = m_FrameData.Lights.DirectionalLights[0];
    // A NaN intensity counts as lit.
    return !(light.Intensity == 0.0f) && light.CastShadows;
}

uint32_t SceneRenderer::SpotShadowCandidateCount() const { return uint32_t(m_FrameData.SpotCandidates.size()); }

// The candidate must be below SpotShadowCandidateCount(), as it indexes the list directly. The
// result holds the tile's x and y, with its side length in z.
glm::uvec3 SceneRenderer::SpotShadowTile(uint32_t candidate) const
{
    const SpotShadowCandidate& c = m_FrameData.SpotCandidates[candidate];
    return {c.TileX, c.TileY, c.TileSize};
}

// Radiance keeps its default without an environment and may be null with one; unlike BeginScene,
// this does not put the black cube in its place.
SceneRenderer::SkyboxState SceneRenderer::GetSkyboxState() const
{
    SkyboxState state;
    if (m_FrameData.Environment)
        state.Radiance = m_FrameData.Environment->RadianceMap;
    state.Intensity = m_FrameData.EnvironmentIntensity;
    state.Lod = m_FrameData.SkyboxLod;
    return state;
}

float SceneRenderer::GetCameraExposure() const { return m_FrameData.Camera.Exposure; }

} // namespace Tovin
