/*
 * Turns the renderer's specification into options and creates the GPU objects for bloom, shadows,
 * the depth pre-pass and the geometry passes. The steps share m_Resources: InitBuffers fills in
 * the buffer sets, vertex layouts and shadow map size that InitShadows and InitDepthAndGeometry
 * bind or point to. InitShadows must also precede InitDepthAndGeometry, whose lit passes take the
 * shadow maps as inputs. Framebuffers often come in pairs over the same images, one that clears
 * and one that loads, so that a later pass can add to what an earlier one drew.
 */
#include "Tovin/Renderer/SceneRenderer.h"

#include <cstring>

#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/RendererHost.h"
#include "Tovin/Renderer/SceneRenderer/SceneRendererBuild.h"
#include "Tovin/Renderer/StorageBufferSet.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Renderer/UniformBufferSet.h"

// The first half of the set-up: buffers, companions, bloom, shadows, depth pre-pass and geometry.
namespace Tovin {

using namespace SceneRendererBuild;

namespace {

// Sizes both per-instance buffers: at 48 bytes a transform and 4 bytes an index, each frame's copy
// takes 4,915,200 and 409,600 bytes.
constexpr uint32_t MaxInstances = 102400;
constexpr uint32_t MaxBoneTransforms = 51200;

// A frames value of 0 asks for one buffer per frame in flight; 1 makes a single buffer, as
// immediate mode uses.
Ref<StorageBufferSet> MakeStorageSet(const std::string& name, bool gpuOnly, uint32_t size, uint32_t frames)
{
    StorageBufferSpecification specification;
    specification.GPUOnly = gpuOnly;
    specification.DebugName = name;
    return Ref<StorageBufferSet>::Create(specification, size, frames);
}

// Leaves the size at its default; callers set width and height, and the existing image where the
// target wraps one.
FramebufferSpecification DepthOnlyTarget(const char* name, ImageFormat format, const glm::vec4& clearColor, float depthClear)
{
    FramebufferSpecification specification;
    specification.DebugName = name;
    specification.Attachments = {format};
    specification.ClearColor = clearColor;
    specification.DepthClearValue = depthClear;
    return specification;
}

} // namespace

// The argument is a setting, not a pixel count: 1 gives 1024 and 2 gives 2048, while anything
// else, 0 included, gives 4096.
uint32_t SceneRenderer::ShadowMapSizeFor(uint32_t resolution)
{
    switch (resolution) {
    case 1: return 1024;
    case 2: return 2048;
    default: return 4096;
    }
}

// Reads the viewport size here, so it has to run before InitDepthAndGeometry, which sizes its
// framebuffers from m_Width and m_Height.
void SceneRenderer::ApplySpecification()
{
    m_Width = m_Specification.ViewportWidth;
    m_Height = m_Specification.ViewportHeight;
    // A zero side would make the inverse sizes infinite, so they are left alone and no resize is
    // requested. At 1920 by 1080 they become 1/1920 and 1/1080.
    if (m_Width != 0 && m_Height != 0) {
        m_InvWidth = 1.0f / float(m_Width);
        m_InvHeight = 1.0f / float(m_Height);
        m_NeedsResize = true;
    }
    m_Options.EnableGTAO = false;
    // Mode 1 runs GTAO at half resolution and mode 2 at full; any other mode leaves it off and
    // HalfRes untouched.
    if (m_Specification.AOMode == 1) {
        m_Options.EnableGTAO = true;
        m_GTAOConstants.HalfRes = 1;
    } else if (m_Specification.AOMode == 2) {
        m_Options.EnableGTAO = true;
        m_GTAOConstants.HalfRes = 0;
    }
    // The override can only switch GTAO on, never off. It does not set HalfRes, so the resolution
    // stays as the mode above, or the earlier value, left it.
    if (m_Specification.AOOverride && m_Specification.AOOverrideMode == 1)
        m_Options.EnableGTAO = true;
    // Same coding as AOMode: 1 is half resolution, 2 is full. Other modes leave both SSR settings
    // at the values they already have.
    if (m_Specification.SSRMode == 1) {
        m_Options.EnableSSR = true;
        m_SSRParams.HalfRes = 1;
    } else if (m_Specification.SSRMode == 2) {
        m_Options.EnableSSR = true;
        m_SSRParams.HalfRes = 0;
    }
    m_SMAASettings.Enabled = m_Specification.EnableSMAA;
}

void SceneRenderer::InitBuffers()
{
    SceneRendererResources& r = m_Resources;
    r.CommandBuffer = RenderCommandBuffer::Create(0, "SceneRenderer", !m_Specification.Immediate);
    r.UploadCommandBuffer = RenderCommandBuffer::Create(0, "SceneRenderer-Upload", false);

    // Immediate mode keeps one copy of each buffer; otherwise 0 asks for one per frame in flight,
    // so a frame being written does not disturb one the GPU still reads.
    const uint32_t frames = m_Specification.Immediate ? 1 : 0;
    // These sizes are literals, while UploadFrameData writes sizeof of the matching block. A block
    // that grows past its number here needs the number raised too.
    r.CameraBuffer = Ref<UniformBufferSet>::Create(416, frames);
    r.ShadowBuffer = Ref<UniformBufferSet>::Create(256, frames);
    r.SceneBuffer = Ref<UniformBufferSet>::Create(48, frames);
    r.RendererBuffer = Ref<UniformBufferSet>::Create(60, frames);
    r.ScreenBuffer = Ref<UniformBufferSet>::Create(32, frames);
    // Both light buffers start with 16 bytes ahead of the array, then take 48 bytes per point
    // light or 80 per spot light. The spot shadow buffer has no such header, just one 64-byte
    // matrix per light.
    r.PointLightBuffer = MakeStorageSet("PointLightData", false, 16 + MaxLights * 48, frames);
    r.SpotLightBuffer = MakeStorageSet("SpotLightData", false, 16 + MaxLights * 80, frames);
    r.SpotShadowBuffer = MakeStorageSet("SpotShadowData", false, MaxLights * 64, frames);
    r.BoneTransformBuffer = MakeStorageSet("BoneTransforms", true, MaxBoneTransforms * 64, frames);
    r.BoneTransformStaging.Allocate(MaxBoneTransforms * 64);
    r.BoneTransformStaging.ZeroInitialize();
    // The 48 must agree with sizeof(InstanceTransform), by which UploadFrameData counts its bytes.
    r.InstanceTransformBuffer = MakeStorageSet("InstanceTransforms", false, MaxInstances * 48, frames);
    r.ObjectIndexBuffer = MakeStorageSet("ObjectIndexes", false, MaxInstances * 4, frames);

    Renderer2DSpecification renderer2D;
    renderer2D.SwapChainTarget = false;
    renderer2D.MaxQuads = 5000;
    renderer2D.MaxLines = 1000;
    m_Renderer2D = Ref<Renderer2D>::Create(renderer2D);
    m_ScreenSpaceRenderer2D = Ref<Renderer2D>::Create(renderer2D);
    m_DebugRenderer = Ref<DebugRenderer>::Create();

    r.CompositeShader = GetShader("SceneComposite");
    r.CompositeMaterial = Material::Create(r.CompositeShader, "");
    // Always one buffer per frame in flight; sized to the light tiles on resize.
    r.VisibleLightIndexBuffer = MakeStorageSet("VisibleLightIndices", true, 1, 0);
    r.LightCullingMaterial = Material::Create(GetShader("LightCulling"), "LightCulling");
    // The pass around this pipeline is made at the end of InitDepthAndGeometry, because it needs
    // the pre-pass depth image as an input.
    r.LightCullingPipeline = PipelineCompute::Create(GetShader("LightCulling"));

    // Must match the vertex data of the meshes in order and type: 12 bytes of position, 8 of
    // packed tangent frame and 8 of texture coordinate make 28 bytes a vertex.
    r.StaticVertexLayout = {{ShaderDataType::Float3, "a_Position"},
                            {ShaderDataType::Short4Snorm, "a_QTangent", true},
                            {ShaderDataType::Float2, "a_TexCoord"}};
    // A second vertex stream for rigged meshes, with up to four bones and their weights per
    // vertex. Pipeline states below keep a pointer to this member, so it has to be filled in
    // before they are built.
    r.BoneInfluenceLayout = {{ShaderDataType::Int4, "a_BoneIndices"}, {ShaderDataType::Float4, "a_BoneWeights"}};
    r.QuadLayout = {{ShaderDataType::Float3, "a_Position"}, {ShaderDataType::Float2, "a_TexCoord"}};
    r.ShadowMapSize = ShadowMapSizeFor(m_Specification.ShadowResolution);
}

// Makes the three bloom textures with a view per mip, then the five compute passes that work on
// them. No inputs are set on the passes here before they are baked.
void SceneRenderer::InitBloom()
{
    SceneRendererResources& r = m_Resources;
    r.BloomPipeline = PipelineCompute::Create(GetShader("Bloom"));
    for (uint32_t i = 0; i < 3; i++) {
        const std::string name = fmt::format("BloomCompute-{}", i);
        r.BloomTextures[i] = MakeTexture(name, ImageFormat::RGBA16F, SamplerWrapMode::Clamp, SamplerFilterMode::Linear, true, true);
        RebuildMipViews(r.BloomViews[i], r.BloomTextures[i], name);
    }
    r.BloomComputePipeline = PipelineCompute::Create(GetShader("Bloom"));
    r.BloomComputePass = MakeComputePass("Bloom-Compute", r.BloomComputePipeline);
    r.BloomBlurPass = MakeComputePass("Bloom-Blur", PipelineCompute::Create(GetShader("BloomBlur")));
    r.BloomUpsamplePass = MakeComputePass("Bloom-Tent", PipelineCompute::Create(GetShader("BloomUpsample")));
    r.BloomTailPass = MakeComputePass("Bloom-Tail", PipelineCompute::Create(GetShader("BloomTail")));
    r.BloomTail3Pass = MakeComputePass("Bloom-Tail", PipelineCompute::Create(GetShader("BloomTail3")));
    for (const Ref<ComputePass>& pass : {r.BloomComputePass, r.BloomBlurPass, r.BloomUpsamplePass, r.BloomTailPass, r.BloomTail3Pass})
        ValidateAndBake(pass);
    r.BloomDirtTexture = Renderer::GetBlackTexture();
}

// Entry i is the view of mip i, so a texture with 5 mips gives entries 0 to 4. The views belong to
// the texture's current image, so this has to be called again whenever that image is recreated;
// clearing first drops the views of the old one.
void SceneRenderer::RebuildMipViews(std::vector<Ref<ImageView>>& views, const Ref<Texture2D>& texture, const std::string& name)
{
    views.clear();
    const uint32_t mips = texture->GetMipLevelCount();
    for (uint32_t mip = 0; mip < mips; mip++)
        views.push_back(MakeMipView(texture->GetImage(), mip, 1, name));
}

// Builds the directional cascades, then the spot light atlas, each with a static and a skinned
// pipeline. Meant to run once: the cascade lists are appended to without being cleared, and a
// second run would pair new pipelines with old framebuffers through index c.
void SceneRenderer::InitShadows()
{
    SceneRendererResources& r = m_Resources;
    const uint32_t size = r.ShadowMapSize;
    const uint32_t cascades = m_Specification.NumShadowCascades;
    // The image comes from Renderer, looked up by size and cascade count, and the framebuffers
    // below wrap its layers instead of allocating depth of their own.
    r.ShadowCascadesImage = Renderer::GetSharedShadowCascadesImage(size, cascades);
    r.ShadowCascadesRegions = Renderer::GetSharedShadowCascadesRegions(size, cascades);
    // Exists in immediate mode only; otherwise the pointer stays null, so users have to test it.
    if (m_Specification.Immediate)
        r.ShadowCascadesWholeClears = std::make_unique<ShadowMapRegions::WholeClears>(r.ShadowCascadesRegions);
    PipelineState shadowState;
    // Shadow maps use standard depth: they are cleared to 1 and the nearest caster, with the
    // smallest value, wins. The scene depth further down is the reverse, so the two states cannot
    // be swapped.
    shadowState.DepthOperator = DepthCompareOperator::LessOrEqual;
    PipelineState animShadowState = shadowState;
    animShadowState.BoneInfluenceLayout = &r.BoneInfluenceLayout;
    for (uint32_t c = 0; c < cascades; c++) {
        FramebufferSpecification target = DepthOnlyTarget("Dir Shadow Map", ImageFormat::DEPTH32F, {0, 0, 0, 0}, 1.0f);
        target.Width = target.Height = size;
        target.ExistingImage = r.ShadowCascadesImage;
        // Each cascade renders to its own layer of the shared image, cascade 2 to layer 2.
        target.ExistingImageLayer = int32_t(c);
        target.FixedSize = true;
        r.DirShadowFramebuffers.push_back(Framebuffer::Create(target));
        // The skinned framebuffer wraps the same layer but loads it, so a pass on it keeps the
        // static casters' depth instead of wiping it.
        target.ClearDepthOnLoad = false;
        r.DirShadowAnimFramebuffers.push_back(Framebuffer::Create(target));

        r.DirShadowPipelines.push_back(MakePipeline("DirShadowPass", "DirShadowMap", r.DirShadowFramebuffers[c],
                                                    r.StaticVertexLayout, shadowState));
        r.DirShadowAnimPipelines.push_back(MakePipeline("DirShadowPass-Anim", "DirShadowMap_Anim",
                                                        r.DirShadowAnimFramebuffers[c], r.StaticVertexLayout, animShadowState));

        Ref<MaterialPass> pass = MakeMaterialPass("Dir Shadow Map", r.DirShadowPipelines[c]);
        pass->SetInput("ShadowData", r.ShadowBuffer);
        pass->SetInput("InstanceTransforms", r.InstanceTransformBuffer);
        pass->SetInput("ObjectIndexes", r.ObjectIndexBuffer);
        // Inputs are set by name first and baked afterwards; a new shader input belongs above this
        // call.
        ValidateAndBake(pass);
        r.DirShadowMaterialPasses.push_back(pass);

        Ref<MaterialPass> animPass = MakeMaterialPass("Dir Shadow Map", r.DirShadowAnimPipelines[c]);
        animPass->SetInput("ShadowData", r.ShadowBuffer);
        // The skinned program also needs the bone matrices, which the static pass does not bind.
        animPass->SetInput("BoneTransforms", r.BoneTransformBuffer);
        animPass->SetInput("InstanceTransforms", r.InstanceTransformBuffer);
        animPass->SetInput("ObjectIndexes", r.ObjectIndexBuffer);
        ValidateAndBake(animPass);
        r.DirShadowAnimMaterialPasses.push_back(animPass);

        r.DirShadowRenderPasses.push_back(MakeRenderPass("Dir Shadow Map", r.DirShadowFramebuffers[c]));
    }
    r.DirShadowMaterial = Material::Create(GetShader("DirShadowMap"), "DirShadowPass");

    // The atlas has the side length of a cascade, r.ShadowMapSize. BeginScene passes that same
    // value to SetLights, so the spot lights' tiles are laid out for an atlas of this size.
    r.SpotShadowAtlas = Renderer::GetSharedSpotShadowAtlas(size);
    r.SpotShadowAtlasRegions = Renderer::GetSharedSpotShadowAtlasRegions(size);
    if (m_Specification.Immediate)
        r.SpotShadowWholeClears = std::make_unique<ShadowMapRegions::WholeClears>(r.SpotShadowAtlasRegions);
    FramebufferSpecification spotTarget = DepthOnlyTarget("Spot Shadow Map", ImageFormat::DEPTH32F, {0, 0, 0, 1}, 1.0f);
    spotTarget.Width = spotTarget.Height = size;
    spotTarget.ExistingImage = r.SpotShadowAtlas;
    spotTarget.FixedSize = true;
    // One framebuffer spans the whole atlas and lights differ only in their tile, so both
    // pipelines and the render pass can share it. There is no clearing and loading pair here as
    // there is for the cascades.
    Ref<Framebuffer> spotFramebuffer = Framebuffer::Create(spotTarget);
    r.SpotShadowPipeline = MakePipeline("SpotShadowPass", "SpotShadowMap", spotFramebuffer, r.StaticVertexLayout, shadowState);
    r.SpotShadowAnimPipeline = MakePipeline("SpotShadowPass-Anim", "SpotShadowMap_Anim", spotFramebuffer, r.StaticVertexLayout,
                                            animShadowState);
    r.SpotShadowMaterial = Material::Create(GetShader("SpotShadowMap"), "SpotShadowPass");
    r.SpotShadowMaterialPass = MakeMaterialPass("SpotShadowMap", r.SpotShadowPipeline);
    r.SpotShadowMaterialPass->SetInput("SpotShadowData", r.SpotShadowBuffer);
    r.SpotShadowMaterialPass->SetInput("InstanceTransforms", r.InstanceTransformBuffer);
    r.SpotShadowMaterialPass->SetInput("ObjectIndexes", r.ObjectIndexBuffer);
    ValidateAndBake(r.SpotShadowMaterialPass);
    // Rigged casters bind the skinned program's own inputs, bone matrices among them.
    r.SpotShadowAnimMaterialPass = MakeMaterialPass("SpotShadowMap-Anim", r.SpotShadowAnimPipeline);
    r.SpotShadowAnimMaterialPass->SetInput("SpotShadowData", r.SpotShadowBuffer);
    r.SpotShadowAnimMaterialPass->SetInput("BoneTransforms", r.BoneTransformBuffer);
    r.SpotShadowAnimMaterialPass->SetInput("InstanceTransforms", r.InstanceTransformBuffer);
    r.SpotShadowAnimMaterialPass->SetInput("ObjectIndexes", r.ObjectIndexBuffer);
    ValidateAndBake(r.SpotShadowAnimMaterialPass);
    r.SpotShadowRenderPass = MakeRenderPass("SpotShadowMap", spotFramebuffer);
}

// Goes from the depth pre-pass to the lit geometry, the selected geometry and the light culling
// pass. The pre-pass depth image links them: the lit passes test against it and light culling
// reads it. InitBuffers and InitShadows must have run before.
void SceneRenderer::InitDepthAndGeometry()
{
    SceneRendererResources& r = m_Resources;
    // Sets the inputs a plain mesh pass needs and bakes it at once, so any further input has to be
    // added in here, not after the call.
    auto bindMeshInputs = [&](const Ref<MaterialPass>& pass, bool rigged) {
        pass->SetInput("Camera", r.CameraBuffer);
        if (rigged)
            pass->SetInput("BoneTransforms", r.BoneTransformBuffer);
        pass->SetInput("InstanceTransforms", r.InstanceTransformBuffer);
        pass->SetInput("ObjectIndexes", r.ObjectIndexBuffer);
        ValidateAndBake(pass);
    };

    // The clear value of 0 is the far end, since scene depth is reversed and nearer surfaces have
    // larger values.
    FramebufferSpecification preDepth = DepthOnlyTarget("PreDepth-Opaque", ImageFormat::DEPTH32FSTENCIL8UINT, {0, 0, 0, 0}, 0.0f);
    preDepth.Width = m_Width;
    preDepth.Height = m_Height;
    Ref<Framebuffer> preDepthClear = Framebuffer::Create(preDepth);
    // Index 0 because depth is this target's only attachment; in the geometry target below it is
    // the fourth, index 3. The second framebuffer shares the image and loads it, so skinned meshes
    // add to the static depth.
    preDepth.ExistingImages[0] = preDepthClear->GetDepthImage();
    preDepth.ClearDepthOnLoad = false;
    Ref<Framebuffer> preDepthLoad = Framebuffer::Create(preDepth);
    PipelineState animState;
    animState.BoneInfluenceLayout = &r.BoneInfluenceLayout;
    r.PreDepthPipeline = MakePipeline("PreDepth-Opaque", "PreDepth", preDepthClear, r.StaticVertexLayout);
    r.PreDepthAnimPipeline = MakePipeline("PreDepth-Anim", "PreDepth_Anim", preDepthLoad, r.StaticVertexLayout, animState);
    // Never drawn (transparent entries are collected only); its program reads the static vertex alone, so the
    // bone-influence buffer is left out of its layout.
    r.PreDepthTransparentPipeline = MakePipeline("PreDepth-Transparent", "PreDepth", preDepthLoad, r.StaticVertexLayout);
    r.PreDepthMaterial = Material::Create(GetShader("PreDepth"), "PreDepth-Opaque");
    r.PreDepthMaterialPass = MakeMaterialPass("PreDepth-Opaque", r.PreDepthPipeline);
    bindMeshInputs(r.PreDepthMaterialPass, false);
    r.PreDepthAnimMaterialPass = MakeMaterialPass("PreDepth-Anim", r.PreDepthAnimPipeline);
    bindMeshInputs(r.PreDepthAnimMaterialPass, true);
    r.PreDepthTransparentMaterialPass = MakeMaterialPass("PreDepth-Transparent", r.PreDepthTransparentPipeline);
    bindMeshInputs(r.PreDepthTransparentMaterialPass, false);
    r.PreDepthRenderPass = MakeRenderPass("PreDepth", preDepthClear);
    const Ref<Image2D> sceneDepth = r.PreDepthRenderPass->GetDepthOutput();

    // The colour image takes the window's size when a host exists and the viewport's size
    // otherwise. A side of 0, as before the first layout, is raised to 1 because an image cannot
    // have an empty extent.
    uint32_t windowWidth = m_Width, windowHeight = m_Height;
    if (RendererHost* host = RendererHost::Get()) {
        windowWidth = host->GetWindowWidth();
        windowHeight = host->GetWindowHeight();
    }
    r.GeometryColorImage = MakeImage("GeometryPass-ColorAttachment0", ImageFormat::RGBA16F, ImageUsage::Attachment,
                                     std::max(windowWidth, 1u), std::max(windowHeight, 1u));

    FramebufferSpecification geometry;
    geometry.DebugName = "Geometry";
    geometry.Width = m_Width;
    geometry.Height = m_Height;
    geometry.Attachments = {ImageFormat::RGBA16F, ImageFormat::RGBA16F, ImageFormat::RGBA, ImageFormat::DEPTH32FSTENCIL8UINT};
    geometry.ExistingImages[3] = sceneDepth;
    geometry.ClearColor = {0, 0, 0, 0};
    geometry.DepthClearValue = 0.0f;
    // The pre-pass depth must survive: after a clear every pixel would hold 0, and the Equal test
    // of the PBR pipelines would reject nearly everything drawn.
    geometry.ClearDepthOnLoad = false;
    r.GeometryFramebuffer = Framebuffer::Create(geometry);
    // The loading framebuffer takes over all four images, the three colour targets here and the
    // depth set above, so both framebuffers refer to one set of pixels.
    for (uint32_t i = 0; i < 3; i++)
        geometry.ExistingImages[i] = r.GeometryFramebuffer->GetImage(i);
    geometry.ClearColorOnLoad = false;
    Ref<Framebuffer> geometryLoad = Framebuffer::Create(geometry);

    PipelineState pbr;
    // The pre-pass has already stored the nearest opaque depth, so only the visible surface passes
    // and hidden ones cost no shading. This relies on the pre-pass and PBR vertex shaders giving
    // exactly the same depth for a vertex. Writing depth again would change nothing, so it is off.
    pbr.DepthOperator = DepthCompareOperator::Equal;
    pbr.DepthWrite = false;
    pbr.LineWidth = m_LineWidth;
    TV_CORE_VERIFY(geometryLoad, "Geometry loadFramebuffer is null!");
    r.GeometryPipeline = MakePipeline("PBR-Static", "TovinPBR_Static", geometryLoad, r.StaticVertexLayout, pbr);
    TV_CORE_VERIFY(r.GeometryPipeline, "Pipeline::Create returned null for Geometry PBR-Static!");
    TV_CORE_VERIFY(r.GeometryPipeline->GetSpecification().TargetFramebuffer,
                   "Geometry pipeline created but has null TargetFramebuffer immediately after Create()");
    PipelineState transparent = pbr;
    // Transparent surfaces are not drawn in the pre-pass, so Equal would reject them. With
    // reversed depth, over an opaque surface at 0.4 a transparent one at 0.6 is nearer and passes,
    // while one at 0.2 is hidden. Depth writes stay off, as copied from pbr, so transparent
    // surfaces do not block each other.
    transparent.DepthOperator = DepthCompareOperator::GreaterOrEqual;
    r.TransparentGeometryPipeline = MakePipeline("PBR-Transparent", "TovinPBR_Transparent", geometryLoad, r.StaticVertexLayout,
                                                 transparent);
    PipelineState pbrAnim = pbr;
    pbrAnim.BoneInfluenceLayout = &r.BoneInfluenceLayout;
    r.GeometryAnimPipeline = MakePipeline("PBR-Anim", "TovinPBR_Anim", geometryLoad, r.StaticVertexLayout, pbrAnim);

    FramebufferSpecification selected;
    selected.DebugName = "SelectedGeometry";
    selected.Width = m_Width;
    selected.Height = m_Height;
    // Selected meshes get a depth attachment of their own, not the scene's, so other geometry in
    // front of them does not cut into their image.
    selected.Attachments = {ImageFormat::RGBA16F, ImageFormat::DEPTH24STENCIL8};
    selected.ClearColor = {0, 0, 0, 0};
    selected.DepthClearValue = 1.0f;
    Ref<Framebuffer> selectedClear = Framebuffer::Create(selected);
    selected.ClearColorOnLoad = false;
    selected.ClearDepthOnLoad = false;
    Ref<Framebuffer> selectedLoad = Framebuffer::Create(selected);
    PipelineState selectedState;
    selectedState.DepthOperator = DepthCompareOperator::LessOrEqual;
    r.SelectedGeometryPipeline = MakePipeline("SelectedGeometry", "SelectedGeometry", selectedClear, r.StaticVertexLayout,
                                              selectedState);
    PipelineState selectedAnim = selectedState;
    selectedAnim.BoneInfluenceLayout = &r.BoneInfluenceLayout;
    r.SelectedGeometryAnimPipeline = MakePipeline("SelectedGeometry-Anim", "SelectedGeometry_Anim", selectedLoad,
                                                  r.StaticVertexLayout, selectedAnim);
    r.SelectedGeometryMaterialPass = MakeMaterialPass("SelectedGeometry", r.SelectedGeometryPipeline);
    bindMeshInputs(r.SelectedGeometryMaterialPass, false);
    r.SelectedGeometryAnimMaterialPass = MakeMaterialPass("SelectedGeometry", r.SelectedGeometryAnimPipeline);
    bindMeshInputs(r.SelectedGeometryAnimMaterialPass, true);
    r.SelectedGeometryMaterial = Material::Create(GetShader("SelectedGeometry"), "SelectedGeometry");
    r.SelectedGeometryRenderPass = MakeRenderPass("SelectedGeometry", selectedClear);

    // Binds what the lit programs read and bakes the pass; rigged adds the bone matrices. The
    // static and the animated pass share this list, so an input added here must exist in both
    // programs.
    auto bindGeometryInputs = [&](const Ref<MaterialPass>& pass, bool rigged) {
        pass->SetInput("Camera", r.CameraBuffer);
        pass->SetInput("SpotShadowData", r.SpotShadowBuffer);
        pass->SetInput("ShadowData", r.ShadowBuffer);
        pass->SetInput("PointLightData", r.PointLightBuffer);
        pass->SetInput("SpotLightData", r.SpotLightBuffer);
        pass->SetInput("SceneData", r.SceneBuffer);
        pass->SetInput("VisibleLightIndicesBuffer", r.VisibleLightIndexBuffer);
        if (rigged)
            pass->SetInput("BoneTransforms", r.BoneTransformBuffer);
        pass->SetInput("InstanceTransforms", r.InstanceTransformBuffer);
        pass->SetInput("ObjectIndexes", r.ObjectIndexBuffer);
        pass->SetInput("RendererData", r.RendererBuffer);
        // Both environment maps start as the black cube so that the pass can be baked without a
        // scene; BeginScene sets them again from the scene's sky.
        pass->SetInput("u_EnvRadianceTex", Renderer::GetBlackCubeTexture());
        pass->SetInput("u_EnvIrradianceTex", Renderer::GetBlackCubeTexture());
        pass->SetInput("u_BRDFLUTTexture", Renderer::GetBRDFLutTexture());
        // Index 0 has to exist, so NumShadowCascades must be at least 1. The framebuffers of all
        // cascades wrap the same ShadowCascadesImage.
        pass->SetInput("u_ShadowMapTexture", r.DirShadowRenderPasses[0]->GetOutput(0));
        pass->SetInput("u_SpotShadowTexture", r.SpotShadowRenderPass->GetOutput(0));
        pass->SetInput("r_ShadowSampler", Renderer::GetShadowSampler());
        ValidateAndBake(pass);
    };
    r.GeometryMaterialPass = MakeMaterialPass("GeometryPass", r.GeometryPipeline);
    bindGeometryInputs(r.GeometryMaterialPass, false);
    r.GeometryAnimMaterialPass = MakeMaterialPass("GeometryPass-Animated", r.GeometryAnimPipeline);
    bindGeometryInputs(r.GeometryAnimMaterialPass, true);
    // Built on the loading framebuffer, so starting this pass keeps the colour and depth already
    // in the images.
    r.GeometryRenderPass = MakeRenderPass("GeometryScene", geometryLoad);

    // Sits between two other passes by its inputs: it reads the pre-pass depth and shares the
    // visible light index buffer with the geometry passes. It therefore has to be dispatched after
    // the pre-pass and before the lit geometry.
    r.LightCullingPass = MakeComputePass("LightCulling", r.LightCullingPipeline);
    r.LightCullingPass->SetInput("Camera", r.CameraBuffer);
    r.LightCullingPass->SetInput("ScreenData", r.ScreenBuffer);
    r.LightCullingPass->SetInput("PointLightData", r.PointLightBuffer);
    r.LightCullingPass->SetInput("SpotLightData", r.SpotLightBuffer);
    r.LightCullingPass->SetInput("BoneTransforms", r.BoneTransformBuffer);
    r.LightCullingPass->SetInput("VisibleLightIndicesBuffer", r.VisibleLightIndexBuffer);
    r.LightCullingPass->SetInput("u_DepthMap", sceneDepth);
    ValidateAndBake(r.LightCullingPass);
}

} // namespace Tovin
