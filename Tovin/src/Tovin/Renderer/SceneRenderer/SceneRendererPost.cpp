/*
 * Records the outline, bloom, depth-of-field, wireframe and anti-aliasing passes and computes the
 * push values they need. They are called from RecordPasses and CompositePass while the command
 * buffer is open; each begins and ends its own render or compute passes and leaves its result in
 * m_Resources for the next. Bloom is the compute part and relies on the materials ResizeBloom
 * built, in the order it built them. The wireframe passes share WireframeSweep, which turns
 * draw-list entries into instanced draws.
 */
#include "Tovin/Renderer/SceneRenderer.h"

#include <algorithm>

#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/ComputePass.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/PipelineCompute.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer/PassRecording.h"
#include "Tovin/Renderer/Texture2D.h"

// The last passes of the flush: the jump-flood outline, the bloom chain, depth of field, the wireframe
// overlays drawn on the "Compositing" target (depth-tested against the scene) and anti-aliasing in place
// on the final image.
namespace Tovin {

using namespace PassRecording;

namespace {

// Looks the run up without inserting, so a missing key is caught by the check and does not turn
// into an empty run at offset 0. The returned reference holds only while the entry stays in the
// map.
const InstanceList& RequireRun(const SceneDrawLists& lists, const DrawKey& key, const char* list)
{
    const auto it = lists.InstanceLists.find(key);
    TV_CORE_VERIFY(it != lists.InstanceLists.end(), "SceneRenderer: an entry of the {} has no instance list", list);
    return it->second;
}

// The wireframe draws of one list: each entry's camera run (from its first selected instance), rigged
// entries with their bone matrices. The material is the entry's override, or the fallback without one.
struct WireframeSweep {
    // References, not copies: a sweep lives on the stack of the pass that makes it, and what it
    // refers to has to outlast it. The passes fill the struct by position, so the order of the
    // fields matters.
    const Ref<RenderCommandBuffer>& CommandBuffer;
    const SceneDrawLists& Lists;
    const Ref<Tovin::Pipeline>& Target;
    const Ref<Material>& Fallback;
    bool UseOverride = false;
    const char* ListName = "";

    // With UseOverride false even an entry that has an override gets Fallback. The result refers
    // to one of the two existing Refs, so that one has to stay alive during the draw.
    const Ref<Material>& MaterialOf(const Ref<Material>& override) const
    {
        return UseOverride && override ? override : Fallback;
    }

    void Draw(const DrawKey& key, const Ref<MeshSource>& source, uint32_t submesh, uint32_t offset, uint32_t count,
              const Ref<Material>& material, const BoneTransformBlock* bones = nullptr) const
    {
        MeshDrawParams params;
        params.MeshSource = source;
        params.SubmeshIndex = submesh;
        // The run starts at Offset in the instance rows and offset skips to the first instance
        // wanted: a run at 40 with offset 2 starts at row 42.
        params.TransformOffset = RequireRun(Lists, key, ListName).Offset + offset;
        params.InstanceCount = count;
        if (bones) {
            params.IsSkinned = true;
            // Bone matrices lie instance after instance, BoneCount for each. A block at 100 with
            // offset 2 and 50 bones starts at 100 + 2 * 50 = 200. The skip has to match the one in
            // TransformOffset, or instances would take each other's poses.
            params.SkinningWord2 = bones->Offset + offset * bones->BoneCount;
            params.SkinningWord3 = bones->BoneCount;
        }
        Renderer::RenderMeshWithMaterial(CommandBuffer, Target, params, material);
    }

    void Static(const DrawList<StaticDrawEntry>& list) const
    {
        for (const auto& [key, entry] : list)
            Draw(key, entry.MeshSource, entry.SubmeshIndex, 0, entry.InstanceCount, MaterialOf(entry.OverrideMaterial));
    }

    // Draws one kind per call, because rigged entries need the skinned pipeline, which the caller
    // binds between calls. The flag therefore has to fit the pipeline in Target.
    void Dynamic(const DrawList<MeshDrawEntry>& list, bool rigged) const
    {
        for (const auto& [key, entry] : list) {
            if (entry.IsRigged != rigged)
                continue;
            const BoneTransformBlock* bones = nullptr;
            if (rigged) {
                const auto it = Lists.BoneBlocks.find(key);
                TV_CORE_VERIFY(it != Lists.BoneBlocks.end(), "SceneRenderer: a rigged entry of the {} has no bone block", ListName);
                bones = &it->second;
            }
            Draw(key, entry.MeshSource, entry.SubmeshIndex, entry.InstanceOffset, entry.InstanceCount,
                 MaterialOf(entry.OverrideMaterial), bones);
        }
    }
};

} // namespace

// Precomputes the terms of the soft threshold. Threshold 1 and knee 0.1 give 1, 0.9, 0.2 and 2.5.
// The other fields keep their defaults until BloomComputePass sets them stage by stage.
BloomParams BloomParams::From(const BloomSettings& settings)
{
    BloomParams params;
    params.Threshold = settings.Threshold;
    params.ThresholdMinusKnee = settings.Threshold - settings.Knee;
    params.DoubleKnee = 2.0f * settings.Knee;
    params.QuarterOverKnee = 0.25f / settings.Knee;
    return params;
}

// Size holds the extent of one texel and then the size in pixels: 1920 x 1080 gives about
// {0.00052, 0.00093, 1920, 1080}. Neither dimension may be zero; the flush records no passes in
// that case.
SmaaEdgeParams MakeSmaaEdgeParams(const SMAASettings& settings, uint32_t width, uint32_t height)
{
    SmaaEdgeParams params;
    params.Size = {1.0f / float(width), 1.0f / float(height), float(width), float(height)};
    params.Mode = settings.Mode;
    params.Threshold = settings.Threshold;
    params.ContrastFactor = settings.ContrastFactor;
    return params;
}

// Takes the shared values from the edge parameters, so both steps agree on them. Corner rounding
// comes as a percentage: 25 becomes 0.25. The returned list is positional and follows the field
// order of SmaaBlendParams.
SmaaBlendParams MakeSmaaBlendParams(const SMAASettings& settings, uint32_t width, uint32_t height)
{
    const SmaaEdgeParams edge = MakeSmaaEdgeParams(settings, width, height);
    return {edge.Size, edge.Mode, edge.Threshold, float(settings.CornerRoundingPercent) / 100.0f, edge.ContrastFactor};
}

void SceneRenderer::JumpFloodPass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    Renderer::BeginTimerQuery(commandBuffer, "JumpFloodPass");
    Renderer::BeginRenderPass(commandBuffer, r.JumpFloodInitRenderPass);
    Renderer::BindPassPipeline(commandBuffer, r.JumpFloodInitMaterialPass);
    Renderer::SubmitFullscreenQuad(commandBuffer, r.JumpFloodInitPipeline, r.JumpFloodInitMaterial);
    Renderer::EndRenderPass(commandBuffer);

    const Ref<Framebuffer>& target = r.JumpFloodRenderPasses[0]->GetTargetFramebuffer();
    // Taken from the framebuffer the steps draw into, so the texel size belongs to that target
    // whatever m_Width is.
    m_JumpFloodParams.InvWidth = 1.0f / float(target->GetWidth());
    m_JumpFloodParams.InvHeight = 1.0f / float(target->GetHeight());
    m_JumpFloodParams.StepWidth = 1;
    for (uint32_t i = 0; m_JumpFloodParams.StepWidth > 0; i = (i + 1) % 2) {
        Renderer::BeginRenderPass(commandBuffer, r.JumpFloodRenderPasses[i]);
        Renderer::BindPassPipeline(commandBuffer, r.JumpFloodMaterialPasses[i]);
        Renderer::SubmitFullscreenQuadWithPushBuffers(commandBuffer, r.JumpFloodPipelines[i], r.JumpFloodMaterials[i],
                                                      PushBytes(m_JumpFloodParams), {});
        Renderer::EndRenderPass(commandBuffer);
        m_JumpFloodParams.StepWidth /= 2;
    }
    Renderer::EndTimerQuery(commandBuffer);
}

// Prefilters into mip 0, goes down the mips of texture 0 with texture 1 as the intermediate, then
// comes up through texture 2. With eight mips and the tail material, the loop writes mips 1 and 2,
// the tail downsamples 3 to 5 and upsamples 4 and 3, and the last loop upsamples 2, 1 and 0.
void SceneRenderer::BloomComputePass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    const Ref<Texture2D>& down = r.BloomTextures[0];
    const Ref<Texture2D>& up = r.BloomTextures[2];
    // Signed: with four mips the last loop runs from -1 and must not wrap.
    const int32_t mips = int32_t(down->GetMipLevelCount());
    // ResizeBloom builds no bloom materials below four mips, so the return also keeps null
    // materials out of the dispatches. BloomChainRecorded tells the composite the same and has to
    // keep the same limit.
    if (mips < 4)
        return;
    // Pixels one group covers along an axis: a group of 8 with blocks of 2 would cover 16. The x
    // size serves both axes.
    const uint32_t divisor = r.BloomWorkGroupSize.x * r.BloomBlockSize;
    BloomParams& params = m_BloomParams;
    // Replaces the whole block, so the mode and level left by the last frame's final upsample do
    // not reach the prefilter.
    params = BloomParams::From(m_BloomSettings);

    // Each stage is a program of its own (see Include/Post/Bloom.glslh), its dispatches inside its own pass.
    auto dispatch = [&](const Ref<ComputePass>& pass, const Ref<Material>& material, glm::uvec2 output) {
        Renderer::BeginComputePass(commandBuffer, pass);
        Renderer::DispatchCompute(commandBuffer, pass, material, GroupsCovering(output, divisor), PushBytes(params));
        Renderer::EndComputePass(commandBuffer, pass);
    };
    Renderer::BeginTimerQuery(commandBuffer, "BloomComputePass");
    Renderer::BeginTimerQuery(commandBuffer, "Bloom-Prefilter");
    dispatch(r.BloomComputePass, r.BloomPrefilterMaterial, down->GetMipSize(0));
    Renderer::EndTimerQuery(commandBuffer);

    // From five mips on, one group runs the last two downsample levels and the first upsample, and from six mips on
    // the last three and the upsample of mip M - 5 too (Include/Post/BloomTail.glslh), inside the first upsample's
    // timer: a dispatch of these small levels costs more than their work.
    const int32_t tailLevels = !r.BloomTailMaterial ? 0 : mips >= 6 ? 3 : 2;
    // The last downsample level left to the loop. Five or six mips with a tail give 0, so the tail
    // follows the prefilter directly; eight give 2; four have no tail and give 1.
    const int32_t lastPair = mips - 3 - tailLevels;
    Renderer::BeginTimerQuery(commandBuffer, "Bloom-DownSample");
    params.Mode = 1;
    for (int32_t j = 1; j <= lastPair; j++) {
        const std::array<Ref<Material>, 2>& pair = r.BloomDownsampleMaterials[size_t(j - 1)];
        // The first dispatch reads mip j - 1 of texture 0 and writes mip j of texture 1; the
        // second reads that and writes mip j of texture 0. LOD names the mip read, while the group
        // count follows the mip written, which has the same size for both.
        params.LOD = float(j - 1);
        dispatch(r.BloomComputePass, pair[0], down->GetMipSize(uint32_t(j)));
        params.LOD = float(j);
        dispatch(r.BloomBlurPass, pair[1], down->GetMipSize(uint32_t(j)));
    }
    Renderer::EndTimerQuery(commandBuffer);

    Renderer::BeginTimerQuery(commandBuffer, "Bloom-FirstUpsample");
    if (tailLevels > 0) {
        // The pass has to fit the program ResizeBloom chose for the material, three levels from
        // six mips on. One group without push values is enough, as the material binds the views of
        // the levels it works on.
        const Ref<ComputePass>& pass = tailLevels == 3 ? r.BloomTail3Pass : r.BloomTailPass;
        Renderer::BeginComputePass(commandBuffer, pass);
        Renderer::DispatchCompute(commandBuffer, pass, r.BloomTailMaterial, {1, 1, 1}, {});
        Renderer::EndComputePass(commandBuffer, pass);
    } else {
        // Starts the way up without a tail: downsample mips M - 4 and M - 3 are combined into
        // upsample mip M - 4, and the size pushed is that of the coarser one. With four mips this
        // writes mip 0 and the loop below does nothing.
        params.Mode = 2;
        params.LOD = float(mips - 4);
        const glm::uvec2 coarser = up->GetMipSize(uint32_t(mips - 3));
        params.UpsampleWidth = float(coarser.x);
        params.UpsampleHeight = float(coarser.y);
        dispatch(r.BloomUpsamplePass, r.BloomFirstUpsampleMaterial, up->GetMipSize(uint32_t(mips - 4)));
    }
    Renderer::EndTimerQuery(commandBuffer);

    Renderer::BeginTimerQuery(commandBuffer, "Bloom-Upsample");
    params.Mode = 3;
    // The three-level tail wrote mip M - 5 already.
    for (int32_t n = tailLevels == 3 ? mips - 6 : mips - 5; n >= 0; n--) {
        // Step n reads upsample mip n + 1, which the step before it wrote, so the loop has to go
        // from coarse to fine. With eight mips and a three-level tail it starts at n = 2 with
        // material 8 - 5 - 2 = 1; material 0 belongs to mip 3, which the tail has done.
        const glm::uvec2 source = up->GetMipSize(uint32_t(n + 1));
        params.UpsampleWidth = float(source.x);
        params.UpsampleHeight = float(source.y);
        params.LOD = float(n);
        // The materials run from mip M - 5 down to 0.
        dispatch(r.BloomUpsamplePass, r.BloomUpsampleMaterials[size_t(mips - 5 - n)], up->GetMipSize(uint32_t(n)));
    }
    Renderer::EndTimerQuery(commandBuffer);
    Renderer::EndTimerQuery(commandBuffer);
}

bool SceneRenderer::BloomChainRecorded() const
{
    return m_Resources.BloomTextures[0]->GetMipLevelCount() >= 4;
}

// Draws into a target of its own and copies the result over the composite image once the render
// pass has ended, so the passes that follow use the same image whether depth of field ran or not.
void SceneRenderer::DepthOfFieldPass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    Renderer::BeginRenderPass(commandBuffer, r.DOFRenderPass);
    Renderer::BindPassPipeline(commandBuffer, r.DOFMaterialPass);
    r.DOFMaterial->Set("u_Uniforms.DOFParams", glm::vec2(m_DOFSettings.FocusDistance, m_DOFSettings.BlurSize));
    Renderer::SubmitFullscreenQuad(commandBuffer, r.DOFPipeline, r.DOFMaterial);
    Renderer::EndRenderPass(commandBuffer);
    Renderer::CopyImage(commandBuffer, r.DOFRenderPass->GetTargetFramebuffer()->GetImage(0),
                        r.CompositeRenderPass->GetTargetFramebuffer()->GetImage(0));
}

void SceneRenderer::JumpFloodCompositePass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    TimedFullscreenPass(commandBuffer, "JumpFlood-Composite", r.JumpFloodCompositeRenderPass, r.JumpFloodCompositeMaterialPass,
                        r.JumpFloodCompositePipeline, r.JumpFloodCompositeMaterial);
}

// Overrides are off in both sweeps, so the selection looks the same whatever override material an
// entry carries. Unrigged entries share the first pipeline; rigged ones wait for the switch to the
// skinned one.
void SceneRenderer::SelectionWireframePass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    Renderer::BeginRenderPass(commandBuffer, r.CompositingRenderPass);
    Renderer::BindPassPipeline(commandBuffer, r.WireframeMaterialPass);
    Renderer::BeginTimerQuery(commandBuffer, "Static Meshes Wireframe");
    const WireframeSweep flat{commandBuffer, m_DrawLists, r.WireframePipeline, r.WireframeMaterial, false, "selected list"};
    flat.Static(m_DrawLists.StaticSelected);
    flat.Dynamic(m_DrawLists.Selected, false);
    Renderer::EndTimerQuery(commandBuffer);
    Renderer::BindPassPipeline(commandBuffer, r.WireframeAnimMaterialPass);
    Renderer::BeginTimerQuery(commandBuffer, "Dynamic Meshes Wireframe");
    const WireframeSweep skinned{commandBuffer, m_DrawLists, r.WireframeAnimPipeline, r.WireframeMaterial, false, "selected list"};
    skinned.Dynamic(m_DrawLists.Selected, true);
    Renderer::EndTimerQuery(commandBuffer);
    Renderer::EndRenderPass(commandBuffer);
}

// ShowCollidersOnTop swaps the pipeline and the material pass together, in the flat and in the
// skinned half. The two choices have to stay paired, or draws would run with inputs bound for
// another pipeline.
void SceneRenderer::ColliderWireframePass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    const bool onTop = m_Options.ShowCollidersOnTop;
    Renderer::BeginRenderPass(commandBuffer, r.CompositingRenderPass);
    Renderer::BindPassPipeline(commandBuffer, onTop ? r.WireframeOnTopMaterialPass : r.WireframeMaterialPass);
    Renderer::BeginTimerQuery(commandBuffer, "Static Meshes Collider");
    const WireframeSweep flat{commandBuffer, m_DrawLists, onTop ? r.WireframeOnTopPipeline : r.WireframePipeline,
                              r.SimpleColliderMaterial, true, "collider list"};
    flat.Static(m_DrawLists.StaticCollider);
    flat.Dynamic(m_DrawLists.Collider, false);
    Renderer::EndTimerQuery(commandBuffer);
    Renderer::BindPassPipeline(commandBuffer, onTop ? r.WireframeAnimOnTopMaterialPass : r.WireframeAnimMaterialPass);
    Renderer::BeginTimerQuery(commandBuffer, "Animated Meshes Collider");
    const WireframeSweep skinned{commandBuffer, m_DrawLists, onTop ? r.WireframeAnimOnTopPipeline : r.WireframeAnimPipeline,
                                 r.SimpleColliderMaterial, false, "collider list"};
    skinned.Dynamic(m_DrawLists.Collider, true);
    Renderer::EndTimerQuery(commandBuffer);
    Renderer::EndRenderPass(commandBuffer);
}

// Sweeps a static list only, so it needs no skinned half, and uses the on-top pipeline whatever
// ShowCollidersOnTop says.
void SceneRenderer::AnimationDebugPass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    Renderer::BeginTimerQuery(commandBuffer, "Animation Debug");
    Renderer::BeginRenderPass(commandBuffer, r.CompositingRenderPass);
    Renderer::BindPassPipeline(commandBuffer, r.WireframeOnTopMaterialPass);
    const WireframeSweep sweep{commandBuffer, m_DrawLists, r.WireframeOnTopPipeline, r.SimpleColliderMaterial, true,
                               "animation-debug list"};
    sweep.Static(m_DrawLists.SecondStaticCollider);
    Renderer::EndRenderPass(commandBuffer);
    Renderer::EndTimerQuery(commandBuffer);
}

void SceneRenderer::SMAAPass()
{
    SceneRendererResources& r = m_Resources;
    const Ref<RenderCommandBuffer>& commandBuffer = r.CommandBuffer;
    Renderer::BeginTimerQuery(commandBuffer, "SMAA");
    // The final image is copied aside, then blended back onto itself where the edge pass marked it.
    const Ref<Image2D> finalImage = r.CompositingFramebuffer->GetImage(0);
    Renderer::CopyImage(commandBuffer, finalImage, r.SMAATempInputImage);
    // The edge step draws elsewhere and can read the final image itself; the blend step draws into
    // the final image and so reads the copy, which has to be made before it.
    r.SMAAEdgeMaterialPass->SetInput("u_InputTex", finalImage);
    r.SMAABlendMaterialPass->SetInput("u_InputTex", r.SMAATempInputImage);

    m_SmaaEdgeParams = MakeSmaaEdgeParams(m_SMAASettings, m_Width, m_Height);
    m_SmaaBlendParams = MakeSmaaBlendParams(m_SMAASettings, m_Width, m_Height);
    // The rows take their push bytes here, so both parameter blocks are filled before the table is
    // built. The steps run in array order: edges, then blend weights, then the blend.
    const struct {
        const Ref<RenderPass>& Target;
        const Ref<MaterialPass>& Inputs;
        const Ref<Tovin::Pipeline>& Program;
        const Ref<Tovin::Material>& Values;
        Buffer Push;
    } steps[] = {
        {r.SMAAEdgeRenderPass, r.SMAAEdgeMaterialPass, r.SMAAEdgePipeline, r.SMAAEdgeMaterial, PushBytes(m_SmaaEdgeParams)},
        {r.SMAAWeightsRenderPass, r.SMAAWeightsMaterialPass, r.SMAAWeightsPipeline, r.SMAAWeightsMaterial, PushBytes(m_SmaaBlendParams)},
        {r.SMAABlendRenderPass, r.SMAABlendMaterialPass, r.SMAABlendPipeline, r.SMAABlendMaterial, PushBytes(m_SmaaBlendParams)},
    };
    for (const auto& step : steps) {
        Renderer::BeginRenderPass(commandBuffer, step.Target);
        Renderer::BindPassPipeline(commandBuffer, step.Inputs);
        Renderer::SubmitFullscreenQuadWithPushBuffers(commandBuffer, step.Program, step.Values, step.Push, {});
        Renderer::EndRenderPass(commandBuffer);
    }
    Renderer::EndTimerQuery(commandBuffer);
}

} // namespace Tovin
