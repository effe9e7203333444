/*
 * Builds the GPU objects for everything that follows the geometry passes, storing them all in
 * m_Resources, where the three set-up methods find each other's results. InitScreenSpace goes
 * first: it takes the outputs of the existing geometry and pre-depth passes and makes the
 * composite pass, whose colour output becomes the final image. InitOverlays draws on top of that
 * image, and InitAmbientOcclusion gives the composite passes their last input and joins the
 * reflection pass to the textures made earlier. In each group the order is the same: target,
 * pipeline, material pass, inputs, then ValidateAndBake once the inputs are set. Several targets
 * wrap an image that another pass owns, so load and clear flags decide whether earlier results
 * survive.
 */
#include "Tovin/Renderer/SceneRenderer.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Renderer/MeshFactory.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer/SceneRendererBuild.h"
#include "Tovin/Renderer/SceneRenderer/SMAATables.h"
#include "Tovin/Renderer/StorageBufferSet.h"
#include "Tovin/Renderer/UniformBufferSet.h"

// The second half of the set-up: screen-space effects, composite, anti-aliasing, overlays and ambient
// occlusion. Size-dependent textures start at 1 x 1; the first resize gives them the render size.
namespace Tovin {

using namespace SceneRendererBuild;

namespace {

// Post-processing targets share one form.
FramebufferSpecification PostTarget(const char* name, uint32_t width, uint32_t height)
{
    FramebufferSpecification specification;
    specification.DebugName = name;
    specification.Width = width;
    specification.Height = height;
    // The order fixes the attachment indices: colour is 0 and depth is 1. InitScreenSpace depends
    // on this when it wraps the composite images in a second framebuffer through ExistingImages[0]
    // and [1].
    specification.Attachments = {ImageFormat::RGBA16F, ImageFormat::DEPTH24STENCIL8};
    specification.ClearColor = {0.5f, 0.1f, 0.1f, 1.0f};
    specification.DepthClearValue = 0.0f;
    // The composite image comes from this specification and is later copied aside for the
    // anti-aliasing blend, so it has to be usable as a copy source.
    specification.Transfer = true;
    return specification;
}

// Describes a target with one RGBA16F colour attachment. With an existing image the pass draws
// into that image; with null the framebuffer makes its own. Pass clear as false to draw over what
// the image already holds, in which case clearColor has no effect on load. Callers that need depth
// replace Attachments afterwards.
FramebufferSpecification ColorTarget(const char* name, const Ref<Image2D>& existing, const glm::vec4& clearColor, bool clear,
                                     uint32_t width, uint32_t height)
{
    FramebufferSpecification specification;
    specification.DebugName = name;
    specification.Width = width;
    specification.Height = height;
    specification.Attachments = {ImageFormat::RGBA16F};
    if (existing)
        specification.ExistingImages[0] = existing;
    specification.ClearColor = clearColor;
    specification.ClearColorOnLoad = clear;
    return specification;
}

const glm::mat4& GridTransform()
{
    // Matrices apply from right to left: scale, rotate, then lift. The corner (1, 1, 0) becomes
    // (8, 8, 0), the quarter turn about X lays it flat at (8, 0, -8), and the translation ends at
    // (8, 0.0001, -8). The small lift keeps the grid from sharing its depth with geometry lying
    // exactly at height 0, which would flicker. The static is computed on the first call and then
    // reused.
    static const glm::mat4 transform = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0001f, 0.0f)) *
                                       glm::rotate(glm::mat4(1.0f), -1.5707964f, glm::vec3(1.0f, 0.0f, 0.0f)) *
                                       glm::scale(glm::mat4(1.0f), glm::vec3(8.0f));
    return transform;
}

} // namespace


// Needs the geometry and pre-depth render passes, the quad layout, the camera buffer and the bloom
// textures to exist already. It leaves the four composite material passes unbaked, because their
// ambient-occlusion input is not made until InitAmbientOcclusion.
void SceneRenderer::InitScreenSpace()
{
    SceneRendererResources& r = m_Resources;
    const Ref<Image2D> geometryColor = r.GeometryRenderPass->GetOutput(0);
    const Ref<Image2D> viewNormals = r.GeometryRenderPass->GetOutput(1);
    const Ref<Image2D> sceneDepth = r.PreDepthRenderPass->GetDepthOutput();

    // Nearest filtering matters for a depth pyramid: interpolating between texels would give
    // depths that belong to no surface.
    r.HierarchicalDepthTexture = MakeTexture("HierarchicalZ", ImageFormat::RED32F, SamplerWrapMode::Clamp,
                                             SamplerFilterMode::Nearest, true, true);
    r.HierarchicalDepthPass = MakeComputePass("HierarchicalDepth", PipelineCompute::Create(GetShader("HZB")));
    ValidateAndBake(r.HierarchicalDepthPass);
    r.HierarchicalDepthFirstPass = MakeComputePass("HierarchicalDepth-FirstPass", PipelineCompute::Create(GetShader("HZB-FirstPass")));
    ValidateAndBake(r.HierarchicalDepthFirstPass);

    r.SSRImage = MakeImage("SSR", ImageFormat::RGBA16F, ImageUsage::Storage);
    // Reflections are laid over the geometry colour itself, so the image is wrapped and not
    // cleared. The blend gives source * a + scene * (1 - a): a reflection with alpha 0.25
    // contributes a quarter and leaves three quarters of the scene colour.
    FramebufferSpecification ssrTarget = ColorTarget("SSR-Composite", geometryColor, {0, 0, 0, 1}, false, m_Width, m_Height);
    ssrTarget.BlendMode = FramebufferBlendMode::SrcAlphaOneMinusSrcAlpha;
    // This state draws a screen-covering quad without touching depth. The composite pipelines use
    // it as it stands, and the anti-aliasing states further down are copies of it with the depth
    // settings changed, so a change here reaches them too.
    PipelineState fullscreen;
    fullscreen.BackfaceCulling = false;
    fullscreen.DepthTest = false;
    fullscreen.DepthWrite = false;
    r.SSRCompositePipeline = MakePipeline("SSR-Composite", "SSR-Composite", Framebuffer::Create(ssrTarget), r.QuadLayout, fullscreen);
    r.SSRCompositeMaterialPass = MakeMaterialPass("SSR-Composite", r.SSRCompositePipeline);
    r.SSRCompositeMaterialPass->SetInput("u_SSR", r.SSRImage);
    ValidateAndBake(r.SSRCompositeMaterialPass);
    r.SSRCompositeMaterial = Material::Create(GetShader("SSR-Composite"), "SSR-Composite");
    r.SSRCompositeRenderPass = MakeRenderPass("SSR-Composite", r.SSRCompositePipeline->GetSpecification().TargetFramebuffer);

    // The visibility texture and the pre-convoluted colour made here are inputs of the reflection
    // compute pass, which InitAmbientOcclusion builds, so both must exist before that method runs.
    r.PreIntegrationTexture = MakeTexture("Pre-Integration", ImageFormat::RED8UN, SamplerWrapMode::Repeat,
                                          SamplerFilterMode::Linear, true, true);
    r.PreIntegrationPass = MakeComputePass("Pre-Integration", PipelineCompute::Create(GetShader("Pre-Integration")));
    r.PreConvolutedTexture = MakeTexture("Pre-Convoluted", ImageFormat::RGBA16F, SamplerWrapMode::Clamp,
                                         SamplerFilterMode::Linear, true, true);
    r.PreConvolutedTemporalTexture = MakeTexture("Pre-Convoluted-Temporal", ImageFormat::RGBA16F, SamplerWrapMode::Clamp,
                                                 SamplerFilterMode::Linear, true, true);
    r.PreConvolutionPass = MakeComputePass("Pre-Convolution", PipelineCompute::Create(GetShader("Pre-Convolution")));
    ValidateAndBake(r.PreConvolutionPass);

    PipelineState postState;
    postState.BackfaceCulling = false;
    postState.DepthWrite = false;
    // When the setting is off, EdgeDetectionRenderPass is not created here, and the composite
    // inputs below test that pointer and not the setting.
    if (m_Specification.EnableEdgeDetection) {
        r.EdgeDetectionPipeline = MakePipeline("POST-EdgeDetection", "EdgeDetection",
                                               Framebuffer::Create(PostTarget("POST-EdgeDetection", m_Width, m_Height)),
                                               r.QuadLayout, postState);
        r.EdgeDetectionMaterialPass = MakeMaterialPass("POST-EdgeDetection", r.EdgeDetectionPipeline);
        r.EdgeDetectionMaterialPass->SetInput("u_ViewNormalsTexture", viewNormals);
        r.EdgeDetectionMaterialPass->SetInput("u_DepthTexture", sceneDepth);
        r.EdgeDetectionMaterialPass->SetInput("Camera", r.CameraBuffer);
        ValidateAndBake(r.EdgeDetectionMaterialPass);
        r.EdgeDetectionRenderPass = MakeRenderPass("POST-EdgeDetection", r.EdgeDetectionPipeline->GetSpecification().TargetFramebuffer);
    }

    // Three composite variants share this one framebuffer, so whichever is drawn writes the same
    // image and can run inside the single CompositeRenderPass. The opaque variant needs a
    // framebuffer of its own because its blend setting differs.
    const Ref<Framebuffer> compositeTarget = Framebuffer::Create(PostTarget("SceneComposite", m_Width, m_Height));
    r.CompositePipeline = MakePipeline("SceneComposite", "SceneComposite", compositeTarget, r.QuadLayout, fullscreen);
    r.CompositeMaterialPass = MakeMaterialPass("SceneComposite", r.CompositePipeline);
    r.CompositeAODebugPipeline = MakePipeline("SceneComposite-AODebug", "SceneComposite-AODebug", compositeTarget, r.QuadLayout,
                                              fullscreen);
    r.CompositeAODebugMaterialPass = MakeMaterialPass("SceneComposite-AODebug", r.CompositeAODebugPipeline);
    r.CompositeNoDirtPipeline = MakePipeline("SceneComposite-NoDirt", "SceneComposite-NoDirt", compositeTarget, r.QuadLayout,
                                             fullscreen);
    r.CompositeNoDirtMaterialPass = MakeMaterialPass("SceneComposite-NoDirt", r.CompositeNoDirtPipeline);
    // At opacity 1 the target's blend gives the source back; this pipeline writes it without reading the target.
    FramebufferSpecification opaqueTarget = compositeTarget->GetSpecification();
    opaqueTarget.Blend = false;
    // The specification was copied from the composite target, so without these two lines the new
    // framebuffer would describe images of its own. Wrapping the composite's images makes the
    // opaque pipeline write the same final image that later passes read.
    opaqueTarget.ExistingImages[0] = compositeTarget->GetImage(0);
    opaqueTarget.ExistingImages[1] = compositeTarget->GetDepthImage();
    r.CompositeNoDirtOpaquePipeline = MakePipeline("SceneComposite-NoDirt-Opaque", "SceneComposite-NoDirt",
                                                   Framebuffer::Create(opaqueTarget), r.QuadLayout, fullscreen);
    r.CompositeNoDirtOpaqueMaterialPass = MakeMaterialPass("SceneComposite-NoDirt-Opaque", r.CompositeNoDirtOpaquePipeline);
    // The variants get identical inputs so that any of them can stand in for another. An input
    // added for one of them belongs in this loop, or in the matching loop at the end of
    // InitAmbientOcclusion if its image is made there.
    for (const Ref<MaterialPass>& pass : {r.CompositeMaterialPass, r.CompositeAODebugMaterialPass, r.CompositeNoDirtMaterialPass,
                                                 r.CompositeNoDirtOpaqueMaterialPass}) {
        pass->SetInput("u_Texture", geometryColor);
        pass->SetInput("u_BloomTexture", r.BloomTextures[2]);
        pass->SetInput("u_BloomDirtTexture", r.BloomDirtTexture);
        pass->SetInput("u_DepthTexture", sceneDepth);
        // Both depth inputs receive the same pre-depth image, so at this point the shader sees no
        // separate depth for transparent surfaces.
        pass->SetInput("u_TransparentDepthTexture", sceneDepth);
        if (r.EdgeDetectionRenderPass)
            pass->SetInput("u_EdgeTexture", r.EdgeDetectionRenderPass->GetOutput(0));
        pass->SetInput("Camera", r.CameraBuffer);
    }
    // Validated once the ambient-occlusion debug image is bound (end of Init).
    r.CompositeRenderPass = MakeRenderPass("SceneComposite", r.CompositePipeline->GetSpecification().TargetFramebuffer);
    // From here on this image is the shared canvas: anti-aliasing reads and rewrites it, depth of
    // field samples it, and InitOverlays fetches the same output to draw over it.
    const Ref<Image2D> finalImage = r.CompositeRenderPass->GetOutput(0);

    // The byte counts must agree with size and format: RG8 takes two bytes per texel here, while
    // the one-channel search table below takes one. The area table is filtered linearly so that
    // values between texels can be read; the search table is read with nearest filtering so that
    // neighbouring entries are not mixed.
    r.SMAAAreaTexture = MakeTexture("SMAA-AreaTex", ImageFormat::RG8, SamplerWrapMode::Clamp, SamplerFilterMode::Linear, false,
                                    false, SMAATables::AreaWidth, SMAATables::AreaHeight,
                                    Buffer(SMAATables::Area, SMAATables::AreaBytes));
    r.SMAASearchTexture = MakeTexture("SMAA-SearchTex", ImageFormat::RED8UN, SamplerWrapMode::Clamp, SamplerFilterMode::Nearest,
                                      false, false, SMAATables::SearchWidth, SMAATables::SearchHeight,
                                      Buffer(SMAATables::Search, SMAATables::SearchBytes));
    // The edge pass writes every pixel's edges and marks, in a depth image of its own, each pixel the blending
    // may change (depth 0; 1 elsewhere); the weights and blend passes draw over the same depth image and test it,
    // so the unmarked pixels are passed over before they are shaded: their weights stay the cleared zeros and
    // their colour in the final image as it was. Nothing is blended.
    PipelineState marking = fullscreen;
    // Depth can only be written while the depth test is enabled, so the test is switched on
    // although nothing should be rejected. The Always operator lets every pixel replace its old
    // mark, which is why the marks need no clear between frames.
    marking.DepthTest = true;
    marking.DepthWrite = true;
    marking.DepthOperator = DepthCompareOperator::Always;
    PipelineState marked = fullscreen;
    marked.DepthTest = true;
    // A fragment passes when its depth is at least the stored one. Against a mark of 0 a quad at
    // any depth passes; against 1 it fails as long as the quad lies nearer 0 than 1, so the quad
    // must not be drawn at depth 1. DepthWrite stays false from the copied state, so the weights
    // pass leaves the marks intact for the blend pass.
    marked.DepthOperator = DepthCompareOperator::GreaterOrEqual;
    // Fills the four resource slots through references, using one name for the pipeline, the
    // shader and both passes, so the name must be that of an existing shader. The target is taken
    // by value, so turning its blend off does not alter the caller's copy. Inputs are left to the
    // caller, who must set them before baking.
    auto smaaPass = [&](const char* name, FramebufferSpecification target, const PipelineState& state, Ref<Pipeline>& pipeline,
                        Ref<RenderPass>& renderPass, Ref<MaterialPass>& materialPass, Ref<Material>& material) {
        target.Blend = false;
        pipeline = MakePipeline(name, name, Framebuffer::Create(target), r.QuadLayout, state);
        renderPass = MakeRenderPass(name, pipeline->GetSpecification().TargetFramebuffer);
        materialPass = MakeMaterialPass(name, pipeline);
        material = Material::Create(GetShader(name), name);
    };
    FramebufferSpecification edges = ColorTarget("SMAA-Edges", nullptr, {0, 0, 0, 0}, false, m_Width, m_Height);
    // Two channels are enough for the edge values. The depth format has to stay the same as in
    // markedTarget below, since that wraps this very depth image.
    edges.Attachments = {ImageFormat::RG8, ImageFormat::DEPTH32F};
    edges.ClearDepthOnLoad = false;
    smaaPass("SMAA-EdgePass", edges, marking, r.SMAAEdgePipeline, r.SMAAEdgeRenderPass, r.SMAAEdgeMaterialPass,
             r.SMAAEdgeMaterial);
    r.SMAAEdgesImage = r.SMAAEdgeRenderPass->GetOutput(0);
    // markedTarget captures r by reference and reads this image when it is called, so the edge
    // pass must be built before the weights and blend passes.
    r.SMAAMarksImage = r.SMAAEdgeRenderPass->GetDepthOutput();
    r.SMAAEdgeMaterialPass->SetInput("u_InputTex", finalImage);
    ValidateAndBake(r.SMAAEdgeMaterialPass);
    // The final image as it was before the blending, copied aside for the blend pass to read while it writes.
    r.SMAATempInputImage = MakeImage("SMAA-TempInput", ImageFormat::RGBA16F, ImageUsage::Texture, finalImage->GetWidth(),
                                     finalImage->GetHeight());

    // Builds a target that takes the edge pass's depth image as attachment 1 and keeps its
    // contents. Clearing the depth on load would wipe the marks and make both later passes treat
    // all pixels alike.
    auto markedTarget = [&](const char* name, const Ref<Image2D>& color, bool clear) {
        FramebufferSpecification target = ColorTarget(name, color, {0, 0, 0, 0}, clear, m_Width, m_Height);
        target.Attachments = {ImageFormat::RGBA16F, ImageFormat::DEPTH32F};
        target.ExistingImages[1] = r.SMAAMarksImage;
        target.ClearDepthOnLoad = false;
        return target;
    };
    // A null colour gives the weights an image of their own, and the clear is essential: pixels
    // that fail the mark test are not written, so without it they would keep weights from an
    // earlier frame.
    smaaPass("SMAA-WeightsPass", markedTarget("SMAA-Weights", nullptr, true), marked, r.SMAAWeightsPipeline,
             r.SMAAWeightsRenderPass, r.SMAAWeightsMaterialPass, r.SMAAWeightsMaterial);
    r.SMAAWeightsImage = r.SMAAWeightsRenderPass->GetOutput(0);
    r.SMAAWeightsMaterialPass->SetInput("u_EdgesTex", r.SMAAEdgesImage);
    r.SMAAWeightsMaterialPass->SetInput("u_AreaTex", r.SMAAAreaTexture);
    r.SMAAWeightsMaterialPass->SetInput("u_SearchTex", r.SMAASearchTexture);
    ValidateAndBake(r.SMAAWeightsMaterialPass);

    // This pass writes into the final image, so the clear must be off, or the pixels that are
    // passed over would turn black. Its input is the copy, because the same image cannot safely be
    // sampled while it is being drawn to.
    smaaPass("SMAA-BlendPass", markedTarget("SMAA-Blend", finalImage, false), marked, r.SMAABlendPipeline,
             r.SMAABlendRenderPass, r.SMAABlendMaterialPass, r.SMAABlendMaterial);
    r.SMAABlendMaterialPass->SetInput("u_InputTex", r.SMAATempInputImage);
    r.SMAABlendMaterialPass->SetInput("u_WeightsTex", r.SMAAWeightsImage);
    ValidateAndBake(r.SMAABlendMaterialPass);

    r.DOFMaterial = Material::Create(GetShader("DOF"), "POST-DepthOfField");
    // Depth of field reads the final image and writes to a target of its own, so its result does
    // not appear in the final image by itself.
    r.DOFPipeline = MakePipeline("POST-DepthOfField", "DOF", Framebuffer::Create(PostTarget("POST-DepthOfField", m_Width, m_Height)),
                                 r.QuadLayout, postState);
    r.DOFMaterialPass = MakeMaterialPass("POST-DOF", r.DOFPipeline);
    r.DOFMaterialPass->SetInput("u_Texture", finalImage);
    r.DOFMaterialPass->SetInput("u_DepthTexture", sceneDepth);
    r.DOFMaterialPass->SetInput("Camera", r.CameraBuffer);
    ValidateAndBake(r.DOFMaterialPass);
    r.DOFRenderPass = MakeRenderPass("POST-DOF", r.DOFPipeline->GetSpecification().TargetFramebuffer);
}

// Needs the composite pass from InitScreenSpace, as well as the pre-depth, geometry and
// selected-geometry passes. Overlays either draw straight into the final image or, in the jump
// flood, work in temporaries first.
void SceneRenderer::InitOverlays()
{
    SceneRendererResources& r = m_Resources;
    const Ref<Image2D> finalImage = r.CompositeRenderPass->GetOutput(0);
    const Ref<Image2D> sceneDepth = r.PreDepthRenderPass->GetDepthOutput();

    FramebufferSpecification compositing;
    compositing.Width = m_Width;
    compositing.Height = m_Height;
    compositing.Attachments = {ImageFormat::RGBA16F, ImageFormat::DEPTH32FSTENCIL8UINT};
    // Overlays draw over the finished colour but test against the scene's own depth, which lets
    // geometry hide them. Both images are loaded and not cleared; the formats listed above must
    // match those of the images wrapped here.
    compositing.ExistingImages[0] = finalImage;
    compositing.ExistingImages[1] = sceneDepth;
    compositing.ClearColorOnLoad = false;
    compositing.ClearDepthOnLoad = false;
    r.CompositingFramebuffer = Framebuffer::Create(compositing);
    r.CompositingRenderPass = MakeRenderPass("Compositing", r.CompositingFramebuffer);

    // Each row describes one wireframe variant, and the slots point at the members of m_Resources
    // that the loop fills. A new variant needs a row and two members, but no change to the loop
    // unless it has other inputs.
    struct WireframeRow {
        const char* Pipeline;
        const char* Shader;
        bool Rigged;
        bool DepthTest;
        const char* Pass;
        // The type is qualified because the member named Pipeline above hides the class name
        // inside this struct.
        Ref<Tovin::Pipeline>* PipelineSlot;
        Ref<MaterialPass>* PassSlot;
    };
    const WireframeRow rows[] = {
        {"Wireframe", "Wireframe", false, true, "Geometry-Wireframe", &r.WireframePipeline, &r.WireframeMaterialPass},
        {"Wireframe-OnTop", "Wireframe", false, false, "Wireframe-OnTop", &r.WireframeOnTopPipeline, &r.WireframeOnTopMaterialPass},
        {"Wireframe-Anim", "Wireframe_Anim", true, true, "Wireframe-Anim", &r.WireframeAnimPipeline, &r.WireframeAnimMaterialPass},
        {"Wireframe-Anim-OnTop", "Wireframe_Anim", true, false, "Wireframe-Anim-OnTop", &r.WireframeAnimOnTopPipeline,
         &r.WireframeAnimOnTopMaterialPass},
    };
    for (const WireframeRow& row : rows) {
        PipelineState state;
        state.BackfaceCulling = false;
        // Rows with the test off draw their lines through whatever stands in front of them; the
        // others are hidden by nearer scene depth.
        state.DepthTest = row.DepthTest;
        state.Wireframe = true;
        state.LineWidth = 2.0f;
        // Rigged rows read bone indices and weights from an extra vertex layout and use the
        // matching animated shader. The Rigged flag also decides on the bone transform input
        // below, so shader name and flag must change together.
        state.BoneInfluenceLayout = row.Rigged ? &r.BoneInfluenceLayout : nullptr;
        *row.PipelineSlot = MakePipeline(row.Pipeline, row.Shader, r.CompositingFramebuffer, r.StaticVertexLayout, state);
        Ref<MaterialPass> pass = MakeMaterialPass(row.Pass, *row.PipelineSlot);
        pass->SetInput("Camera", r.CameraBuffer);
        if (row.Rigged)
            pass->SetInput("BoneTransforms", r.BoneTransformBuffer);
        pass->SetInput("InstanceTransforms", r.InstanceTransformBuffer);
        pass->SetInput("ObjectIndexes", r.ObjectIndexBuffer);
        ValidateAndBake(pass);
        *row.PassSlot = pass;
    }

    // The jump flood alternates between two targets, since a step cannot read the image it is
    // writing.
    for (uint32_t i = 0; i < 2; i++) {
        FramebufferSpecification temporary = ColorTarget("Temporaries", nullptr, {0.5f, 0.1f, 0.1f, 1.0f}, true, m_Width, m_Height);
        // The new value replaces the old one: source * 1 + destination * 0. Flood pixels carry
        // data for the next step, not colours, and blending would mix unrelated results.
        temporary.BlendMode = FramebufferBlendMode::OneZero;
        r.JumpFloodTemporaries[i] = Framebuffer::Create(temporary);
    }
    r.JumpFloodInitMaterial = Material::Create(GetShader("JumpFlood_Init"), "JumpFlood-Init");
    r.JumpFloodInitPipeline = MakePipeline("JumpFlood-Init", "JumpFlood_Init", r.JumpFloodTemporaries[0], r.QuadLayout);
    r.JumpFloodInitMaterialPass = MakeMaterialPass("JumpFlood-Init", r.JumpFloodInitPipeline);
    r.JumpFloodInitMaterialPass->SetInput("u_Texture", r.SelectedGeometryRenderPass->GetOutput(0));
    ValidateAndBake(r.JumpFloodInitMaterialPass);
    r.JumpFloodInitRenderPass = MakeRenderPass("JumpFlood-Init", r.JumpFloodTemporaries[0]);
    const char* steps[] = {"EvenPass", "OddPass"};
    for (uint32_t i = 0; i < 2; i++) {
        const std::string name = fmt::format("JumpFlood-{0}", steps[i]);
        // Step i reads temporary i and writes the other one. The even pass (0) reads 0 and writes
        // (0 + 1) % 2 = 1; the odd pass (1) reads 1 and writes (1 + 1) % 2 = 0. The init pass
        // writes temporary 0, so the even pass has to come first.
        const Ref<Framebuffer>& target = r.JumpFloodTemporaries[(i + 1) % 2];
        r.JumpFloodPipelines[i] = MakePipeline(name, "JumpFlood_Pass", target, r.QuadLayout);
        r.JumpFloodMaterialPasses[i] = MakeMaterialPass(name, r.JumpFloodPipelines[i]);
        r.JumpFloodMaterialPasses[i]->SetInput("u_Texture", r.JumpFloodTemporaries[i]->GetImage(0));
        ValidateAndBake(r.JumpFloodMaterialPasses[i]);
        r.JumpFloodMaterials[i] = Material::Create(GetShader("JumpFlood_Pass"), name);
        r.JumpFloodRenderPasses[i] = MakeRenderPass(name, target);
    }
    // Only the final overlay depends on the setting; the temporaries and the flood passes above
    // are made either way.
    if (m_Specification.EnableJumpFlood) {
        PipelineState state;
        state.DepthTest = false;
        r.JumpFloodCompositePipeline = MakePipeline("JumpFlood-Composite", "JumpFlood_Composite",
                                                    Framebuffer::Create(ColorTarget("", finalImage, {0, 0, 0, 1}, false, m_Width, m_Height)),
                                                    r.QuadLayout, state);
        r.JumpFloodCompositeMaterialPass = MakeMaterialPass("JumpFlood-Composite", r.JumpFloodCompositePipeline);
        // The composite reads temporary 1, which the even pass writes, so the flood must end on an
        // even pass. Alternating from the even pass, that means an odd number of steps: with five,
        // even-odd-even-odd-even ends in temporary 1.
        r.JumpFloodCompositeMaterialPass->SetInput("u_Texture", r.JumpFloodTemporaries[1]->GetImage(0));
        ValidateAndBake(r.JumpFloodCompositeMaterialPass);
        r.JumpFloodCompositeMaterial = Material::Create(GetShader("JumpFlood_Composite"), "JumpFlood-Composite");
        r.JumpFloodCompositeRenderPass = MakeRenderPass("JumpFlood-Composite",
                                                        r.JumpFloodCompositePipeline->GetSpecification().TargetFramebuffer);
    }

    PipelineState gridState;
    // The grid is a single flat quad, so culling its back would make it vanish when seen from
    // below.
    gridState.BackfaceCulling = false;
    r.GridPipeline = MakePipeline("Grid", "Grid", r.CompositingFramebuffer, r.QuadLayout, gridState);
    r.GridMaterialPass = MakeMaterialPass("Grid", r.GridPipeline);
    r.GridMaterialPass->SetInput("Camera", r.CameraBuffer);
    ValidateAndBake(r.GridMaterialPass);
    r.GridMaterial = Material::Create(GetShader("Grid"), "Grid");
    r.GridMaterial->Set("u_Settings.Transform", GridTransform());
    r.GridMaterial->Set("u_Settings.Scale", 16.025f);
    r.GridMaterial->Set("u_Settings.Size", 0.025f);

    const Ref<Shader> wireframe = GetShader("Wireframe");
    // Makes a separate material per use, all from the one wireframe shader, so that each can hold
    // its own colour.
    auto colored = [&](const char* name, const glm::vec4& color) {
        Ref<Material> material = Material::Create(wireframe, name);
        material->Set("u_MaterialUniforms.Color", color);
        return material;
    };
    r.SelectedBoneMaterial = colored("SelectedBone", m_Options.SelectedBoneColor);
    r.BoneMaterial = colored("Bone", m_Options.BoneColor);
    r.BoneMarkerHandle = MeshFactory::CreateSphere(0.1f, 30);
    // A handle of 0 means no sphere was made, and BoneMarkerMesh is then not assigned here, so
    // code that draws bone markers has to allow for an empty reference.
    if (r.BoneMarkerHandle != 0)
        r.BoneMarkerMesh = AssetManager::GetAsset<StaticMesh>(r.BoneMarkerHandle);
    r.SimpleColliderMaterial = colored("SimpleCollider", m_Options.SimpleColliderColor);
    r.ComplexColliderMaterial = colored("ComplexCollider", m_Options.ComplexColliderColor);
    r.WireframeMaterial = colored("Wireframe", {1.0f, 0.5f, 0.0f, 1.0f});

    // The sky clears and then covers the geometry colour image, so its pass must run before the
    // geometry is drawn into that image; anything drawn earlier would be lost.
    FramebufferSpecification skyTarget = ColorTarget("", r.GeometryRenderPass->GetOutput(0), {0, 0, 0, 1}, true, m_Width, m_Height);
    // The sky writes alpha 1 over every pixel: a blend would give the source back after reading the target.
    skyTarget.Blend = false;
    PipelineState skyState;
    // The target has no depth attachment, and the sky covers the screen wherever it is drawn, so
    // depth is neither tested nor written.
    skyState.DepthTest = false;
    skyState.DepthWrite = false;
    r.SkyboxPipeline = MakePipeline("Skybox", "Skybox", Framebuffer::Create(skyTarget), r.QuadLayout, skyState);
    r.SkyboxMaterial = Material::Create(GetShader("Skybox"), "Skybox");
    // Clears only the bit of value 2 and keeps the others: flags of 7 (binary 111) become 5
    // (binary 101).
    r.SkyboxMaterial->SetFlags(r.SkyboxMaterial->GetFlags() & ~2u);
    r.SkyboxMaterialPass = MakeMaterialPass("Skybox", r.SkyboxPipeline);
    r.SkyboxMaterialPass->SetInput("Camera", r.CameraBuffer);
    ValidateAndBake(r.SkyboxMaterialPass);
    r.SkyboxRenderPass = MakeRenderPass("Skybox", r.SkyboxPipeline->GetSpecification().TargetFramebuffer);
}

// Must run after InitScreenSpace, because it finishes work left open there: it binds the occlusion
// image to the composite passes, bakes them, and builds the compute pass that fills SSRImage.
void SceneRenderer::InitAmbientOcclusion()
{
    SceneRendererResources& r = m_Resources;
    const Ref<Image2D> geometryColor = r.GeometryRenderPass->GetOutput(0);
    // Bent normals need room for a direction beside the occlusion term, hence 32 bits per pixel in
    // place of 8. The choice is made when this runs, and GTAODenoiseImage below must use the same
    // format because the denoiser swaps the two images.
    const ImageFormat aoFormat = m_Options.GTAOBentNormals ? ImageFormat::RED32UI : ImageFormat::RED8UI;
    r.GTAOImage = MakeImage("GTAO", aoFormat, ImageUsage::Storage);
    r.GTAOEdgesImage = MakeImage("GTAO-Edges", ImageFormat::RED8UN, ImageUsage::Storage);
    r.GTAOPreFilteredDepthTexture = MakeTexture("GTAO-PreFilteredDepths", ImageFormat::RED32F, SamplerWrapMode::Clamp,
                                                SamplerFilterMode::Nearest, true, true);
    r.GTAOPrefilterPass = MakeComputePass("GTAO-PrefilterDepths", PipelineCompute::Create(GetShader("GTAO-PrefilterDepths")));
    ValidateAndBake(r.GTAOPrefilterPass);
    r.GTAOPrefilterAtlasPass =
        MakeComputePass("GTAO-PrefilterDepths-Atlas", PipelineCompute::Create(GetShader("GTAO-PrefilterDepths-Atlas")));
    ValidateAndBake(r.GTAOPrefilterAtlasPass);
    // One program per resolution setting, with the same inputs: the full-size one reads a column's depths once each,
    // which only a working depth of the output's size allows. At full size a second program serves the default
    // sample distribution power of 2.
    r.GTAOComputePass = MakeComputePass("GTAO-ComputePass", PipelineCompute::Create(GetShader("GTAO")));
    r.GTAOSquaredStepsComputePass =
        MakeComputePass("GTAO-ComputePass-SquaredSteps", PipelineCompute::Create(GetShader("GTAO-SquaredSteps")));
    r.GTAOHalfResComputePass = MakeComputePass("GTAO-ComputePass-HalfRes", PipelineCompute::Create(GetShader("GTAO-HalfRes")));
    // The full-size programs read the working depth's mips from the atlas of them the prefilter writes at full size.
    r.GTAODepthAtlasImage = MakeImage("GTAO-DepthAtlas", ImageFormat::RED32F, ImageUsage::Storage);
    // And the Hilbert curve indices, the renderer's lookup as 32-bit storage texels (the view keeps its image).
    std::vector<uint32_t> hilbert(64 * 64);
    // The table is stored row by row, 64 entries to a row: x = 3, y = 2 lands at 2 * 64 + 3 = 131,
    // and the last entry is 63 * 64 + 63 = 4095. This must match the row order in which the
    // texture upload reads it.
    for (uint16_t y = 0; y < 64; y++)
        for (uint16_t x = 0; x < 64; x++)
            hilbert[y * 64 + x] = Renderer::HilbertIndex(x, y);
    const Ref<Texture2D> hilbertTexels = MakeTexture("GTAO-HilbertTexels", ImageFormat::RED32UI, SamplerWrapMode::Clamp,
                                                     SamplerFilterMode::Nearest, false, true, 64, 64,
                                                     Buffer(hilbert.data(), hilbert.size() * sizeof(uint32_t)));
    const Ref<ImageView> hilbertView = MakeMipView(hilbertTexels->GetImage(), 0, 1, "GTAO-HilbertTexels");
    // Only the two full-size programs take the atlas and the texel view. The half-size one gets
    // the renderer's lookup texture instead, under a different input name.
    for (const Ref<ComputePass>& pass : {r.GTAOComputePass, r.GTAOSquaredStepsComputePass}) {
        pass->SetInput("u_WorkingDepthAtlas", r.GTAODepthAtlasImage);
        pass->SetInput("u_HilbertTexels", hilbertView);
    }
    r.GTAOHalfResComputePass->SetInput("u_HilbertLut", Renderer::GetHilbertLut());
    for (const Ref<ComputePass>& pass : {r.GTAOComputePass, r.GTAOSquaredStepsComputePass, r.GTAOHalfResComputePass}) {
        pass->SetInput("u_WorkingDepth", r.GTAOPreFilteredDepthTexture);
        pass->SetInput("u_ViewNormal", r.GeometryRenderPass->GetOutput(1));
        pass->SetInput("o_AOwBentNormals", r.GTAOImage);
        pass->SetInput("o_Edges", r.GTAOEdgesImage);
        pass->SetInput("u_samplerPointClamp", Renderer::GetPointSampler());
        pass->SetInput("Camera", r.CameraBuffer);
        pass->SetInput("ScreenData", r.ScreenBuffer);
        // Baking comes last because the inputs set in the two separate steps above have to be in
        // place as well.
        ValidateAndBake(pass);
    }

    r.GTAODenoiseImage = MakeImage("GTAO-Denoise", aoFormat, ImageUsage::Storage);
    r.GTAODenoiseMaterials[0] = Material::Create(GetShader("GTAO-Denoise"), "GTAO-Denoise-Ping");
    r.GTAODenoiseMaterials[1] = Material::Create(GetShader("GTAO-Denoise"), "GTAO-Denoise-Pong");
    // The denoiser reads the terms as storage images, whose format its program names: one program per term format.
    const Ref<PipelineCompute> denoise = PipelineCompute::Create(GetShader("GTAO-Denoise"));
    const Ref<PipelineCompute> denoiseBentNormals = PipelineCompute::Create(GetShader("GTAO-Denoise-BentNormals"));
    // Pass 0 reads GTAOImage and writes GTAODenoiseImage; pass 1 goes the other way. After an even
    // number of passes the result is back in GTAOImage, the image the composites below bind. Each
    // direction needs its own pass object, as the bound images differ, while the program is
    // shared.
    for (uint32_t i = 0; i < 2; i++) {
        r.GTAODenoisePasses[i] = MakeComputePass("GTAO-Denoise", denoise);
        r.GTAODenoiseBentNormalsPasses[i] = MakeComputePass("GTAO-Denoise-BentNormals", denoiseBentNormals);
        for (const Ref<ComputePass>& pass : {r.GTAODenoisePasses[i], r.GTAODenoiseBentNormalsPasses[i]}) {
            pass->SetInput("u_Edges", r.GTAOEdgesImage);
            pass->SetInput("u_AOTerm", i == 0 ? r.GTAOImage : r.GTAODenoiseImage);
            pass->SetInput("o_AOTerm", i == 0 ? r.GTAODenoiseImage : r.GTAOImage);
            pass->SetInput("ScreenData", r.ScreenBuffer);
            ValidateAndBake(pass);
        }
    }

    FramebufferSpecification aoTarget = ColorTarget("AO-Composite", geometryColor, {0, 0, 0, 1}, false, m_Width, m_Height);
    // The scene colour is multiplied by what the shader writes: source * 0 + destination * source.
    // A scene value of 0.8 under an output of 0.5 becomes 0.4, and an output of 1 leaves the pixel
    // as it was. This needs the geometry colour loaded, so the target is not cleared.
    aoTarget.BlendMode = FramebufferBlendMode::ZeroSrcColor;
    PipelineState aoState;
    aoState.DepthTest = false;
    // All three composite variants draw to this framebuffer, so one AOCompositeRenderPass at the
    // end serves them all.
    const Ref<Framebuffer> aoFramebuffer = Framebuffer::Create(aoTarget);
    r.AOCompositePipeline = MakePipeline("AO-Composite", "AO-Composite", aoFramebuffer, r.QuadLayout, aoState);
    r.AOCompositeMaterialPass = MakeMaterialPass("AO-Composite", r.AOCompositePipeline);
    r.AOCompositeMaterialPass->SetInput("u_GTAOTex", r.GTAOImage);
    ValidateAndBake(r.AOCompositeMaterialPass);
    r.AOCompositeMaterial = Material::Create(GetShader("AO-Composite"), "GTAO-Composite");
    r.AOCompositeBentNormalsPipeline =
        MakePipeline("AO-Composite-BentNormals", "AO-Composite-BentNormals", aoFramebuffer, r.QuadLayout, aoState);
    r.AOCompositeBentNormalsMaterialPass = MakeMaterialPass("AO-Composite-BentNormals", r.AOCompositeBentNormalsPipeline);
    r.AOCompositeBentNormalsMaterialPass->SetInput("u_GTAOTex", r.GTAOImage);
    ValidateAndBake(r.AOCompositeBentNormalsMaterialPass);
    r.AOCompositeBentNormalsMaterial = Material::Create(GetShader("AO-Composite-BentNormals"), "GTAO-Composite-BentNormals");
    r.AOCompositeHalfResPipeline = MakePipeline("AO-Composite-HalfRes", "AO-Composite-HalfRes", aoFramebuffer, r.QuadLayout, aoState);
    r.AOCompositeHalfResMaterialPass = MakeMaterialPass("AO-Composite-HalfRes", r.AOCompositeHalfResPipeline);
    r.AOCompositeHalfResMaterialPass->SetInput("u_GTAOTex", r.GTAOImage);
    // Unlike the two full-size variants, the half-size composite also takes the working depth, the
    // camera and the screen data, so these have to be bound before it is baked.
    r.AOCompositeHalfResMaterialPass->SetInput("u_WorkingDepth", r.GTAOPreFilteredDepthTexture);
    r.AOCompositeHalfResMaterialPass->SetInput("Camera", r.CameraBuffer);
    r.AOCompositeHalfResMaterialPass->SetInput("ScreenData", r.ScreenBuffer);
    ValidateAndBake(r.AOCompositeHalfResMaterialPass);
    r.AOCompositeHalfResMaterial = Material::Create(GetShader("AO-Composite-HalfRes"), "GTAO-Composite-HalfRes");
    r.AOCompositeRenderPass = MakeRenderPass("AO-Composite", aoFramebuffer);

    // This is a second reference to the same image, not a copy of its contents. If GTAOImage is
    // later replaced by a new image object, this reference still points at the old one until it is
    // assigned again.
    r.AODebugImage = r.GTAOImage;
    // This supplies the input that was missing in InitScreenSpace, and only now can the four
    // composite passes be baked. They are not ready for use before this loop has run.
    for (const Ref<MaterialPass>& pass : {r.CompositeMaterialPass, r.CompositeAODebugMaterialPass, r.CompositeNoDirtMaterialPass,
                                                 r.CompositeNoDirtOpaqueMaterialPass}) {
        pass->SetInput("u_AODebugTexture", r.AODebugImage);
        ValidateAndBake(pass);
    }

    // Built here and not beside its composite because it reads the occlusion image. Its colour,
    // visibility and depth-pyramid inputs come from InitScreenSpace, and it writes SSRImage, which
    // the reflection composite already has bound as its source.
    r.SSRComputePass = MakeComputePass("SSR-Compute", PipelineCompute::Create(GetShader("SSR")));
    r.SSRComputePass->SetInput("outColor", r.SSRImage);
    r.SSRComputePass->SetInput("u_InputColor", r.PreConvolutedTexture);
    r.SSRComputePass->SetInput("u_VisibilityBuffer", r.PreIntegrationTexture);
    r.SSRComputePass->SetInput("u_HiZBuffer", r.HierarchicalDepthTexture);
    r.SSRComputePass->SetInput("u_Normal", r.GeometryRenderPass->GetOutput(1));
    r.SSRComputePass->SetInput("u_MetalnessRoughness", r.GeometryRenderPass->GetOutput(2));
    r.SSRComputePass->SetInput("u_GTAOTex", r.AODebugImage);
    r.SSRComputePass->SetInput("Camera", r.CameraBuffer);
    r.SSRComputePass->SetInput("ScreenData", r.ScreenBuffer);
    ValidateAndBake(r.SSRComputePass);
}

} // namespace Tovin
