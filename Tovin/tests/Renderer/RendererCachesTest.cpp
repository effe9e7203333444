/*
 * Checks that the renderer hands out one shared object per distinct key: samplers by
 * specification, shadow images by size and layer count. Sampler keys are first hashed and compared
 * on their own, then looked up through a live renderer, where the returned references must match.
 * The remaining tests cover the memory statistics and the table that links a shader's hash to its
 * dependent pipelines and materials. A RendererScope brings the renderer up for a test, and
 * shutting it down empties that table.
 */
#include <gtest/gtest.h>

#include "Renderer/RendererTestSupport.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Shader.h"
#include "Tovin/Renderer/ShaderLibrary.h"

namespace Tovin::Testing {
namespace {

TEST(RendererCaches, SamplerKeysHashAndCompareByTheirFields)
{
    SamplerSpecification linear;
    linear.MinFilter = linear.MagFilter = linear.MipFilter = true;
    SamplerSpecification shadow = linear;
    shadow.ReductionType = rhi::SamplerReductionType::Comparison;
    struct Case {
        const char* Name;
        SamplerSpecification Spec;
        uint64_t Hash;
    };
    // The expected hashes are literals, so a change to the hash formula or to the fields it covers
    // fails here even when equal keys still agree.
    for (const Case& c : { Case { "linear", linear, 0x24E6B662AFF95F4Eull }, Case { "point", SamplerSpecification {}, 0x207E1906B48542FCull },
                           Case { "shadow", shadow, 0x44EC1A6A11B71BD9ull } })
        EXPECT_EQ(SamplerSpecificationHash {}(c.Spec), c.Hash) << c.Name;

    // -0.0f equals 0.0f but has different bits. A hash over the raw float would give two equal
    // keys different hashes, and the cache could then make a second sampler for one specification.
    SamplerSpecification negativeZero = linear;
    negativeZero.MipLodBias = -0.0f;
    EXPECT_EQ(SamplerSpecificationHash {}(negativeZero), SamplerSpecificationHash {}(linear));
    EXPECT_EQ(negativeZero, linear);
    SamplerSpecification biased = linear;
    biased.MipLodBias = 0.5f;
    EXPECT_NE(SamplerSpecificationHash {}(biased), SamplerSpecificationHash {}(linear));
}

TEST(RendererCaches, EqualSpecificationsShareOneSampler)
{
    RendererScope renderer;
    EXPECT_EQ(Renderer::GetLinearSampler(), Renderer::GetLinearSampler());
    EXPECT_NE(Renderer::GetShadowSampler(), Renderer::GetLinearSampler());
    EXPECT_NE(Renderer::GetPointSampler(), Renderer::GetLinearSampler());
    // Built field by field instead of copied, this key must still find the linear sampler through
    // the cache.
    SamplerSpecification negativeZero;
    negativeZero.MinFilter = negativeZero.MagFilter = negativeZero.MipFilter = true;
    negativeZero.MipLodBias = -0.0f;
    EXPECT_EQ(Renderer::GetSampler(negativeZero), Renderer::GetLinearSampler());
    EXPECT_EQ(Renderer::GetShadowSampler()->GetHandle()->getDesc().reductionType, rhi::SamplerReductionType::Comparison);
    EXPECT_FALSE(Renderer::GetPointSampler()->GetHandle()->getDesc().magFilter);
}

TEST(RendererCaches, ShadowImagesAreSharedBySizeAndLayers)
{
    RendererScope renderer;
    Ref<Image2D> cascades = Renderer::GetSharedShadowCascadesImage(2048, 4);
    EXPECT_EQ(Renderer::GetSharedShadowCascadesImage(2048, 4), cascades);
    EXPECT_EQ(cascades->GetSpecification().DebugName, "ShadowCascades");
    EXPECT_EQ(cascades->GetTexture()->getDesc().arraySize, 4u);
    EXPECT_EQ(cascades->GetTexture()->getDesc().format, rhi::Format::D32);
    // Each layer view covers one mip and one array slice; layer 2 gives { 0, 1, 2, 1 }.
    for (uint32_t layer = 0; layer < 4; layer++)
        EXPECT_EQ(cascades->GetLayerImageView(layer), (rhi::TextureSubresourceSet { 0, 1, layer, 1 }));

    // The layer count is part of the key, so 2048 with one layer is a new image. The spot atlas
    // uses that same key, and whoever asks first names the image: 2048 keeps "ShadowCascades",
    // while 1024 is new and becomes "SpotShadowAtlas".
    Ref<Image2D> single = Renderer::GetSharedShadowCascadesImage(2048, 1);
    EXPECT_NE(single, cascades);
    EXPECT_EQ(Renderer::GetSharedSpotShadowAtlas(2048), single);
    EXPECT_EQ(single->GetSpecification().DebugName, "ShadowCascades");
    EXPECT_EQ(Renderer::GetSharedSpotShadowAtlas(1024)->GetSpecification().DebugName, "SpotShadowAtlas");
}

TEST(RendererCaches, MemoryStatisticsAreZeroWithoutAVulkanDevice)
{
    // Read before the scope exists, so this covers the case without a renderer; the second read
    // covers the null device.
    const GPUMemoryStats none = Renderer::GetGPUMemoryStats();
    RendererScope renderer;
    const GPUMemoryStats null = Renderer::GetGPUMemoryStats();
    for (const GPUMemoryStats* stats : { &none, &null }) {
        const uint64_t* values = &stats->TotalBytes;
        for (int i = 0; i < 11; i++)
            EXPECT_EQ(values[i], 0u) << i;
    }
}

TEST(RendererCaches, ShaderDependenciesKeepEveryRegistrationUntilShutdown)
{
    RendererScope renderer;
    Ref<Shader> shader = Renderer::GetShaderLibrary()->Get("TexturePass");
    // Made-up addresses that serve only as identities. They are compared and must not be
    // dereferenced.
    auto* pipeline = reinterpret_cast<Pipeline*>(uintptr_t(0x10));
    auto* material = reinterpret_cast<Material*>(uintptr_t(0x20));
    auto* compute = reinterpret_cast<PipelineCompute*>(uintptr_t(0x30));
    Renderer::RegisterShaderDependency(shader, pipeline);
    // A repeated registration is kept as a second entry, not merged.
    Renderer::RegisterShaderDependency(shader, pipeline);
    Renderer::RegisterShaderDependency(shader, material);
    Renderer::RegisterShaderDependency(shader, compute);
    const ShaderDependencies dependencies = Renderer::GetShaderDependencies(shader->GetHash());
    EXPECT_EQ(dependencies.Pipelines, (std::vector<Pipeline*> { pipeline, pipeline }));
    EXPECT_EQ(dependencies.Materials, (std::vector<Material*> { material }));
    EXPECT_EQ(dependencies.ComputePipelines, (std::vector<PipelineCompute*> { compute }));
    EXPECT_EQ(shader->GetRefCount(), 2u); // the library's and this one

    // The local reference keeps the shader alive past shutdown, so its hash can still be asked
    // for.
    renderer.Shutdown();
    EXPECT_TRUE(Renderer::GetShaderDependencies(shader->GetHash()).Pipelines.empty());
}

} // namespace
} // namespace Tovin::Testing
