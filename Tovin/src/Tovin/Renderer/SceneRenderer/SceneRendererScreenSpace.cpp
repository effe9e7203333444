/*
 * Records the frame's screen-space compute dispatches and full-screen draws into one command
 * buffer. The passes hand images to each other through m_Resources, while their settings come from
 * renderer members and travel as push constants or material values. PrepareScreenSpaceInputs binds
 * the ambient-occlusion result and sets the reflections' last depth mip, so it has to come before
 * the composite and reflection passes that use them. The pyramid passes work from fine to coarse,
 * since a coarser step starts from the mip before it. The occlusion passes choose their program
 * from the resolution setting, a parameter value or the images' current format.
 */
#include "Tovin/Renderer/SceneRenderer.h"

#include <cmath>

#include <fmt/format.h>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Renderer/ComputePass.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/PipelineCompute.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer/PassRecording.h"
#include "Tovin/Renderer/Texture2D.h"

// The flush's passes over the frame's depth and colour: hierarchical depth and visibility pyramids, ambient
// occlusion with its denoiser and composite, the pre-convolved colour pyramid and the reflections. Every
// object and per-mip material is the set-up's and the resize's; these passes read their current sizes.
namespace Tovin {

using namespace PassRecording;

void SceneRenderer::PrepareScreenSpaceInputs()
{
    SceneRendererResources& r = m_Resources;
    // The image BeginScene chose by the parity of the denoise count: the one the last denoise pass wrote.
    r.AOCompositeMaterialPass->SetInput("u_GTAOTex", r.AODebugImage);
    // All three composite variants get the image, whatever the current settings, so
    // AOCompositePass can pick any of them without binding anything itself.
    r.AOCompositeBentNormalsMaterialPass->SetInput("u_GTAOTex", r.AODebugImage);
    r.AOCompositeHalfResMaterialPass->SetInput("u_GTAOTex", r.AODebugImage);
    r.SSRComputePass->SetInput("u_GTAOTex", r.AODebugImage);
    // Mip indices start at 0, so the last one is the count minus one: 11 mips give 10. SSRPass
    // pushes this value with the rest of m_SSRParams.
    m_SSRParams.HiZMipValue = r.HierarchicalDepthTexture->GetMipLevelCount() - 1;
}

// Builds the depth pyramid four mips per dispatch. An 8 x 8 block reduces to 4 x 4, 2 x 2 and 1 x
// 1, so the first dispatch fills mips 0 to 3 from the pre-pass depth, and each later one continues
// from the last mip of the dispatch before. The depth pre-pass must already have been recorded.
void SceneRenderer::HierarchicalDepthPass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    const uint32_t mips = r.HierarchicalDepthTexture->GetMipLevelCount();
    const glm::uvec2 size = r.HierarchicalDepthTexture->GetSize();
    const glm::vec2 source = glm::vec2(r.PreDepthRenderPass->GetDepthOutput()->GetSize());

    Renderer::BeginTimerQuery(commandBuffer, "HierarchicalDepth");
    // The first dispatch, nearly all of the work, runs a program without the later dispatches' reads.
    Renderer::BeginComputePass(commandBuffer, r.HierarchicalDepthFirstPass);
    HzbDispatchParams params;
    // Scaled by the depth image's size, not the pyramid's, so one texel of mip 0 steps over one
    // depth texel even where the two sizes differ.
    params.SourceScale = 1.0f / source;
    // The centre of the last depth texel, the upper limit for sampling coordinates: a 1920-wide
    // source gives 1919.5 / 1920. Later dispatches read the pyramid itself and use a limit of 1.
    params.MaxUV = (source - 0.5f) / source;
    params.InvSourceMipSize = 1.0f / glm::vec2(size);
    params.FirstMip = 0;
    params.IsFirstPass = 1;
    Renderer::BeginTimerQuery(commandBuffer, "HZB-FirstPass");
    // An invocation reduces an 8 x 8 block of its dispatch's first mip; a group is a row of 8 invocations.
    Renderer::DispatchCompute(commandBuffer, r.HierarchicalDepthFirstPass, r.HierarchicalDepthMaterials[0],
                              {GroupsOf(size.x, 64), GroupsOf(size.y, 8), 1}, PushBytes(params));
    Renderer::EndTimerQuery(commandBuffer);
    Renderer::EndComputePass(commandBuffer, r.HierarchicalDepthFirstPass);
    Renderer::BeginComputePass(commandBuffer, r.HierarchicalDepthPass);
    for (uint32_t first = 4; first < mips; first += 4) {
        // The source is mip first - 1, whose size is the base size divided by this scale. For a
        // base width of 1024 and first = 4, the scale is 8 and the source is 128 wide.
        const uint32_t scale = 1u << (first - 1);
        const glm::vec2 previous = {float(GroupsOf(size.x, scale)), float(GroupsOf(size.y, scale))};
        // One texel of the mip being written spans two of the source. With a source 128 wide the
        // step is 2 / 128 = 1 / 64, which matches a target 64 wide.
        params.SourceScale = 2.0f / previous;
        params.MaxUV = {1.0f, 1.0f};
        params.InvSourceMipSize = 1.0f / previous;
        params.FirstMip = first;
        params.IsFirstPass = 0;
        const glm::uvec2 mip = {GroupsOf(size.x, 1u << first), GroupsOf(size.y, 1u << first)};
        Renderer::BeginTimerQuery(commandBuffer, fmt::format("HZB-Pass-({})", first));
        // Material 0 belongs to the first dispatch, so first = 4 takes material 1 and first = 8
        // takes material 2. The set-up must supply one material per group of four mips, counting a
        // last partial group.
        Renderer::DispatchCompute(commandBuffer, r.HierarchicalDepthPass, r.HierarchicalDepthMaterials[first / 4],
                                  {GroupsOf(mip.x, 64), GroupsOf(mip.y, 8), 1}, PushBytes(params));
        Renderer::EndTimerQuery(commandBuffer);
    }
    Renderer::EndComputePass(commandBuffer, r.HierarchicalDepthPass);
    Renderer::EndTimerQuery(commandBuffer);
}

// Fills the visibility pyramid one mip per dispatch, each from the mip before it and the camera's
// near and far distances. It scales its coordinates by the hierarchical depth's UV factor, so that
// factor has to belong to the current render size.
void SceneRenderer::PreIntegrationPass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    const Ref<Texture2D>& visibility = r.PreIntegrationTexture;
    Renderer::BeginTimerQuery(commandBuffer, "PreIntegration");
    // The loop starts at mip 1 and its first dispatch has PrevLod 0, so mip 0 is set to full
    // visibility here. Without the clear the whole chain would build on stale contents.
    Renderer::ClearImage(commandBuffer, visibility->GetImage(), glm::vec4(1.0f), {0, 1, 0, 1});
    Renderer::BeginComputePass(commandBuffer, r.PreIntegrationPass);
    PreIntegrationParams params;
    params.Far = m_FrameData.Camera.Far;
    params.Near = m_FrameData.Camera.Near;
    const uint32_t mips = visibility->GetMipLevelCount();
    for (uint32_t mip = 1; mip < mips; mip++) {
        const glm::vec2 size = glm::vec2(visibility->GetMipSize(mip));
        params.HzbUvFactorOverSize = r.HierarchicalDepthUVFactor / size;
        params.InvMipSize = 1.0f / size;
        params.PrevLod = mip - 1;
        Renderer::BeginTimerQuery(commandBuffer, fmt::format("PreIntegration-Pass({})", mip));
        // Material mip - 1 pairs the target view with the view of the mip before. A group covers 8
        // x 8 texels and the count is rounded up, so a 100-texel side takes 13 groups and the edge
        // is still written.
        Renderer::DispatchCompute(commandBuffer, r.PreIntegrationPass, r.PreIntegrationMaterials[mip - 1],
                                  {uint32_t(std::ceil(size.x * 0.125f)), uint32_t(std::ceil(size.y * 0.125f)), 1},
                                  PushBytes(params));
        Renderer::EndTimerQuery(commandBuffer);
    }
    Renderer::EndComputePass(commandBuffer, r.PreIntegrationPass);
    Renderer::EndTimerQuery(commandBuffer);
}

void SceneRenderer::GTAOPrefilterDepthsPass()
{
    SceneRendererResources& r = m_Resources;
    GtaoPrefilterParams params;
    params.DepthLinearize = m_FrameData.CameraBlock.DepthLinearize;
    params.InvFullSize = m_FrameData.ScreenBlock.InvFullSize;
    params.EffectRadius = m_GTAOConstants.EffectRadius;
    params.RadiusMultiplier = m_GTAOConstants.RadiusMultiplier;
    params.EffectFalloffRange = m_GTAOConstants.EffectFalloffRange;
    // At full size into the atlas of the mips, which is all the full-size search reads.
    const bool half = m_GTAOConstants.HalfRes != 0;
    // Pass and material are chosen by the same flag and must stay matched. The group count is
    // shared, so it has to suit whichever program runs.
    TimedDispatch(r.CommandBuffer, "GTAOPrefilterDepths", half ? r.GTAOPrefilterPass : r.GTAOPrefilterAtlasPass,
                  half ? r.GTAOPrefilterMaterial : r.GTAOPrefilterAtlasMaterial, r.GTAOPrefilterWorkGroups, PushBytes(params));
}

void SceneRenderer::GTAOPass()
{
    SceneRendererResources& r = m_Resources;
    // An exact comparison, as the squared-steps program holds only for a power of 2; even 2.001
    // takes the general one. At half resolution the power has no say in the choice.
    const Ref<ComputePass>& fullSize =
        m_GTAOConstants.SampleDistributionPower == 2.0f ? r.GTAOSquaredStepsComputePass : r.GTAOComputePass;
    const Ref<ComputePass>& pass = m_GTAOConstants.HalfRes ? r.GTAOHalfResComputePass : fullSize;
    TimedDispatch(r.CommandBuffer, "GTAOPass", pass, nullptr, r.GTAOWorkGroups, PushBytes(m_GTAOConstants));
}

// Runs the denoiser back and forth between two images. An odd number of passes ends in
// "GTAO-Denoise", an even number in "GTAO", and BeginScene's choice of AODebugImage relies on
// that, so the count must not change between the two. With zero passes nothing is dispatched and
// "GTAO" stays the result.
void SceneRenderer::GTAODenoisePass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    m_GTAODenoiseParams.DenoiseBlurBeta = m_GTAOConstants.DenoiseBlurBeta;
    m_GTAODenoiseParams.HalfRes = m_GTAOConstants.HalfRes ? 1 : 0;
    Renderer::BeginTimerQuery(commandBuffer, "GTAODenoisePass");
    const uint32_t passes = m_Options.GTAODenoisePasses;
    // By the format the images have now (the bent-normals setting takes effect at the next resize).
    const bool wide = r.GTAOImage->GetSpecification().Format == ImageFormat::RED32UI;
    for (uint32_t i = 0; i < passes; i++) {
        // Pass 0 reads "GTAO" and writes "GTAO-Denoise", pass 1 the other way round.
        m_GTAODenoiseParams.FinalPass = i + 1 == passes ? 1 : 0;
        // Three passes use entries 0, 1, 0, and only the third has FinalPass set.
        const Ref<ComputePass>& pass = (wide ? r.GTAODenoiseBentNormalsPasses : r.GTAODenoisePasses)[i % 2];
        Renderer::BeginComputePass(commandBuffer, pass);
        Renderer::DispatchCompute(commandBuffer, pass, nullptr, r.GTAODenoiseWorkGroups, PushBytes(m_GTAODenoiseParams));
        Renderer::EndComputePass(commandBuffer, pass);
    }
    Renderer::EndTimerQuery(commandBuffer);
}

void SceneRenderer::AOCompositePass()
{
    SceneRendererResources& r = m_Resources;
    // One program per resolution: the CPU device runs both sides of a branch for every pixel, so a program holding
    // both would pay for the half-resolution filter at full resolution too.
    if (!m_GTAOConstants.HalfRes) {
        // By the format the images have now, as the denoiser picks its program.
        if (r.GTAOImage->GetSpecification().Format == ImageFormat::RED32UI)
            TimedFullscreenPass(r.CommandBuffer, "AOCompositePass", r.AOCompositeRenderPass, r.AOCompositeBentNormalsMaterialPass,
                                r.AOCompositeBentNormalsPipeline, r.AOCompositeBentNormalsMaterial);
        else
            TimedFullscreenPass(r.CommandBuffer, "AOCompositePass", r.AOCompositeRenderPass, r.AOCompositeMaterialPass,
                                r.AOCompositePipeline, r.AOCompositeMaterial);
        return;
    }
    // Bit 0 is always set, as full resolution has already returned; bit 1 carries the option. The
    // shader therefore gets 1 or 3.
    const int32_t halfRes = 1 | (m_Options.AOCompositeFlag ? 2 : 0);
    r.AOCompositeHalfResMaterial->Set("u_Uniforms.HalfRes", halfRes);
    r.AOCompositeHalfResMaterial->SetFloat("u_Uniforms.DepthSigma", m_Options.GTAODepthSigma);
    TimedFullscreenPass(r.CommandBuffer, "AOCompositePass", r.AOCompositeRenderPass, r.AOCompositeHalfResMaterialPass,
                        r.AOCompositeHalfResPipeline, r.AOCompositeHalfResMaterial);
}

// Builds the blurred colour pyramid for the reflections: mode 0 fills the base from the skybox
// pass's colour output, then modes 1 and 2 run in turn for each further mip. The early return
// comes before any timer query opens, so the queries stay balanced.
void SceneRenderer::PreConvolutionPass()
{
    if (!m_Options.EnableSSR)
        return;
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    const std::array<std::vector<Ref<Material>>, 2>& materials = r.PreConvolutionMaterials;
    Renderer::BeginTimerQuery(commandBuffer, "PreConvolution");
    const glm::uvec2 source = r.SkyboxRenderPass->GetOutput(0)->GetSize();
    Renderer::BeginComputePass(commandBuffer, r.PreConvolutionPass);
    Renderer::DispatchCompute(commandBuffer, r.PreConvolutionPass, materials[0][0], {GroupsOf(source.x, 16), GroupsOf(source.y, 16), 1},
                              PushBytes(PreConvolutionParams{0, 0}));
    Renderer::EndComputePass(commandBuffer, r.PreConvolutionPass);

    const uint32_t mips = r.PreConvolutedTexture->GetMipLevelCount();
    Renderer::BeginComputePass(commandBuffer, r.PreConvolutionPass);
    for (uint32_t mip = 1; mip < mips; mip++) {
        const glm::uvec2 size = r.PreConvolutedTexture->GetMipSize(mip);
        const glm::uvec3 groups = {GroupsOf(size.x, 16), GroupsOf(size.y, 16), 1};
        Renderer::BeginTimerQuery(commandBuffer, fmt::format("Pre-Convolution-Mip({})", mip));
        for (uint32_t mode = 1; mode <= 2; mode++) {
            Renderer::BeginTimerQuery(commandBuffer, fmt::format("Pre-Convolution-Mode({})", mode));
            // Both modes get mip - 1 as their source level, so mips must go in rising order. List
            // 0 serves mode 1 and list 1 mode 2, indexed by target mip; entry 0 of list 0 is the
            // base dispatch's.
            Renderer::DispatchCompute(commandBuffer, r.PreConvolutionPass, materials[mode - 1][mip], groups,
                                      PushBytes(PreConvolutionParams{mip - 1, mode}));
            Renderer::EndTimerQuery(commandBuffer);
        }
        Renderer::EndTimerQuery(commandBuffer);
    }
    Renderer::EndComputePass(commandBuffer, r.PreConvolutionPass);
    Renderer::EndTimerQuery(commandBuffer);
}

// Needs PrepareScreenSpaceInputs to have run this frame for its occlusion input and last depth
// mip. Unlike PreConvolutionPass, it does not test EnableSSR, so it dispatches whenever it is
// called.
void SceneRenderer::SSRPass()
{
    SceneRendererResources& r = m_Resources;
    TimedDispatch(r.CommandBuffer, "SSR", r.SSRComputePass, nullptr, r.SSRWorkGroups, PushBytes(m_SSRParams));
}

void SceneRenderer::SSRCompositePass()
{
    SceneRendererResources& r = m_Resources;
    TimedFullscreenPass(r.CommandBuffer, "SSRComposite", r.SSRCompositeRenderPass, r.SSRCompositeMaterialPass, r.SSRCompositePipeline,
                        r.SSRCompositeMaterial);
}

} // namespace Tovin
