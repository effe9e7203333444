/*
 * Checks what a scene renderer builds from its specification and when it becomes usable, with no
 * GPU behind it. Tests either inspect the resource struct directly or run a frame and search the
 * null device's command text. Two modes are exercised: a queued renderer gets its resources
 * through the render command queue, so they show up a frame later, while an immediate one has them
 * as soon as it is constructed and needs its draw list flushed explicitly. Sizes are given for
 * concrete viewports, so the expected numbers change together with any padding or rounding rule.
 */
#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/SceneRendererFixtures.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/StorageBuffer.h"
#include "Tovin/Renderer/StorageBufferSet.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/UniformBufferSet.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {
namespace {

// Holds the null renderer scope for one test and the helpers that turn queued work into trace
// text. Tests that need a renderer before its set-up has run create it directly; the others go
// through CreateReadySceneRenderer.
class SceneRendererSetupTest : public testing::Test {
protected:
    // Runs the queued render commands; what the null device executed.
    static std::string RunRenderCommands()
    {
        {
            RenderCommandScope scope;
            Renderer::GetRenderCommandQueue().Execute();
        }
        return rhi::null::ToText(static_cast<rhi::null::IDevice*>(Renderer::GetDevice())->takeTrace());
    }
    // A frame with nothing submitted, its commands run.
    static std::string Frame(SceneRenderer& renderer)
    {
        renderer.BeginScene(SceneRendererCamera());
        renderer.EndScene();
        // In immediate mode EndScene is followed by an explicit flush; a queued renderer gets no
        // such call. The queue is run afterwards in both modes.
        if (renderer.GetSpecification().Immediate)
            renderer.FlushDrawList();
        return RunRenderCommands();
    }
    // Differs from the runtime set-up in each point the capture test looks at: four cascades, the
    // outline composite, immediate creation, and shadow resolution 2, which stands for 2048
    // texels.
    static SceneRendererSpecification CaptureSpecification()
    {
        SceneRendererSpecification specification = TestSceneRendererSpecification();
        specification.NumShadowCascades = 4;
        specification.EnableJumpFlood = true;
        specification.Immediate = true;
        specification.ShadowResolution = 2;
        return specification;
    }

    NullRendererScope m_Core;
};

TEST_F(SceneRendererSetupTest, RuntimeSpecificationBuildsTwoCascadesWithoutTheOutlineComposite)
{
    // The capture has to exist before the renderer does, because the messages about unbound inputs
    // would be logged while its passes are being set up.
    LogCapture log;
    SceneRendererSpecification specification = TestSceneRendererSpecification(1920, 1080);
    specification.ShadowResolution = 3;
    Ref<SceneRenderer> renderer = CreateReadySceneRenderer(specification);
    const SceneRendererResources& r = renderer->GetResources();
    EXPECT_FALSE(log.Contains("[MaterialPass (")) << "every input its programs declare is bound, by its name:\n" << log.Text();

    // The sizes are asserted and not just expected, since the loop below indexes these vectors.
    ASSERT_EQ(r.DirShadowFramebuffers.size(), 2u);
    ASSERT_EQ(r.DirShadowAnimFramebuffers.size(), 2u);
    ASSERT_EQ(r.DirShadowPipelines.size(), 2u);
    ASSERT_EQ(r.DirShadowAnimPipelines.size(), 2u);
    ASSERT_EQ(r.DirShadowMaterialPasses.size(), 2u);
    ASSERT_EQ(r.DirShadowAnimMaterialPasses.size(), 2u);
    ASSERT_EQ(r.DirShadowRenderPasses.size(), 2u);
    for (uint32_t c = 0; c < 2; c++) {
        // Each cascade's framebuffer targets one layer of a shared array image, layer 0 for
        // cascade 0 and layer 1 for cascade 1. The static sweep clears its layer and the rigged
        // one loads it, so the static sweep has to come first or its depth would be wiped.
        EXPECT_EQ(r.DirShadowFramebuffers[c]->GetSpecification().ExistingImageLayer, int32_t(c));
        EXPECT_TRUE(r.DirShadowFramebuffers[c]->GetSpecification().ClearDepthOnLoad);
        EXPECT_FALSE(r.DirShadowAnimFramebuffers[c]->GetSpecification().ClearDepthOnLoad) << "the rigged sweep loads";
        // Shadow maps use ordinary depth, where nearer is smaller, in contrast to the camera
        // passes checked further down.
        EXPECT_EQ(r.DirShadowPipelines[c]->GetSpecification().DepthOperator, DepthCompareOperator::LessOrEqual);
    }
    const Ref<Image2D> cascades = r.DirShadowRenderPasses[0]->GetOutput(0);
    EXPECT_EQ(cascades->GetSpecification().DebugName, "ShadowCascades");
    EXPECT_EQ(cascades->GetWidth(), 4096u);
    EXPECT_EQ(cascades->GetSpecification().Layers, 2u);
    // The composite pass is tied to the specification's jump flood option, which this test leaves
    // alone; the capture specification sets it and gets the pass.
    EXPECT_FALSE(r.JumpFloodCompositeRenderPass);
    EXPECT_TRUE(r.JumpFloodRenderPasses[1]) << "the flood steps exist whatever the option";
    EXPECT_FALSE(r.EdgeDetectionRenderPass);

    // Reversed depth for the camera passes; the geometry only tests against the pre-pass.
    EXPECT_EQ(r.PreDepthPipeline->GetSpecification().DepthOperator, DepthCompareOperator::GreaterOrEqual);
    // An equality test works only against the very depth the pre-pass wrote, so the geometry pass
    // must share that image, as checked below, and must not write to it.
    EXPECT_EQ(r.GeometryPipeline->GetSpecification().DepthOperator, DepthCompareOperator::Equal);
    EXPECT_FALSE(r.GeometryPipeline->GetSpecification().DepthWrite);
    EXPECT_EQ(r.GeometryRenderPass->GetDepthOutput(), r.PreDepthRenderPass->GetDepthOutput());
    EXPECT_EQ(r.CompositingFramebuffer->GetImage(0), r.CompositeRenderPass->GetOutput(0));
    EXPECT_EQ(r.CompositingFramebuffer->GetDepthImage(), r.PreDepthRenderPass->GetDepthOutput())
        << "2D items are depth-tested against the scene";
    EXPECT_EQ(r.SpotShadowAnimMaterialPass->GetSpecification().DebugName, "SpotShadowMap-Anim");
    EXPECT_EQ(r.SpotShadowAnimMaterialPass->GetPipeline(), r.SpotShadowAnimPipeline);
    // Anti-aliasing at the render size (1920 x 1080 at Init), drawn back onto the final image.
    EXPECT_EQ(r.SMAAWeightsImage->GetWidth(), 1920u);
    EXPECT_EQ(r.SMAAWeightsImage->GetHeight(), 1080u);
    EXPECT_EQ(r.SMAABlendRenderPass->GetOutput(0), r.CompositeRenderPass->GetOutput(0));
}

TEST_F(SceneRendererSetupTest, CaptureRenderersAreReadyAtOnceAndShareTheirShadowImages)
{
    // Neither renderer has had its render commands run when the checks begin. The second never
    // begins a scene, yet its shadow image can be compared, so in this mode the images exist from
    // construction on.
    Ref<SceneRenderer> first = Ref<SceneRenderer>::Create(nullptr, CaptureSpecification());
    Ref<SceneRenderer> second = Ref<SceneRenderer>::Create(nullptr, CaptureSpecification());
    first->BeginScene(SceneRendererCamera());
    EXPECT_TRUE(first->AreResourcesCreated()) << "no render-thread round trip in immediate mode";
    EXPECT_TRUE(first->GetFinalPassImage());
    EXPECT_TRUE(first->GetResources().JumpFloodCompositeRenderPass);
    EXPECT_EQ(first->GetResources().DirShadowRenderPasses.size(), 4u);
    // This compares the references, so equality means one image used by both renderers and not two
    // of the same size.
    EXPECT_EQ(first->GetResources().ShadowCascadesImage, second->GetResources().ShadowCascadesImage);
    EXPECT_EQ(first->GetResources().ShadowCascadesImage->GetWidth(), 2048u);
    EXPECT_EQ(first->GetResources().SpotShadowAtlas->GetWidth(), 2048u);
    EXPECT_EQ(first->GetResources().CameraBuffer->GetFramesInFlight(), 1u) << "single-buffered sets";
    EXPECT_EQ(first->GetResources().VisibleLightIndexBuffer->GetFramesInFlight(), 3u);
    first->EndScene();
    // Runs what is queued while both renderers are still alive.
    RunRenderCommands();
}

TEST_F(SceneRendererSetupTest, SpecificationValuesDeriveShadowSizeAndOptions)
{
    // Values 1 to 3 select 1024, 2048 and 4096; 0 and the out-of-range 7 both fall back to 4096.
    const std::pair<uint32_t, uint32_t> sizes[] = {{0, 4096}, {7, 4096}, {1, 1024}, {2, 2048}, {3, 4096}};
    for (const auto& [resolution, size] : sizes)
        EXPECT_EQ(SceneRenderer::ShadowMapSizeFor(resolution), size) << resolution;

    struct Row {
        uint32_t AOMode;
        bool Override;
        uint32_t SSRMode;
        bool AO;
        uint8_t AOHalf;
        bool SSR;
        uint32_t SSRHalf;
    };
    // Mode 0 leaves an effect off, 1 turns it on at half resolution and 2 at full. With SSR off
    // its half-resolution value remains 1, so that flag alone doesn't tell whether the effect
    // runs.
    const Row rows[] = {
        {0, true, 0, true, 0, false, 1}, // the override turns it on and leaves the half-resolution flag
        {0, false, 0, false, 0, false, 1},
        {1, false, 1, true, 1, true, 1},
        {2, false, 2, true, 0, true, 0},
    };
    for (const Row& row : rows) {
        SceneRendererSpecification specification = TestSceneRendererSpecification();
        specification.AOMode = row.AOMode;
        specification.AOOverride = row.Override;
        specification.SSRMode = row.SSRMode;
        Ref<SceneRenderer> renderer = Ref<SceneRenderer>::Create(nullptr, specification);
        // The options are read straight after construction, before any render command has run, so
        // they must be derived there and not in the queued set-up.
        EXPECT_EQ(renderer->GetOptions().EnableGTAO, row.AO) << row.AOMode;
        EXPECT_EQ(renderer->GetGTAOConstants().HalfRes, row.AOHalf) << row.AOMode;
        EXPECT_EQ(renderer->GetOptions().EnableSSR, row.SSR) << row.SSRMode;
        EXPECT_EQ(renderer->GetSSRParams().HalfRes, row.SSRHalf) << row.SSRMode;
    }
    RunRenderCommands();
}

TEST_F(SceneRendererSetupTest, QueuedRendererHasNoImageUntilTheRenderThreadRan)
{
    LogCapture log;
    Ref<SceneRenderer> renderer = Ref<SceneRenderer>::Create(nullptr, TestSceneRendererSpecification());
    EXPECT_FALSE(renderer->GetFinalPassImage());
    // The repeated call is deliberate: the count of 2 below shows that the warning isn't limited
    // to the first call.
    EXPECT_FALSE(renderer->GetFinalPassImage());
    EXPECT_EQ(log.Count("No Resources Created"), 2u) << "one warning per call";

    // The first frame begins before the set-up ran: it only clears.
    renderer->BeginScene(SceneRendererCamera());
    EXPECT_FALSE(renderer->AreResourcesCreated());
    renderer->EndScene();
    // This run executes the queued set-up, but the renderer still hands out no image afterwards.
    // The finished resources are picked up only in the course of the next frame.
    const std::string first = RunRenderCommands();
    EXPECT_EQ(first.find("\"DepthPrePass\""), std::string::npos) << first;
    EXPECT_TRUE(renderer->GetFinalPassImage() == nullptr);

    const std::string second = Frame(*renderer);
    EXPECT_TRUE(renderer->AreResourcesCreated());
    EXPECT_TRUE(renderer->GetFinalPassImage());
    EXPECT_NE(second.find("\"DepthPrePass\""), std::string::npos) << second;
}

TEST_F(SceneRendererSetupTest, ViewportSizeFollowsTheRenderScaleAndWaitsForANonZeroSize)
{
    SceneRendererSpecification specification = TestSceneRendererSpecification(0, 0);
    specification.Immediate = true;
    specification.ViewportWidth = specification.ViewportHeight = 64; // Init needs a size without a window
    Ref<SceneRenderer> renderer = Ref<SceneRenderer>::Create(nullptr, specification);
    // Setting a size only marks the renderer; the targets are rebuilt in the next frame, which
    // then clears the mark.
    renderer->SetViewportSize(1920, 1080);
    EXPECT_TRUE(renderer->NeedsResize());
    const std::string drawn = Frame(*renderer);
    EXPECT_FALSE(renderer->NeedsResize());
    EXPECT_NE(drawn.find("dispatch 121 68 1"), std::string::npos) << "light culling over the new tiles: " << drawn;
    renderer->SetViewportSize(1920, 1080);
    EXPECT_FALSE(renderer->NeedsResize()) << "the same size changes nothing";

    // A zero side is stored, but nothing is rebuilt at size 0 and the frame only clears.
    const Ref<Texture2D> hierarchicalDepth = renderer->GetResources().HierarchicalDepthTexture;
    renderer->SetViewportSize(0, 0);
    EXPECT_EQ(renderer->GetViewportWidth(), 0u);
    EXPECT_TRUE(renderer->NeedsResize());
    const std::string cleared = Frame(*renderer);
    // The pyramid keeps the width it had for 1920, rounded up to the power of two 2048, and the
    // pending mark survives the frame, so the next non-zero size still triggers the rebuild.
    EXPECT_EQ(hierarchicalDepth->GetWidth(), 2048u);
    EXPECT_TRUE(renderer->NeedsResize()) << "the rebuild waits";
    EXPECT_EQ(cleared.find("dispatch"), std::string::npos) << cleared;
    EXPECT_EQ(cleared.find("drawIndexed"), std::string::npos) << cleared;
    EXPECT_NE(cleared.find("clearDepthStencilTexture"), std::string::npos) << cleared;
    renderer->SetViewportSize(640, 360);
    Frame(*renderer);
    EXPECT_EQ(hierarchicalDepth->GetWidth(), 1024u);
    EXPECT_FALSE(renderer->NeedsResize());

    SceneRendererSpecification half = specification;
    half.RenderScale = 0.5f;
    Ref<SceneRenderer> scaled = Ref<SceneRenderer>::Create(nullptr, half);
    // Odd sizes are truncated after scaling: 1921 x 0.5 = 960.5 becomes 960 and 540.5 becomes 540.
    // No frame is needed, since the scaled size is reported as soon as it is set.
    scaled->SetViewportSize(1921, 1081);
    EXPECT_EQ(scaled->GetViewportWidth(), 960u);
    EXPECT_EQ(scaled->GetViewportHeight(), 540u);
    RunRenderCommands();
}

TEST_F(SceneRendererSetupTest, ResizeSizesTheMipChainsTilesAndDispatches)
{
    SceneRendererSpecification specification = TestSceneRendererSpecification(1920, 1080);
    specification.Immediate = true;
    specification.SSRMode = 2;
    Ref<SceneRenderer> renderer = Ref<SceneRenderer>::Create(nullptr, specification);
    Frame(*renderer);
    const SceneRendererResources& r = renderer->GetResources();

    EXPECT_EQ(r.HierarchicalDepthTexture->GetSize(), glm::uvec2(2048, 2048));
    // 2048 halves to 1 in 12 mips, with one view for each, and at four mips a material that makes
    // three.
    EXPECT_EQ(r.HierarchicalDepthTexture->GetMipLevelCount(), 12u);
    EXPECT_EQ(r.HierarchicalDepthViews.size(), 12u);
    EXPECT_EQ(r.HierarchicalDepthMaterials.size(), 3u) << "one material per four mips";
    // The share of the square pyramid that the picture covers: 1920 / 2048 and 1080 / 2048. Both
    // fractions are exact in binary, so comparing floats for equality holds here.
    EXPECT_EQ(r.HierarchicalDepthUVFactor, glm::vec2(0.9375f, 0.52734375f));
    EXPECT_EQ(renderer->GetSSRParams().HiZUvFactor, glm::vec2(0.9375f, 0.52734375f));

    // The division drops the remainder before one is added: 1920 / 16 + 1 = 121 and 1080 / 16 =
    // 67, so 68. An exact multiple therefore still gets an extra tile.
    EXPECT_EQ(r.LightTileCount, glm::uvec2(121, 68)) << "one tile more than 1920 / 16";
    // Tiles are grouped along x only: 121 / 8 rounds up to 16, while each of the 68 rows has its
    // own group.
    EXPECT_EQ(r.LightCullingWorkGroups, glm::uvec3(16, 68, 1)) << "eight tiles a group";
    // 121 x 68 = 8228 tiles at 66 bytes each, so the buffer has to grow with the tile count.
    EXPECT_EQ(r.VisibleLightIndexBuffer->GetAtFrame(0)->GetSize(), 543048u);

    // Half of 1920 x 1080 is 960 x 540, and each side is then padded to the next multiple of 4,
    // even when it already is one.
    EXPECT_EQ(r.BloomTextures[0]->GetSize(), glm::uvec2(964, 544));
    EXPECT_EQ(r.BloomTextures[2]->GetMipLevelCount(), 10u);
    EXPECT_EQ(r.BloomViews[1].size(), 10u);
    EXPECT_EQ(r.BloomDownsampleMaterials.size(), 7u);
    EXPECT_EQ(r.BloomUpsampleMaterials.size(), 6u);

    // The padded 1928 x 1088 divides evenly into groups of 8: 241 by 136.
    EXPECT_EQ(r.SSRWorkGroups, glm::uvec3(241, 136, 1)) << "1920 rounds up to 1928 at full resolution";
    EXPECT_EQ(r.PreConvolutedTexture->GetSize(), glm::uvec2(1928, 1088));
    EXPECT_EQ(r.GTAOWorkGroups, glm::uvec3(121, 68, 1));
    EXPECT_EQ(r.GTAOImage->GetSize(), glm::uvec2(1920, 1080));
    EXPECT_EQ(r.PreDepthRenderPass->GetDepthOutput()->GetWidth(), 1920u);
    EXPECT_EQ(renderer->GetFinalPassImage()->GetSize(), glm::uvec2(1920, 1080));
    EXPECT_EQ(r.CompositingFramebuffer->GetWidth(), 1920u);

    // A small size leaves too few bloom mips for any bloom material.
    renderer->SetViewportSize(4, 4); // 4 x 4 bloom texels
    Frame(*renderer);
    // A 4 x 4 texture has three mips, 4, 2 and 1. Code that uses the bloom materials has to cope
    // with a null prefilter and an empty list, even after a larger size had filled them.
    EXPECT_LE(r.BloomTextures[0]->GetMipLevelCount(), 3u);
    EXPECT_FALSE(r.BloomPrefilterMaterial);
    EXPECT_TRUE(r.BloomDownsampleMaterials.empty());
}

TEST_F(SceneRendererSetupTest, AFrameRecordsThePassesInOrder)
{
    Ref<SceneRenderer> renderer = CreateReadySceneRenderer(); // 320 x 180: 21 x 12 light tiles
    // Started after the renderer is ready, so the check on "not found" messages concerns the
    // frames only.
    LogCapture log;
    // Without a shadow-casting light or spot candidates the shadow targets are only cleared, once: later
    // frames draw nothing into them and find them clear.
    const std::string first = Frame(*renderer);
    // The two numbers after "slices" are the first slice and the count, so each cascade is cleared
    // separately. The pattern with a line break also demands that the atlas clear comes directly
    // after its marker.
    for (const char* clear : {"clearDepthStencilTexture 'ShadowCascades' mips 0+1 slices 0+1 depth 1",
                              "clearDepthStencilTexture 'ShadowCascades' mips 0+1 slices 1+1 depth 1",
                              "beginMarker \"SpotShadowMap\"\nclearDepthStencilTexture 'SpotShadowAtlas'"})
        EXPECT_NE(first.find(clear), std::string::npos) << clear << " in\n" << first;
    const std::string trace = Frame(*renderer);
    EXPECT_EQ(trace.find("'ShadowCascades'"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("'SpotShadowAtlas'"), std::string::npos) << trace;
    EXPECT_FALSE(log.Contains("not found")) << "the flush sets only inputs its programs declare:\n" << log.Text();
    // Steps need not be adjacent in the trace, except within one string: a line break there means
    // that nothing may be recorded between the two commands. The state change of the light index
    // buffer must follow the culling dispatch and precede the drawing that comes after it.
    const std::vector<std::string> order = {
        "beginMarker \"PreDepth\"\nclearDepthStencilTexture 'PreDepth-Opaque-DepthAttachment0'",
        "beginMarker \"SceneComposite\"\nclearTextureFloat 'SceneComposite-ColorAttachment0'",
        "beginMarker \"DirShadowMapPass\"",
        "beginMarker \"SpotShadowMap\"",
        "beginMarker \"DepthPrePass\"",
        "beginMarker \"LightCullingPass\"",
        "dispatch 3 12 1", // 21 x 12 tiles, eight a group
        "setBufferState 'VisibleLightIndices' state 0x20",
        "beginMarker \"Skybox\"",
        "beginMarker \"GeometryPass\"",
        "beginMarker \"SelectedGeometry\"",
        "beginMarker \"GeometryScene\"\nbeginMarker \"Static Meshes\"",
        "beginMarker \"Dynamic Meshes\"",
        "beginMarker \"CompositePass\"",
        "beginMarker \"Composite\"",
        "drawIndexed 6 1 0 0 0",
        "beginMarker \"Compositing\"\nbeginMarker \"Grid\"",
    };
    size_t at = 0;
    for (const std::string& step : order) {
        const size_t found = trace.find(step, at);
        ASSERT_NE(found, std::string::npos) << "'" << step << "' after offset " << at << " in\n" << trace;
        // Skipping past the whole match keeps one piece of the trace from satisfying two steps.
        at = found + step.size();
    }
    // The closing quotes separate the timer "SpotShadowMapPass" from the marker "SpotShadowMap",
    // which is still recorded, as the list above requires.
    EXPECT_EQ(trace.find("\"SpotShadowMapPass\""), std::string::npos) << "no timer without candidates";
    EXPECT_EQ(trace.find("\"JumpFlood"), std::string::npos);

    // The option is read anew for each frame, so the grid disappears without rebuilding the
    // renderer.
    renderer->GetOptions().ShowGrid = false;
    EXPECT_EQ(Frame(*renderer).find("\"Grid\""), std::string::npos);
}

} // namespace
} // namespace Tovin::Testing
