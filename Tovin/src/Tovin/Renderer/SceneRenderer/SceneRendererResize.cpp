/*
 * Brings the size-dependent resources of the scene renderer to m_Width x m_Height. ResizeTargets
 * resizes the framebuffers and images and then calls one helper per effect, which resizes that
 * effect's textures and rebuilds the mip views and materials on them. Later steps bind what
 * earlier ones resized, such as the pre-depth output, so the order matters. The pass recording
 * uses the group counts and material lists as they are made here, so their sizes and order have to
 * match the loops there.
 */
#include "Tovin/Renderer/SceneRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer/SceneRendererBuild.h"
#include "Tovin/Renderer/StorageBufferSet.h"

// Rebuilds what follows the render size: the targets of the render-size passes, the mip chains with their
// views and materials, and the dispatch sizes of the compute passes.
namespace Tovin {

using namespace SceneRendererBuild;

namespace {

// Keeps a value that is a power of two already: 1024 stays 1024, 1080 becomes 2048.
uint32_t NextPowerOfTwo(uint32_t value) { return std::bit_ceil(value); }

// One tile more than value / 16 even on a multiple of 16.
uint32_t TilesOf(uint32_t value) { return (value - value % 16 + 16) / 16; }

} // namespace

void SceneRenderer::ResizeTargets()
{
    SceneRendererResources& r = m_Resources;
    const uint32_t w = m_Width, h = m_Height;

    // Maps pixels to clip space: (0, 0) goes to (-1, -1) and (w, h) to (1, 1).
    m_ScreenSpaceProjection = glm::ortho(0.0f, float(w), 0.0f, float(h), -1.0f, 1.0f);

    // Owners of images before the targets that borrow them.
    const Ref<Framebuffer> targets[] = {
        r.PreDepthPipeline->GetSpecification().TargetFramebuffer,
        r.PreDepthAnimPipeline->GetSpecification().TargetFramebuffer,
        r.PreDepthTransparentPipeline->GetSpecification().TargetFramebuffer,
        r.GeometryFramebuffer,
        r.GeometryRenderPass->GetTargetFramebuffer(),
        r.GeometryAnimPipeline->GetSpecification().TargetFramebuffer,
        r.SkyboxRenderPass->GetTargetFramebuffer(),
        r.SelectedGeometryRenderPass->GetTargetFramebuffer(),
        r.SelectedGeometryAnimPipeline->GetSpecification().TargetFramebuffer,
        r.SSRCompositeRenderPass->GetTargetFramebuffer(),
        r.AOCompositeRenderPass->GetTargetFramebuffer(),
        r.CompositeRenderPass->GetTargetFramebuffer(),
        r.CompositeNoDirtOpaquePipeline->GetSpecification().TargetFramebuffer,
        r.CompositingFramebuffer,
        r.SMAAEdgeRenderPass->GetTargetFramebuffer(),
        r.SMAAWeightsRenderPass->GetTargetFramebuffer(),
        r.SMAABlendRenderPass->GetTargetFramebuffer(),
        r.JumpFloodCompositeRenderPass ? r.JumpFloodCompositeRenderPass->GetTargetFramebuffer() : nullptr,
        r.DOFRenderPass ? r.DOFRenderPass->GetTargetFramebuffer() : nullptr,
    };
    // The last two entries are null when the outline or depth-of-field pass does not exist.
    for (const Ref<Framebuffer>& target : targets)
        if (target)
            target->Resize(w, h);
    r.GeometryColorImage->Resize(w, h);
    r.SMAATempInputImage->Resize(w, h);
    r.PreIntegrationTexture->Resize(w, h);

    // From here on, views and materials are made on the images resized above. Pre-integration
    // follows the hierarchical depth because its materials bind that texture.
    ResizeHierarchicalDepth();
    ResizePreIntegration();

    // 1920 x 1080 gives 121 x 68 tiles: 1920 / 16 is 120 plus the extra one, and 67.5 rounds up to
    // 68. The groups are then (121 + 7) / 8 = 16 by 68.
    r.LightTileCount = {TilesOf(w), TilesOf(h)};
    // An invocation per tile, a row of eight tiles per group.
    r.LightCullingWorkGroups = {(r.LightTileCount.x + 7) / 8, r.LightTileCount.y, 1};
    // Grows with the tile count, 66 for each tile: 121 * 68 * 66 = 543048 at 1920 x 1080. It has
    // to change together with the group count, which decides how many tiles the culling visits.
    r.VisibleLightIndexBuffer->Resize(r.LightTileCount.x * r.LightTileCount.y * 66);

    ResizeAmbientOcclusion();
    ResizeReflections();
    ResizeBloom();

    for (const Ref<Framebuffer>& temporary : r.JumpFloodTemporaries)
        temporary->Resize(w, h);
}

// Uses power-of-two sides, so each mip is exactly half the one before. The frame then fills only
// part of mip 0, and the UV factor says how much: 1920 x 1080 in 2048 x 2048 gives about (0.94,
// 0.53). SSR keeps its own copy of the factor, which has to change with the texture.
void SceneRenderer::ResizeHierarchicalDepth()
{
    SceneRendererResources& r = m_Resources;
    const glm::uvec2 size = {NextPowerOfTwo(m_Width), NextPowerOfTwo(m_Height)};
    r.HierarchicalDepthTexture->Resize(size);
    r.HierarchicalDepthUVFactor = glm::vec2(float(m_Width), float(m_Height)) / glm::vec2(size);
    m_SSRParams.HiZUvFactor = r.HierarchicalDepthUVFactor;

    const Ref<Image2D>& image = r.HierarchicalDepthTexture->GetImage();
    const uint32_t mips = r.HierarchicalDepthTexture->GetMipLevelCount();
    r.HierarchicalDepthViews.clear();
    r.HierarchicalDepthGroupViews.clear();
    for (uint32_t mip = 0; mip < mips; mip++) {
        r.HierarchicalDepthViews.push_back(MakeMipView(image, mip, 1, fmt::format("HierarchicalDepthTexture-{}", mip)));
        // Every fourth mip adds a view from mip 0 to the end of that group. With 11 mips the three
        // views hold 4, 8 and 11 levels.
        if (mip % 4 == 0)
            r.HierarchicalDepthGroupViews.push_back(MakeMipView(image, 0, std::min(mip + 4, mips), "HierarchicalDepthTexture"));
    }

    r.HierarchicalDepthMaterials.clear();
    // The first group's material is of the first dispatch's program, the one its pass runs; the bindings are the same.
    for (uint32_t first = 0; first < mips; first += 4) {
        Ref<Material> material = first == 0 ? Material::Create(GetShader("HZB-FirstPass"), "HZB-FirstPass") : Material::Create(GetShader("HZB"), "HZB");
        // The first group reads the scene depth. Later ones read through the view of the group
        // before: first = 4 takes view (4 - 1) / 4 = 0 with mips 0 to 3, first = 8 takes view 1
        // with mips 0 to 7. The input view thus ends before the mips being written.
        if (first == 0)
            material->SetImage("u_InputDepth", r.PreDepthRenderPass->GetDepthOutput());
        else
            material->SetImageView("u_InputDepth", r.HierarchicalDepthGroupViews[(first - 1) / 4]);
        // All four output slots get a view even if the chain ends early: with 11 mips the last
        // group binds mips 8, 9, 10 and 10 again.
        for (uint32_t element = 0; element < 4; element++)
            material->SetImageViewArrayElement("o_HZB", r.HierarchicalDepthViews[std::min(first + element, mips - 1)], element);
        r.HierarchicalDepthMaterials.push_back(material);
    }
}

// Makes one material per step from a mip to the next, so one fewer than there are mips. Comparing
// mip + 1 with the count avoids a subtraction that would wrap at zero.
void SceneRenderer::ResizePreIntegration()
{
    SceneRendererResources& r = m_Resources;
    const Ref<Image2D>& image = r.PreIntegrationTexture->GetImage();
    const uint32_t mips = r.PreIntegrationTexture->GetMipLevelCount();
    r.PreIntegrationViews.clear();
    r.PreIntegrationMaterials.clear();
    const Ref<Shader> shader = GetShader("Pre-Integration");
    for (uint32_t mip = 0; mip + 1 < mips; mip++) {
        const std::string name = fmt::format("PreIntegrationVisibilityTexture-{}", mip);
        // The pair is output first, mip + 1, then input, mip; the bindings below rely on that
        // order.
        r.PreIntegrationViews.push_back({MakeMipView(image, mip + 1, 1, name), MakeMipView(image, mip, 1, name)});
        Ref<Material> material = Material::Create(shader, "Pre-Integration");
        material->SetImageView("o_VisibilityImage", r.PreIntegrationViews[mip][0]);
        material->SetImageView("u_VisibilityTex", r.PreIntegrationViews[mip][1]);
        material->SetTexture("u_HZB", r.HierarchicalDepthTexture);
        r.PreIntegrationMaterials.push_back(material);
    }
}

// Depends on HalfRes and GTAOBentNormals as well as on the frame size, so a change of either takes
// effect in these images and group counts only when this runs again.
void SceneRenderer::ResizeAmbientOcclusion()
{
    SceneRendererResources& r = m_Resources;
    const uint32_t w = m_Width, h = m_Height;
    r.GTAOPreFilteredDepthTexture->Resize(w, h);
    r.GTAOPreFilteredDepthViews.clear();
    for (uint32_t mip = 0; mip < 5; mip++)
        r.GTAOPreFilteredDepthViews.push_back(MakeMipView(r.GTAOPreFilteredDepthTexture->GetImage(), mip, 1,
                                                          fmt::format("GTAOPreFilteredDepth-MIP{}", mip)));
    // At full size the prefilter writes the mips into the atlas the full-size search reads, mip 0 with mips 1 to 4 one
    // under another to its right (Include/Post/GTAODepthAtlas.glslh); at half size the atlas is left a texel, and the
    // prefilter writes the mips, which the half-size programs read. One program each.
    const bool half = m_GTAOConstants.HalfRes != 0;
    if (half) {
        r.GTAODepthAtlasImage->Resize(1, 1);
    } else {
        // At 1920 x 1080 the stack is 540 + 270 + 135 + 67 = 1012 rows, so the atlas is 2880 x
        // 1080. The stack outgrows mip 0 only for tiny frames: a height of 2 needs 4 rows, since
        // each mip keeps at least one.
        uint32_t stacked = 0;
        for (uint32_t mip = 1; mip < 5; mip++)
            stacked += std::max(h >> mip, 1u);
        r.GTAODepthAtlasImage->Resize(w + std::max(w >> 1, 1u), std::max(h, stacked));
    }
    r.GTAOPrefilterMaterial = Material::Create(GetShader("GTAO-PrefilterDepths"), "GTAO-PrefilterDepths");
    r.GTAOPrefilterMaterial->SetImage("u_SourceDepth", r.PreDepthRenderPass->GetDepthOutput());
    r.GTAOPrefilterMaterial->Set("u_samplerPointClamp", Renderer::GetPointSampler());
    for (uint32_t mip = 0; mip < 5; mip++)
        r.GTAOPrefilterMaterial->SetImageViewArrayElement("o_WorkingDepth", r.GTAOPreFilteredDepthViews[mip], mip);
    r.GTAOPrefilterAtlasMaterial = Material::Create(GetShader("GTAO-PrefilterDepths-Atlas"), "GTAO-PrefilterDepths-Atlas");
    r.GTAOPrefilterAtlasMaterial->SetImage("u_SourceDepth", r.PreDepthRenderPass->GetDepthOutput());
    r.GTAOPrefilterAtlasMaterial->Set("u_samplerPointClamp", Renderer::GetPointSampler());
    r.GTAOPrefilterAtlasMaterial->SetImage("o_WorkingDepthAtlas", r.GTAODepthAtlasImage);
    // An invocation per 16 x 16 block, a row of eight invocations per group.
    r.GTAOPrefilterWorkGroups = {(w + 127) / 128, (h + 15) / 16, 1};

    // Halving rounds up, so an odd last column or row still has a texel: 1921 gives 961.
    const uint32_t gw = half ? (w + 1) / 2 : w, gh = half ? (h + 1) / 2 : h;
    const ImageFormat format = m_Options.GTAOBentNormals ? ImageFormat::RED32UI : ImageFormat::RED8UI;
    for (const Ref<Image2D>& image : {r.GTAOImage, r.GTAODenoiseImage}) {
        // Set before Resize, so the new format is already in the specification when the image is
        // resized.
        image->GetSpecification().Format = format;
        image->Resize(gw, gh);
    }
    r.GTAOEdgesImage->Resize(gw, gh);
    // Adds a group even on a multiple of 16, unlike the prefilter's rounding: 1920 x 1080 gives
    // 121 x 68 at full size, and its half, 960 x 540, gives 61 x 34.
    r.GTAOWorkGroups = {(gw - gw % 16 + 16) / 16, (gh - gh % 16 + 16) / 16, 1};
    // A block of 8 x 16 pixels per invocation, 8 x 2 invocations per group.
    r.GTAODenoiseWorkGroups = {(gw + 63) / 64, (gh + 31) / 32, 1};
}

void SceneRenderer::ResizeReflections()
{
    SceneRendererResources& r = m_Resources;
    const bool half = m_SSRParams.HalfRes != 0;
    const uint32_t sw = half ? (m_Width + 1) / 2 : m_Width, sh = half ? (m_Height + 1) / 2 : m_Height;
    r.SSRImage->Resize(sw, sh);
    // The next multiple of eight above the size, even if the size is one already: 1920 x 1080
    // gives 1928 x 1088 and 241 x 136 groups. The pre-convolution textures take this size too,
    // while SSRImage keeps the exact one.
    const glm::uvec2 rounded = {sw - sw % 8 + 8, sh - sh % 8 + 8};
    r.SSRWorkGroups = {rounded.x / 8, rounded.y / 8, 1};
    r.PreConvolutedTexture->Resize(rounded);
    r.PreConvolutedTemporalTexture->Resize(rounded);
    RebuildMipViews(r.PreConvolutedViews, r.PreConvolutedTexture, "PreConvolutionCompute");
    RebuildMipViews(r.PreConvolutedTemporalViews, r.PreConvolutedTemporalTexture, "PreConvolutionCompute");

    const Ref<Shader> shader = GetShader("Pre-Convolution");
    const Ref<Image2D> sceneColor = r.SkyboxRenderPass->GetOutput(0);
    for (auto& list : r.PreConvolutionMaterials)
        list.clear();
    for (uint32_t mip = 0; mip < r.PreConvolutedViews.size(); mip++) {
        Ref<Material> first = Material::Create(shader, "Pre-Convolution");
        // Mip 0 is filled straight from the scene colour. From mip 1 on, the first material reads
        // mip - 1 of the main texture and writes the temporal one, and the second reads that and
        // writes the main one, so neither reads the texture it writes.
        if (mip == 0) {
            first->SetImageView("o_Image", r.PreConvolutedViews[0]);
            first->SetImage("u_Input", sceneColor);
        } else {
            first->SetImageView("o_Image", r.PreConvolutedTemporalViews[mip]);
            first->SetImageView("u_Input", r.PreConvolutedViews[mip - 1]);
        }
        r.PreConvolutionMaterials[0].push_back(first);
        Ref<Material> second = Material::Create(shader, "Pre-Convolution");
        second->SetImageView("o_Image", r.PreConvolutedViews[mip]);
        second->SetImageView("u_Input", r.PreConvolutedTemporalViews[mip]);
        r.PreConvolutionMaterials[1].push_back(second);
    }
}

void SceneRenderer::ResizeBloom()
{
    SceneRendererResources& r = m_Resources;
    const uint32_t g = r.BloomSizeMultiple;
    const uint32_t w2 = (m_Width + 1) / 2, h2 = (m_Height + 1) / 2;
    // Goes past the half size to the next multiple: with a multiple of 16, 960 x 540 becomes 976 x
    // 544.
    const glm::uvec2 size = {w2 + g - w2 % g, h2 + g - h2 % g};
    for (uint32_t i = 0; i < 3; i++) {
        r.BloomTextures[i]->Resize(size);
        RebuildMipViews(r.BloomViews[i], r.BloomTextures[i], fmt::format("BloomCompute-{}", i));
    }
    // Dropped even when nothing replaces them, since they hold views of the old images. A null
    // tail material has a meaning of its own: it tells BloomComputePass to run the levels one by
    // one, as with four mips.
    r.BloomPrefilterMaterial = nullptr;
    r.BloomDownsampleMaterials.clear();
    r.BloomFirstUpsampleMaterial = nullptr;
    r.BloomUpsampleMaterials.clear();
    r.BloomTailMaterial = nullptr;
    const uint32_t m = r.BloomTextures[0]->GetMipLevelCount();
    // The test also protects the unsigned arithmetic below: m - 3 and m - 4 would wrap for small
    // counts.
    if (m > 3) {
        const Ref<Shader> shader = GetShader("Bloom"), blur = GetShader("BloomBlur"), upsample = GetShader("BloomUpsample");
        const Ref<Texture2D> white = Renderer::GetWhiteTexture();
        auto material = [&](const Ref<ImageView>& output, const Ref<Shader>& program) {
            Ref<Material> result = Material::Create(program, "Bloom");
            result->SetImageView("o_Image", output);
            return result;
        };
        r.BloomPrefilterMaterial = material(r.BloomViews[0][0], shader);
        r.BloomPrefilterMaterial->SetImage("u_Texture", r.SkyboxRenderPass->GetOutput(0));
        r.BloomPrefilterMaterial->SetTexture("u_BloomTexture", white);
        for (uint32_t i = 1; i <= m - 3; i++) {
            std::array<Ref<Material>, 2> pair = {material(r.BloomViews[1][i], shader), material(r.BloomViews[0][i], blur)};
            pair[0]->SetImageView("u_Texture", r.BloomViews[0][i - 1]);
            pair[1]->SetImageView("u_Texture", r.BloomViews[1][i]);
            for (const Ref<Material>& half : pair)
                half->SetTexture("u_BloomTexture", white);
            r.BloomDownsampleMaterials.push_back(pair);
        }
        r.BloomFirstUpsampleMaterial = material(r.BloomViews[2][m - 4], upsample);
        r.BloomFirstUpsampleMaterial->SetImageView("u_Texture", r.BloomViews[0][m - 4]);
        r.BloomFirstUpsampleMaterial->SetImageView("u_BloomTexture", r.BloomViews[0][m - 3]);
        // Signed, because four mips start the loop at -1 and need no further upsample.
        for (int32_t i = int32_t(m) - 5; i >= 0; i--) {
            Ref<Material> step = material(r.BloomViews[2][i], upsample);
            step->SetImageView("u_Texture", r.BloomViews[0][i]);
            step->SetImageView("u_BloomTexture", r.BloomViews[2][i + 1]);
            r.BloomUpsampleMaterials.push_back(step);
        }
    }
    if (m >= 5) {
        // The tail's levels: mips m - 4 and m - 3 of the downsample and intermediate chains and m - 4 of the upsample
        // chain, or with six mips or more mips m - 5 to m - 3 and m - 5 and m - 4 of the upsample chain.
        const uint32_t levels = m >= 6 ? 3 : 2;
        // The first level the tail writes: 5 - 2 - 2 = 1 with five mips, 8 - 2 - 3 = 3 with eight.
        // The tail reads the mip before it, which is the lastPair level where the downsample loop
        // of BloomComputePass stops; the two formulas have to change together.
        const uint32_t first = m - 2 - levels;
        r.BloomTailMaterial = Material::Create(GetShader(levels == 3 ? "BloomTail3" : "BloomTail"), "Bloom");
        r.BloomTailMaterial->SetImageView("u_Texture", r.BloomViews[0][first - 1]);
        for (uint32_t element = 0; element < levels; element++) {
            r.BloomTailMaterial->SetImageViewArrayElement("o_Down", r.BloomViews[0][first + element], element);
            r.BloomTailMaterial->SetImageViewArrayElement("o_Half", r.BloomViews[1][first + element], element);
        }
        if (levels == 2)
            r.BloomTailMaterial->SetImageView("o_Up", r.BloomViews[2][m - 4]);
        else
            for (uint32_t element = 0; element < 2; element++)
                r.BloomTailMaterial->SetImageViewArrayElement("o_Up", r.BloomViews[2][first + element], element);
    }
}

} // namespace Tovin
