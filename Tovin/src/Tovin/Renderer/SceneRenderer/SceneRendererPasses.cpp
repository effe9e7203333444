/*
 * Records one frame of the scene into the command buffer. FlushDrawList opens the buffer, computes
 * the cascades' caster rects, uploads the frame data and calls RecordPasses; without resources or
 * with a zero size it only clears two targets. The passes hand nothing to each other directly:
 * they meet in m_Resources, where an earlier pass's target or buffer is bound to a later pass's
 * material, so moving a call changes what the later pass reads. The draws come from m_DrawLists,
 * which has to be complete before the rects and the upload.
 */
#include "Tovin/Renderer/SceneRenderer.h"

#include <cmath>

#include "Tovin/Core/Time.h"
#include "Tovin/Renderer/ComputePass.h"
#include "Tovin/Renderer/Environment.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/PipelineCompute.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer/ShadowCasterRects.h"
#include "Tovin/Renderer/StorageBufferSet.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"

// The flush's pass recording: clears, shadows, depth, light culling, skybox, geometry, outline, bloom and
// the composite with its overlays, in this order, into the frame's command buffer.
namespace Tovin {

namespace {

// Vulkan stage and access bits of the light-culling barrier.
constexpr uint32_t ComputeShaderStage = 0x800;
constexpr uint32_t FragmentShaderStage = 0x80;
constexpr uint32_t ShaderReadAccess = 0x20;
constexpr uint32_t ShaderWriteAccess = 0x40;

} // namespace

// The order carries the data. The depth pre-pass fills the depth output that the hierarchical
// depth and the GTAO prefilter sample, and pre-integration samples the hierarchical depth.
// Pre-convolution and the bloom prefilter both read the skybox pass's colour output, so their
// place in this list decides which state of the scene colour they see.
void SceneRenderer::RecordPasses()
{
    ClearPass();
    DirShadowMapPass();
    SpotShadowMapPass();
    DepthPrePass();
    HierarchicalDepthPass();
    PreIntegrationPass();
    LightCullingPass();
    SkyboxPass();
    GeometryPass();
    if (m_Options.EnableGTAO) {
        GTAOPrefilterDepthsPass();
        GTAOPass();
        GTAODenoisePass();
        AOCompositePass();
    }
    PreConvolutionPass();
    if (m_Specification.EnableJumpFlood)
        JumpFloodPass();
    if (m_Options.EnableSSR) {
        SSRPass();
        SSRCompositePass();
    }
    BloomComputePass();
    CompositePass();
}

// Draws nothing: the clear made when the pass begins is the whole effect.
void SceneRenderer::ClearRenderPass(const Ref<RenderPass>& renderPass, bool explicitClear)
{
    Renderer::BeginRenderPass(m_Resources.CommandBuffer, renderPass, explicitClear);
    Renderer::EndRenderPass(m_Resources.CommandBuffer);
}

// Both targets start the frame cleared, so DepthPrePass and CompositePass begin them later without
// passing explicitClear.
void SceneRenderer::ClearPass()
{
    ClearRenderPass(m_Resources.PreDepthRenderPass, true);
    ClearRenderPass(m_Resources.CompositeRenderPass, true);
}

// Gives each cascade a render pass of its own and draws the static casters and then the rigged
// ones inside it, so the region is cleared once and both kinds share the depth.
void SceneRenderer::DirShadowMapPass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    Renderer::BeginTimerQuery(commandBuffer, "DirShadowMapPass");
    const uint32_t cascades = m_Specification.NumShadowCascades;
    // Each cascade clears what its last draws reached and draws only where this frame's casters reach: the
    // map's other texels hold the cleared depth already. A map of 4096 texels a side is 64 MiB, and
    // the casters of a cascade that spans the view's far part cover a small part of it.
    if (MainLightCastsShadows()) {
        for (uint32_t cascade = 0; cascade < cascades; cascade++) {
            Renderer::BeginTimerQuery(commandBuffer, fmt::format("DirShadowMapPass-Cascade({})", cascade));
            const Ref<RenderPass>& pass = r.DirShadowRenderPasses[cascade];
            const TexelRect& drawn = m_CascadeCasterRects[cascade];
            // BeginDraw takes the rect about to be drawn and answers with the one to clear. It has
            // to get the same rect the pass draws in: texels drawn outside the registered rect
            // would not be cleared later and would stay in the map as old shadows.
            Renderer::BeginDepthRenderPass(commandBuffer, pass, r.ShadowCascadesRegions->BeginDraw(cascade, r.DirShadowWriter, drawn), drawn);
            Renderer::BindPassPipeline(commandBuffer, r.DirShadowMaterialPasses[cascade]);
            DrawCascadeCasters(cascade, false);
            Renderer::BindPassPipeline(commandBuffer, r.DirShadowAnimMaterialPasses[cascade]);
            DrawCascadeCasters(cascade, true);
            Renderer::EndRenderPass(commandBuffer);
            Renderer::EndTimerQuery(commandBuffer);
        }
    } else {
        // Without a shadow-casting main light the cascades are still visited, to clear what an
        // earlier frame drew and to register an empty rect for this one. Skipping the loop would
        // leave the old depth in the maps.
        for (uint32_t cascade = 0; cascade < cascades; cascade++) {
            const Ref<RenderPass>& pass = r.DirShadowRenderPasses[cascade];
            Renderer::BeginDepthRenderPass(commandBuffer, pass, r.ShadowCascadesRegions->BeginDraw(cascade, r.DirShadowWriter, {}), {});
            Renderer::EndRenderPass(commandBuffer);
        }
    }
    Renderer::EndTimerQuery(commandBuffer);
}

// Unites the candidates' tiles into one rect, registers it, and draws all candidates in a single
// render pass over the atlas. SpotShadowTile is asked twice per candidate and has to answer the
// same both times: the first answer decides the region, the second where the draws go.
void SceneRenderer::SpotShadowMapPass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    const uint32_t candidates = SpotShadowCandidateCount();
    // The atlas clears the tiles its last draws used and draws in this frame's, as the cascades do.
    TexelRect drawn;
    for (uint32_t candidate = 0; candidate < candidates; candidate++) {
        const glm::uvec3 tile = SpotShadowTile(candidate);
        // A tile is x, y and side, turned into corners here: (1024, 0, 512) becomes {1024, 0,
        // 1536, 512}.
        drawn = drawn.United({tile.x, tile.y, tile.x + tile.z, tile.y + tile.z});
    }
    const Ref<RenderPass>& pass = r.SpotShadowRenderPass;
    const TexelRect clear = r.SpotShadowAtlasRegions->BeginDraw(0, r.SpotShadowWriter, drawn);
    // BeginDraw has run by now, so a frame without candidates still clears the tiles of the last
    // one; only the timer and the draws are left out.
    if (candidates == 0) {
        Renderer::BeginDepthRenderPass(commandBuffer, pass, clear, drawn);
        Renderer::EndRenderPass(commandBuffer);
        return;
    }
    Renderer::BeginTimerQuery(commandBuffer, "SpotShadowMapPass");
    Renderer::BeginDepthRenderPass(commandBuffer, pass, clear, drawn);
    for (uint32_t candidate = 0; candidate < candidates; candidate++) {
        const glm::uvec3 tile = SpotShadowTile(candidate);
        // The viewport fits the light's view into its tile and the scissor cuts at the same edges;
        // without them the casters of one light would land in the tiles of others.
        Renderer::SetViewport(commandBuffer, tile.x, tile.y, tile.z, tile.z);
        Renderer::SetScissor(commandBuffer, tile.x, tile.y, tile.z, tile.z);
        // Bound again for each candidate, because one with rigged casters leaves the skinned
        // program bound.
        Renderer::BindPassPipeline(commandBuffer, r.SpotShadowMaterialPass);
        DrawSpotCasters(candidate, false);
        // Rigged casters need the skinned program's inputs, bone matrices among them.
        if (HasRiggedSpotCasters(candidate)) {
            Renderer::BindPassPipeline(commandBuffer, r.SpotShadowAnimMaterialPass);
            DrawSpotCasters(candidate, true);
        }
    }
    Renderer::EndRenderPass(commandBuffer);
    Renderer::EndTimerQuery(commandBuffer);
}

// Lays down the depth before any shading. Its output is bound to the first hierarchical-depth
// material and to both GTAO prefilter materials, so geometry left out here is missing from those
// effects too.
void SceneRenderer::DepthPrePass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    Renderer::BeginTimerQuery(commandBuffer, "DepthPrePass");
    Renderer::BeginRenderPass(commandBuffer, r.PreDepthRenderPass);
    Renderer::BindPassPipeline(commandBuffer, r.PreDepthMaterialPass);
    DrawDepthOnly(false);
    Renderer::BindPassPipeline(commandBuffer, r.PreDepthAnimMaterialPass);
    DrawDepthOnly(true);
    Renderer::EndRenderPass(commandBuffer);
    Renderer::EndTimerQuery(commandBuffer);
}

void SceneRenderer::LightCullingPass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    Renderer::BeginTimerQuery(commandBuffer, "LightCullingPass");
    Renderer::BeginComputePass(commandBuffer, r.LightCullingPass);
    Renderer::DispatchCompute(commandBuffer, r.LightCullingPass, r.LightCullingMaterial, r.LightCullingWorkGroups);
    Renderer::EndComputePass(commandBuffer, r.LightCullingPass);
    // Makes the compute writes to this frame's index buffer visible to the fragment stage. Without
    // the barrier, shading could read indices that are only half written.
    r.LightCullingPipeline->TransitionStorageBuffer(commandBuffer, r.VisibleLightIndexBuffer->GetForApplicationFrame(),
                                                    ComputeShaderStage, ShaderWriteAccess, FragmentShaderStage, ShaderReadAccess);
    Renderer::EndTimerQuery(commandBuffer);
}

void SceneRenderer::SkyboxPass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    Renderer::BeginRenderPass(commandBuffer, r.SkyboxRenderPass);
    Renderer::BindPassPipeline(commandBuffer, r.SkyboxMaterialPass);
    const SkyboxState sky = GetSkyboxState();
    r.SkyboxMaterial->SetFloat("u_Uniforms.TextureLod", sky.Lod);
    r.SkyboxMaterial->SetFloat("u_Uniforms.Intensity", sky.Intensity);
    // A sky without a radiance map gets the black cube, so the shader's slot is filled and the
    // background samples as black.
    r.SkyboxMaterial->SetTextureCube("u_Texture", sky.Radiance ? sky.Radiance : Renderer::GetBlackCubeTexture());
    Renderer::BeginTimerQuery(commandBuffer, "Skybox");
    Renderer::SubmitFullscreenQuad(commandBuffer, r.SkyboxPipeline, r.SkyboxMaterial);
    Renderer::EndTimerQuery(commandBuffer);
    Renderer::EndRenderPass(commandBuffer);
}

// Runs two render passes. The selected entries go to a target of their own first; the scene
// follows, static and dynamic entries under one pipeline and rigged ones after the switch to the
// skinned one. The rigged sweep has no timer of its own and counts only in the outer one.
void SceneRenderer::GeometryPass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    Renderer::BeginTimerQuery(commandBuffer, "GeometryPass");
    Renderer::BeginRenderPass(commandBuffer, r.SelectedGeometryRenderPass);
    Renderer::BindPassPipeline(commandBuffer, r.SelectedGeometryMaterialPass);
    DrawSelected(false);
    Renderer::BindPassPipeline(commandBuffer, r.SelectedGeometryAnimMaterialPass);
    DrawSelected(true);
    Renderer::EndRenderPass(commandBuffer);

    Renderer::BeginRenderPass(commandBuffer, r.GeometryRenderPass);
    Renderer::BindPassPipeline(commandBuffer, r.GeometryMaterialPass);
    Renderer::BeginTimerQuery(commandBuffer, "Static Meshes");
    DrawGeometry(GeometrySweep::Static);
    Renderer::EndTimerQuery(commandBuffer);
    Renderer::BeginTimerQuery(commandBuffer, "Dynamic Meshes");
    DrawGeometry(GeometrySweep::Dynamic);
    Renderer::EndTimerQuery(commandBuffer);
    Renderer::BindPassPipeline(commandBuffer, r.GeometryAnimMaterialPass);
    DrawGeometry(GeometrySweep::Rigged);
    Renderer::EndTimerQuery(commandBuffer);
    Renderer::EndRenderPass(commandBuffer);
}

// Draws the final image with a fullscreen quad, then adds what the settings ask for in a fixed
// order. Depth of field comes before the grid, the outline and the wireframes, so it does not blur
// them; anti-aliasing comes last, so it smooths them as well.
void SceneRenderer::CompositePass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    Renderer::BeginTimerQuery(commandBuffer, "CompositePass");
    Renderer::BeginRenderPass(commandBuffer, r.CompositeRenderPass);
    // Below four mips no bloom chain runs and its result image holds nothing written.
    const bool bloom = m_BloomSettings.Enabled && BloomChainRecorded();
    // The debug view is a program of its own, so the final image's program does not run its path too; so is the
    // final image without the dirt read, drawn while the dirt adds nothing (black dirt, zero intensity, no bloom).
    const bool aoDebug = m_Options.ShowAODebug && m_Options.EnableGTAO;
    const bool dirt = bloom && m_BloomSettings.DirtIntensity != 0.0f && r.BloomDirtTexture != Renderer::GetBlackTexture();
    // At opacity 1 the blend over the cleared target gives the source back, so the common case writes it unblended.
    const bool opaque = !aoDebug && !dirt && m_Opacity == 1.0f;
    // The order of the tests is the priority. Opacity 1 with dirt gives CompositePipeline, opacity
    // 1 without it the opaque variant, and opacity 0.5 without it CompositeNoDirtPipeline. The
    // material pass below repeats the choice from the same flags; a new variant has to go into
    // both, or the quad is drawn with another program's inputs.
    const Ref<Pipeline>& pipeline = aoDebug ? r.CompositeAODebugPipeline
                                    : dirt  ? r.CompositePipeline
                                    : opaque ? r.CompositeNoDirtOpaquePipeline
                                             : r.CompositeNoDirtPipeline;
    Renderer::BindPassPipeline(commandBuffer, aoDebug ? r.CompositeAODebugMaterialPass
                                              : dirt  ? r.CompositeMaterialPass
                                              : opaque ? r.CompositeNoDirtOpaqueMaterialPass
                                                       : r.CompositeNoDirtMaterialPass);
    r.CompositeMaterial->SetFloat("u_Uniforms.Exposure", GetCameraExposure());
    // Zero keeps the bloom image out of the result when no chain ran and it holds nothing written.
    r.CompositeMaterial->SetFloat("u_Uniforms.BloomIntensity", bloom ? m_BloomSettings.Intensity : 0.0f);
    r.CompositeMaterial->SetFloat("u_Uniforms.BloomDirtIntensity", bloom ? m_BloomSettings.DirtIntensity : 0.0f);
    r.CompositeMaterial->SetFloat("u_Uniforms.Opacity", m_Opacity);
    r.CompositeMaterial->SetFloat("u_Uniforms.Time", float(Time::GetTime()));
    r.CompositeMaterial->Set("u_Uniforms.AODebugView", int32_t(aoDebug ? 1 : 0));
    Renderer::BeginTimerQuery(commandBuffer, "Composite");
    Renderer::SubmitFullscreenQuad(commandBuffer, pipeline, r.CompositeMaterial);
    Renderer::EndTimerQuery(commandBuffer);
    Renderer::EndRenderPass(commandBuffer);

    if (m_DOFSettings.Enabled)
        DepthOfFieldPass();
    if (m_Options.ShowGrid) {
        Renderer::BeginRenderPass(commandBuffer, r.CompositingRenderPass);
        Renderer::BindPassPipeline(commandBuffer, r.GridMaterialPass);
        Renderer::BeginTimerQuery(commandBuffer, "Grid");
        Renderer::DrawQuadWithMaterial(commandBuffer, r.GridPipeline, r.GridMaterial, glm::mat4(1.0f));
        Renderer::EndTimerQuery(commandBuffer);
        Renderer::EndRenderPass(commandBuffer);
    }
    if (m_Specification.EnableJumpFlood)
        JumpFloodCompositePass();
    Renderer::EndTimerQuery(commandBuffer);

    if (m_Options.ShowSelectedInWireframe)
        SelectionWireframePass();
    if (m_Options.ShowPhysicsColliders || m_Options.ShowMujocoColliders)
        ColliderWireframePass();
    if (m_Options.ShowAnimationDebug)
        AnimationDebugPass();
    if (m_SMAASettings.Enabled)
        SMAAPass();
}

// Turns the collected draws into submitted work. FileStaticSubmitRun comes before anything below
// reads the draw lists, and ResetFrame comes last, after the passes and the statistics.
void SceneRenderer::FlushDrawList()
{
    FileStaticSubmitRun();
    SceneRendererResources& r = m_Resources;
    // A caller that already runs its commands inline keeps doing so after the flush.
    const bool inline_ = m_Specification.Immediate && !RendererDetail::t_InlineSubmission;
    // The same flag guards the end call below: only a flush that began inline submission ends it,
    // so a caller's own inline section is not closed early.
    if (inline_)
        Renderer::BeginInlineSubmission();
    r.CommandBuffer->Begin();
    if (m_ResourcesCreated && m_Width != 0 && m_Height != 0) {
        // The upload hands the instance rows to the render thread.
        m_CascadeCasterRects = CascadeCasterRects(m_DrawLists, m_FrameData.Cascades, r.ShadowMapSize);
        UploadFrameData();
        RecordPasses();
    } else {
        // The command buffer is begun, ended and submitted around this branch too, so such a frame
        // takes the same path and just leaves cleared targets.
        ClearRenderPass(r.PreDepthRenderPass, true);
        ClearRenderPass(r.CompositeRenderPass, true);
    }
    r.CommandBuffer->End();
    r.CommandBuffer->Submit();
    // An immediate frame's 2D items go over its composite, inline like the passes.
    RecordPending2DPasses();
    if (inline_)
        Renderer::EndInlineSubmission();
    UpdateStatistics();
    m_Statistics.GpuTimeMs = r.CommandBuffer->GetExecutionGPUTime(Renderer::GetCurrentFrameIndex());
    ResetFrame();
}

} // namespace Tovin
