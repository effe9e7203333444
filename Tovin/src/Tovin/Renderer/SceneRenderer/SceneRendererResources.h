#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/ShadowMapRegions.h"

namespace Tovin {

class ComputePass;
class Framebuffer;
class Image2D;
class ImageView;
class Material;
class MaterialPass;
class PipelineCompute;
class RenderCommandBuffer;
class RenderPass;
class Shader;
class StaticMesh;
class StorageBufferSet;
class Texture2D;
class UniformBufferSet;

// Every GPU object of a scene renderer, made once by SceneRenderer::Init under its debug name; the resize
// rebuilds the size-dependent ones and the per-mip views and materials. The passes only look them up.
struct SceneRendererResources {
    Ref<RenderCommandBuffer> CommandBuffer;       // "SceneRenderer": the frame's passes
    Ref<RenderCommandBuffer> UploadCommandBuffer; // "SceneRenderer-Upload"

    // Per-frame blocks ("Camera", "ShadowData", "SceneData", "RendererData", "ScreenData").
    Ref<UniformBufferSet> CameraBuffer;
    Ref<UniformBufferSet> ShadowBuffer;
    Ref<UniformBufferSet> SceneBuffer;
    Ref<UniformBufferSet> RendererBuffer;
    Ref<UniformBufferSet> ScreenBuffer;
    Ref<StorageBufferSet> PointLightBuffer;
    Ref<StorageBufferSet> SpotLightBuffer;
    Ref<StorageBufferSet> SpotShadowBuffer;
    Ref<StorageBufferSet> BoneTransformBuffer;
    Ref<StorageBufferSet> InstanceTransformBuffer;
    Ref<StorageBufferSet> ObjectIndexBuffer;
    Ref<StorageBufferSet> VisibleLightIndexBuffer; // "VisibleLightIndices", resized with the light tiles
    Buffer BoneTransformStaging;                   // host copy of "BoneTransforms", filled per frame

    Ref<Shader> CompositeShader;
    Ref<Material> CompositeMaterial;
    Ref<Material> LightCullingMaterial;
    Ref<PipelineCompute> LightCullingPipeline;
    Ref<ComputePass> LightCullingPass;

    VertexBufferLayout StaticVertexLayout;
    VertexBufferLayout BoneInfluenceLayout;
    VertexBufferLayout QuadLayout;
    uint32_t ShadowMapSize = 4096;

    // Bloom: three chains of mips, one view per mip.
    Ref<PipelineCompute> BloomPipeline;
    Ref<PipelineCompute> BloomComputePipeline;
    std::array<Ref<Texture2D>, 3> BloomTextures;
    std::array<std::vector<Ref<ImageView>>, 3> BloomViews;
    Ref<ComputePass> BloomComputePass; // the downsample; the blur and the upsample are programs of their own
    Ref<ComputePass> BloomBlurPass;
    Ref<ComputePass> BloomUpsamplePass;
    Ref<ComputePass> BloomTailPass; // the last two levels and the first upsample in one group
    Ref<ComputePass> BloomTail3Pass; // the last three levels and their upsamples in one group
    Ref<Material> BloomPrefilterMaterial;
    std::vector<std::array<Ref<Material>, 2>> BloomDownsampleMaterials;
    Ref<Material> BloomFirstUpsampleMaterial;
    std::vector<Ref<Material>> BloomUpsampleMaterials; // mip m - 5 down to 0
    // With 5 mips, mips m - 4 and m - 3 of the chain in one dispatch (BloomTailPass); with 6 or more, mips m - 5 to
    // m - 3 (BloomTail3Pass).
    Ref<Material> BloomTailMaterial;
    Ref<Texture2D> BloomDirtTexture;
    glm::uvec3 BloomWorkGroupSize = {8, 8, 1};
    uint32_t BloomBlockSize = 4; // each invocation writes a block of this many texels a side
    uint32_t BloomSizeMultiple = 4; // the chain's images are a multiple of this a side

    // Directional cascades, one entry per cascade.
    Ref<Image2D> ShadowCascadesImage;
    Ref<ShadowMapRegions> ShadowCascadesRegions; // the shared image's, layer by cascade
    ShadowMapRegions::Writer DirShadowWriter = ShadowMapRegions::NewWriter();
    std::unique_ptr<ShadowMapRegions::WholeClears> ShadowCascadesWholeClears; // held by an immediate renderer
    std::vector<Ref<Framebuffer>> DirShadowFramebuffers;
    std::vector<Ref<Framebuffer>> DirShadowAnimFramebuffers;
    std::vector<Ref<Pipeline>> DirShadowPipelines;
    std::vector<Ref<Pipeline>> DirShadowAnimPipelines;
    std::vector<Ref<MaterialPass>> DirShadowMaterialPasses;
    std::vector<Ref<MaterialPass>> DirShadowAnimMaterialPasses;
    std::vector<Ref<RenderPass>> DirShadowRenderPasses;
    Ref<Material> DirShadowMaterial;

    // Spot shadows: one atlas, tiles by viewport.
    Ref<Image2D> SpotShadowAtlas;
    Ref<ShadowMapRegions> SpotShadowAtlasRegions;
    ShadowMapRegions::Writer SpotShadowWriter = ShadowMapRegions::NewWriter();
    std::unique_ptr<ShadowMapRegions::WholeClears> SpotShadowWholeClears;
    Ref<Pipeline> SpotShadowPipeline;
    Ref<Pipeline> SpotShadowAnimPipeline;
    Ref<Material> SpotShadowMaterial;
    Ref<MaterialPass> SpotShadowMaterialPass;
    Ref<MaterialPass> SpotShadowAnimMaterialPass; // rigged casters: the skinned program's inputs
    Ref<RenderPass> SpotShadowRenderPass;

    // Depth pre-pass (reversed depth).
    Ref<Pipeline> PreDepthPipeline;
    Ref<Pipeline> PreDepthAnimPipeline;
    Ref<Pipeline> PreDepthTransparentPipeline;
    Ref<Material> PreDepthMaterial;
    Ref<MaterialPass> PreDepthMaterialPass;
    Ref<MaterialPass> PreDepthAnimMaterialPass;
    Ref<MaterialPass> PreDepthTransparentMaterialPass;
    Ref<RenderPass> PreDepthRenderPass;

    // Geometry and the selection mask.
    Ref<Image2D> GeometryColorImage; // "GeometryPass-ColorAttachment0"
    Ref<Framebuffer> GeometryFramebuffer;
    Ref<Pipeline> GeometryPipeline;
    Ref<Pipeline> TransparentGeometryPipeline;
    Ref<Pipeline> GeometryAnimPipeline;
    Ref<Pipeline> SelectedGeometryPipeline;
    Ref<Pipeline> SelectedGeometryAnimPipeline;
    Ref<MaterialPass> SelectedGeometryMaterialPass;
    Ref<MaterialPass> SelectedGeometryAnimMaterialPass;
    Ref<Material> SelectedGeometryMaterial;
    Ref<RenderPass> SelectedGeometryRenderPass;
    Ref<MaterialPass> GeometryMaterialPass;
    Ref<MaterialPass> GeometryAnimMaterialPass;
    Ref<RenderPass> GeometryRenderPass;

    // Hierarchical depth, reflections, pre-integration and pre-convolution.
    Ref<Texture2D> HierarchicalDepthTexture;
    Ref<ComputePass> HierarchicalDepthPass;
    Ref<ComputePass> HierarchicalDepthFirstPass; // the first dispatch's program, with the copy alone
    std::vector<Ref<ImageView>> HierarchicalDepthViews;      // one mip each
    std::vector<Ref<ImageView>> HierarchicalDepthGroupViews; // mips 0 to j + 3, every fourth j
    std::vector<Ref<Material>> HierarchicalDepthMaterials;
    glm::vec2 HierarchicalDepthUVFactor = {1.0f, 1.0f};
    Ref<Image2D> SSRImage;
    Ref<Pipeline> SSRCompositePipeline;
    Ref<MaterialPass> SSRCompositeMaterialPass;
    Ref<Material> SSRCompositeMaterial;
    Ref<RenderPass> SSRCompositeRenderPass;
    Ref<ComputePass> SSRComputePass;
    Ref<Texture2D> PreIntegrationTexture;
    Ref<ComputePass> PreIntegrationPass;
    std::vector<std::array<Ref<ImageView>, 2>> PreIntegrationViews; // mip j + 1, mip j
    std::vector<Ref<Material>> PreIntegrationMaterials;
    Ref<Texture2D> PreConvolutedTexture;
    Ref<Texture2D> PreConvolutedTemporalTexture;
    Ref<ComputePass> PreConvolutionPass;
    std::vector<Ref<ImageView>> PreConvolutedViews;
    std::vector<Ref<ImageView>> PreConvolutedTemporalViews;
    std::array<std::vector<Ref<Material>>, 2> PreConvolutionMaterials;

    // Edge detection (only with EnableEdgeDetection), composite, anti-aliasing, depth of field.
    Ref<Pipeline> EdgeDetectionPipeline;
    Ref<MaterialPass> EdgeDetectionMaterialPass;
    Ref<RenderPass> EdgeDetectionRenderPass;
    Ref<Pipeline> CompositePipeline;
    Ref<MaterialPass> CompositeMaterialPass;
    // The ambient-occlusion debug view's program over the composite's target, inputs and material.
    Ref<Pipeline> CompositeAODebugPipeline;
    Ref<MaterialPass> CompositeAODebugMaterialPass;
    // The final image without the bloom dirt read, drawn while the dirt adds nothing.
    Ref<Pipeline> CompositeNoDirtPipeline;
    Ref<MaterialPass> CompositeNoDirtMaterialPass;
    // The same program drawn without the target's blend, while the opacity is 1.
    Ref<Pipeline> CompositeNoDirtOpaquePipeline;
    Ref<MaterialPass> CompositeNoDirtOpaqueMaterialPass;
    Ref<RenderPass> CompositeRenderPass; // "SceneComposite": colour output 0 is the final image
    // Anti-aliasing: a copy of the final image, then three full-screen draws. The edge pass writes the edges and
    // marks the pixels the blending may change (its depth attachment), the weights pass the blending weights, the
    // blend pass the final image; the last two shade only the marked pixels.
    Ref<Image2D> SMAAEdgesImage;
    Ref<Image2D> SMAAMarksImage;
    Ref<Image2D> SMAATempInputImage;
    Ref<Image2D> SMAAWeightsImage;
    Ref<Texture2D> SMAAAreaTexture;
    Ref<Texture2D> SMAASearchTexture;
    Ref<Pipeline> SMAAEdgePipeline;
    Ref<MaterialPass> SMAAEdgeMaterialPass;
    Ref<Material> SMAAEdgeMaterial;
    Ref<RenderPass> SMAAEdgeRenderPass;
    Ref<Pipeline> SMAAWeightsPipeline;
    Ref<MaterialPass> SMAAWeightsMaterialPass;
    Ref<Material> SMAAWeightsMaterial;
    Ref<RenderPass> SMAAWeightsRenderPass;
    Ref<Pipeline> SMAABlendPipeline;
    Ref<MaterialPass> SMAABlendMaterialPass;
    Ref<Material> SMAABlendMaterial;
    Ref<RenderPass> SMAABlendRenderPass;
    Ref<Material> DOFMaterial;
    Ref<Pipeline> DOFPipeline;
    Ref<MaterialPass> DOFMaterialPass;
    Ref<RenderPass> DOFRenderPass;

    // The overlay target ("Compositing"): final image and scene depth, drawn on by wireframes, grid and 2D.
    Ref<Framebuffer> CompositingFramebuffer;
    Ref<RenderPass> CompositingRenderPass;
    Ref<Pipeline> WireframePipeline;
    Ref<Pipeline> WireframeOnTopPipeline;
    Ref<Pipeline> WireframeAnimPipeline;
    Ref<Pipeline> WireframeAnimOnTopPipeline;
    Ref<MaterialPass> WireframeMaterialPass;
    Ref<MaterialPass> WireframeOnTopMaterialPass;
    Ref<MaterialPass> WireframeAnimMaterialPass;
    Ref<MaterialPass> WireframeAnimOnTopMaterialPass;

    // Jump-flood selection outline.
    std::array<Ref<Framebuffer>, 2> JumpFloodTemporaries;
    Ref<Material> JumpFloodInitMaterial;
    Ref<Pipeline> JumpFloodInitPipeline;
    Ref<MaterialPass> JumpFloodInitMaterialPass;
    Ref<RenderPass> JumpFloodInitRenderPass;
    std::array<Ref<Pipeline>, 2> JumpFloodPipelines; // "EvenPass", "OddPass"
    std::array<Ref<MaterialPass>, 2> JumpFloodMaterialPasses;
    std::array<Ref<Material>, 2> JumpFloodMaterials;
    std::array<Ref<RenderPass>, 2> JumpFloodRenderPasses;
    Ref<Pipeline> JumpFloodCompositePipeline; // only with the jump-flood option
    Ref<MaterialPass> JumpFloodCompositeMaterialPass;
    Ref<Material> JumpFloodCompositeMaterial;
    Ref<RenderPass> JumpFloodCompositeRenderPass;

    // Grid, bones, colliders.
    Ref<Pipeline> GridPipeline;
    Ref<MaterialPass> GridMaterialPass;
    Ref<Material> GridMaterial;
    Ref<Material> SelectedBoneMaterial;
    Ref<Material> BoneMaterial;
    AssetHandle BoneMarkerHandle = 0;
    Ref<StaticMesh> BoneMarkerMesh;
    Ref<Material> SimpleColliderMaterial;
    Ref<Material> ComplexColliderMaterial;
    Ref<Material> WireframeMaterial;

    // Skybox.
    Ref<Pipeline> SkyboxPipeline;
    Ref<Material> SkyboxMaterial;
    Ref<MaterialPass> SkyboxMaterialPass;
    Ref<RenderPass> SkyboxRenderPass;

    // Ambient occlusion.
    Ref<Image2D> GTAOImage;
    Ref<Image2D> GTAOEdgesImage;
    Ref<Texture2D> GTAOPreFilteredDepthTexture;
    std::vector<Ref<ImageView>> GTAOPreFilteredDepthViews;
    // The same mips side by side in one storage image, which the full-size search reads.
    Ref<Image2D> GTAODepthAtlasImage;
    Ref<Material> GTAOPrefilterMaterial;
    Ref<ComputePass> GTAOPrefilterPass;
    // At full size the prefilter writes the atlas alone, by a program of its own.
    Ref<Material> GTAOPrefilterAtlasMaterial;
    Ref<ComputePass> GTAOPrefilterAtlasPass;
    Ref<ComputePass> GTAOComputePass;
    // The full-size program for a sample distribution power of exactly 2 (the default), its steps squared by a multiply.
    Ref<ComputePass> GTAOSquaredStepsComputePass;
    Ref<ComputePass> GTAOHalfResComputePass; // the half-size program's pass, run when GTAOConstants.HalfRes is set
    Ref<Image2D> GTAODenoiseImage;
    std::array<Ref<Material>, 2> GTAODenoiseMaterials; // "GTAO-Denoise-Ping", "GTAO-Denoise-Pong"
    std::array<Ref<ComputePass>, 2> GTAODenoisePasses;
    std::array<Ref<ComputePass>, 2> GTAODenoiseBentNormalsPasses; // the same over RED32UI terms
    // The composite's full- and half-resolution programs draw into one target; the GTAO setting picks one, and at
    // full resolution the term images' format (the full-size programs read them as storage images).
    Ref<Pipeline> AOCompositePipeline;
    Ref<MaterialPass> AOCompositeMaterialPass;
    Ref<Material> AOCompositeMaterial;
    Ref<Pipeline> AOCompositeBentNormalsPipeline; // the same over RED32UI terms
    Ref<MaterialPass> AOCompositeBentNormalsMaterialPass;
    Ref<Material> AOCompositeBentNormalsMaterial;
    Ref<Pipeline> AOCompositeHalfResPipeline;
    Ref<MaterialPass> AOCompositeHalfResMaterialPass;
    Ref<Material> AOCompositeHalfResMaterial;
    Ref<RenderPass> AOCompositeRenderPass;
    Ref<Image2D> AODebugImage;

    // Dispatch sizes, kept for the render size.
    glm::uvec3 LightCullingWorkGroups = {1, 1, 1};
    glm::uvec3 GTAOPrefilterWorkGroups = {1, 1, 1};
    glm::uvec3 GTAOWorkGroups = {1, 1, 1};
    glm::uvec3 GTAODenoiseWorkGroups = {1, 1, 1};
    glm::uvec3 SSRWorkGroups = {1, 1, 1};
    glm::uvec2 LightTileCount = {0, 0};
};

} // namespace Tovin
