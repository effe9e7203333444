/*
 * Drives a queued scene renderer on the null device and checks the depth pyramids, ambient
 * occlusion and reflections through the text of the commands they record. Each test creates a
 * renderer, changes its live options or constants where needed, runs a frame, and cuts the trace
 * into sections by timer name. Expected push constants are built as the same parameter structs and
 * compared in their text form, so a changed field, order or value shows up as a differing line.
 * Dispatch counts are worked out for a 256 x 144 viewport and must be derived again if that size
 * changes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "Renderer/NullTraceText.h"
#include "Support/NullRenderer.h"
#include "Support/SceneRendererFixtures.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/ComputePass.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/PipelineCompute.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Scene/Scene.h"

namespace Tovin::Testing {
namespace {

using namespace NullTrace;

// The screen-space passes of a queued renderer's frame on the null device: its timers show as markers.
class SceneRendererScreenSpaceTest : public testing::Test {
protected:
    // BeginScene and EndScene only queue work here, so the trace is taken after the queue has been
    // executed inside the command scope. Taking it earlier would miss the frame's commands.
    static std::string Frame(SceneRenderer& renderer)
    {
        renderer.BeginScene(SceneRendererCamera());
        renderer.EndScene();
        {
            RenderCommandScope scope;
            Renderer::GetRenderCommandQueue().Execute();
        }
        return rhi::null::ToText(static_cast<rhi::null::IDevice*>(Renderer::GetDevice())->takeTrace());
    }

    // The trace of the warm-up frame is dropped, so a test's own call to Frame is the first one it
    // inspects, with the targets already at their final size.
    static Ref<SceneRenderer> Create(SceneRendererSpecification specification = TestSceneRendererSpecification(256, 144))
    {
        Ref<SceneRenderer> renderer = CreateReadySceneRenderer(specification);
        Frame(*renderer); // the first frame sizes the targets
        return renderer;
    }

    // gtest builds a new fixture object for each test, so each test has its own scope. It outlives
    // the renderers, which are locals of the test bodies and are released first.
    NullRendererScope m_Core;
};

TEST_F(SceneRendererScreenSpaceTest, DepthPyramidsTakeFourMipsADispatchAndOneMipADispatch)
{
    Ref<SceneRenderer> renderer = Create();
    const SceneRendererResources& r = renderer->GetResources();
    // The numbers below follow from this square size: 144 grows to 256 while the width stays, and
    // 256 halves down to 1 in nine mips, 0 to 8.
    ASSERT_EQ(r.HierarchicalDepthTexture->GetSize(), glm::uvec2(256, 256));
    ASSERT_EQ(r.HierarchicalDepthTexture->GetMipLevelCount(), 9u);
    const std::string trace = Frame(*renderer);

    const std::vector<std::string> hzb = Section(trace, "HierarchicalDepth");
    // An invocation reduces an 8 x 8 block, a group is a row of eight invocations.
    EXPECT_EQ(Lines(hzb, "dispatch"), (std::vector<std::string>{"dispatch 4 32 1", "dispatch 1 2 1", "dispatch 1 1 1"}));
    // The first dispatch runs in the pass of its own program, the later ones in the general program's.
    EXPECT_EQ(Lines(Section(trace, "HierarchicalDepth-FirstPass"), "dispatch"), std::vector<std::string>{"dispatch 4 32 1"});
    std::vector<std::string> pushes;
    HzbDispatchParams first;
    first.SourceScale = {1.0f / 256.0f, 1.0f / 144.0f};
    // The limit lies half a texel inside the 256 x 144 source, at the centre of its last texel, so
    // 255.5 and 143.5 are divided by the source size and not by the pyramid's.
    first.MaxUV = {255.5f / 256.0f, 143.5f / 144.0f};
    first.InvSourceMipSize = {1.0f / 256.0f, 1.0f / 256.0f};
    first.IsFirstPass = 1;
    pushes.push_back(Push(first));
    for (uint32_t v : {4u, 8u}) {
        // A later dispatch reads the mip just above its first one. For v = 4 that is mip 3, 256 >>
        // 3 = 32 texels wide, so the source scale is 2 / 32 = 1 / 16, one texel of mip 4; for v =
        // 8 it is mip 7, 2 texels wide.
        const float previous = float(256 >> (v - 1));
        HzbDispatchParams later;
        later.SourceScale = glm::vec2(2.0f / previous);
        later.MaxUV = {1.0f, 1.0f};
        later.InvSourceMipSize = glm::vec2(1.0f / previous);
        later.FirstMip = v;
        pushes.push_back(Push(later));
    }
    EXPECT_EQ(Lines(hzb, "setPushConstants"), pushes);
    for (const char* timer : {"HZB-FirstPass", "HZB-Pass-(4)", "HZB-Pass-(8)"})
        EXPECT_EQ(Lines(Section(trace, timer), "dispatch").size(), 1u) << timer;

    // Visibility: mip 0 cleared to one, then mips 1 to 7 of 256 x 144, each from the mip above.
    const std::vector<std::string> visibility = Section(trace, "PreIntegration");
    EXPECT_EQ(Lines(visibility, "clearTextureFloat"),
              std::vector<std::string>{"clearTextureFloat 'Pre-Integration' mips 0+1 slices 0+1 {1,1,1,1}"});
    // Groups cover 8 x 8 texels and are rounded up: mip 1 is 128 x 72 and takes 16 x 9, mip 2 is
    // 64 x 36 and takes 36 / 8 = 4.5, so 5 rows. From mip 5 on one group covers the whole mip.
    const std::vector<std::string> groups = {"dispatch 16 9 1", "dispatch 8 5 1", "dispatch 4 3 1", "dispatch 2 2 1",
                                             "dispatch 1 1 1", "dispatch 1 1 1", "dispatch 1 1 1"};
    EXPECT_EQ(Lines(visibility, "dispatch"), groups);
    const std::vector<std::string> visibilityPushes = Lines(visibility, "setPushConstants");
    // The loop indexes this list up to 6, so a wrong count has to end the test here.
    ASSERT_EQ(visibilityPushes.size(), 7u);
    for (uint32_t mip = 1; mip <= 7; mip++) {
        const glm::vec2 size = glm::vec2(r.PreIntegrationTexture->GetMipSize(mip));
        PreIntegrationParams params;
        // The picture fills only 144 / 256 = 0.5625 of the square depth pyramid's height, so the
        // vertical step is shortened by that factor. At mip 1, 128 x 72, this gives 1 / 128 and
        // 0.5625 / 72 = 1 / 128: equal steps on both axes.
        params.HzbUvFactorOverSize = glm::vec2(1.0f, 144.0f / 256.0f) / size;
        params.InvMipSize = 1.0f / size;
        params.Far = 1000.0f;
        params.Near = 0.1f;
        params.PrevLod = mip - 1;
        EXPECT_EQ(visibilityPushes[mip - 1], Push(params)) << "mip " << mip;
        EXPECT_EQ(Lines(Section(trace, fmt::format("PreIntegration-Pass({})", mip)), "dispatch").size(), 1u) << mip;
    }
    // Both pyramids come between the depth pre-pass and light culling.
    const size_t depth = trace.find("\"DepthPrePass\""), culling = trace.find("\"LightCullingPass\"");
    EXPECT_LT(depth, trace.find("\"HierarchicalDepth\""));
    EXPECT_LT(trace.find("\"PreIntegration\""), culling);
}

TEST_F(SceneRendererScreenSpaceTest, DenoisePassesPingPongAndTheResultIsBoundByParity)
{
    Ref<SceneRenderer> renderer = Create();
    // Resources and constants are held by reference, so the checks in the loop see what the latest
    // frame bound and not a copy from before it.
    const SceneRendererResources& r = renderer->GetResources();
    const GTAOConstants& constants = renderer->GetGTAOConstants();
    struct Case {
        uint32_t Passes;
        std::vector<uint32_t> FinalPass; // of each dispatch
        bool EndsInDenoiseImage;
    };
    // One renderer runs all the cases, so a binding left from the case before would be noticed:
    // going from 4 passes to 3 and from 1 to 0 swaps the result image. Only the last dispatch
    // carries the final-pass flag, and with no pass at all the result stays in the GTAO image.
    const Case cases[] = {{4, {0, 0, 0, 1}, false}, {3, {0, 0, 1}, true}, {1, {1}, true}, {0, {}, false}};
    for (const Case& c : cases) {
        renderer->GetOptions().GTAODenoisePasses = c.Passes;
        const std::string trace = Frame(*renderer);
        const std::vector<std::string> denoise = Section(trace, "GTAODenoisePass");
        // An absent timer and an empty one could both yield no lines, so the marker itself is
        // looked up first; the case with 0 passes depends on this.
        ASSERT_NE(trace.find("beginMarker \"GTAODenoisePass\""), std::string::npos) << "the timer even without passes";
        std::vector<std::string> expected;
        for (uint32_t finalPass : c.FinalPass)
            expected.push_back(Push(GtaoDenoiseParams{constants.DenoiseBlurBeta, 0, finalPass}));
        EXPECT_EQ(Lines(denoise, "setPushConstants"), expected) << c.Passes;
        EXPECT_EQ(Lines(denoise, "beginMarker \"GTAO-Denoise\"").size(), c.Passes);

        const Ref<Image2D> result = c.EndsInDenoiseImage ? r.GTAODenoiseImage : r.GTAOImage;
        for (const Ref<MaterialPass>& composite :
             {r.AOCompositeMaterialPass, r.AOCompositeBentNormalsMaterialPass, r.AOCompositeHalfResMaterialPass})
            EXPECT_EQ(composite->GetDescriptorSetManager().GetInput<Image2D>("u_GTAOTex"), result) << c.Passes;
        EXPECT_EQ(r.SSRComputePass->GetDescriptorSetManager().GetInput<Image2D>("u_GTAOTex"), result) << c.Passes;
        EXPECT_EQ(r.AODebugImage, result) << c.Passes;
    }
}

TEST_F(SceneRendererScreenSpaceTest, AmbientOcclusionChainRunsAfterTheGeometryOnlyWhenEnabled)
{
    SceneRendererSpecification specification = TestSceneRendererSpecification(256, 144);
    specification.AOMode = 1; // half resolution
    Ref<SceneRenderer> renderer = Create(specification);
    renderer->GetOptions().AOCompositeFlag = true;
    const SceneRendererResources& r = renderer->GetResources();
    const std::string trace = Frame(*renderer);

    // Each search starts where the previous marker was found, which makes this a check of order as
    // well as presence. If the geometry marker is absent, the start is npos and the first lookup
    // fails too. The opening quote in the pattern keeps "CompositePass" from matching inside
    // "AOCompositePass".
    size_t at = trace.find("beginMarker \"GeometryPass\"");
    for (const char* timer : {"GTAOPrefilterDepths", "GTAOPass", "GTAODenoisePass", "AOCompositePass", "CompositePass"}) {
        const size_t found = trace.find(fmt::format("beginMarker \"{}\"", timer), at);
        ASSERT_NE(found, std::string::npos) << timer << "\n" << trace;
        at = found;
    }
    const glm::uvec3 prefilter = r.GTAOPrefilterWorkGroups, ao = r.GTAOWorkGroups;
    EXPECT_EQ(Lines(Section(trace, "GTAOPrefilterDepths"), "dispatch"),
              std::vector<std::string>{fmt::format("dispatch {} {} 1", prefilter.x, prefilter.y)});
    const std::vector<std::string> gtao = Section(trace, "GTAOPass");
    EXPECT_EQ(Lines(gtao, "dispatch"), std::vector<std::string>{fmt::format("dispatch {} {} 1", ao.x, ao.y)});
    EXPECT_EQ(Lines(gtao, "setPushConstants"), std::vector<std::string>{Push(renderer->GetGTAOConstants())});
    // Half resolution and the second composite flag: 1 | 2, with the depth sigma.
    struct {
        int32_t HalfRes;
        float DepthSigma;
    } composite = {3, 0.05f};
    EXPECT_EQ(Lines(Section(trace, "AOCompositePass"), "setPushConstants"), std::vector<std::string>{Push(composite)});
    // At full resolution the program without the depth-weighted filter draws, and it takes no push block.
    renderer->GetGTAOConstants().HalfRes = 0;
    const std::vector<std::string> full = Section(Frame(*renderer), "AOCompositePass");
    EXPECT_EQ(Lines(full, "setPushConstants"), std::vector<std::string>{});
    EXPECT_EQ(Lines(full, "draw").size(), 1u);

    // Switched off, the chain leaves out even its timers, unlike the denoiser with 0 passes, which
    // still records its marker.
    renderer->GetOptions().EnableGTAO = false;
    const std::string off = Frame(*renderer);
    for (const char* timer : {"GTAOPrefilterDepths", "GTAOPass", "GTAODenoisePass", "AOCompositePass"})
        EXPECT_EQ(off.find(fmt::format("\"{}\"", timer)), std::string::npos) << timer;
}

TEST_F(SceneRendererScreenSpaceTest, ReflectionsRecordNothingWhenOffAndTheirPyramidWhenOn)
{
    const std::string off = Frame(*Create());
    // Two of the patterns have no closing quote, so they match by prefix: the first also covers
    // the numbered mip timers, the second any marker that begins with SSR.
    for (const char* name : {"\"PreConvolution\"", "\"Pre-Convolution", "\"SSR", "SSR-Composite"})
        EXPECT_EQ(off.find(name), std::string::npos) << name;

    SceneRendererSpecification specification = TestSceneRendererSpecification(256, 144);
    specification.SSRMode = 2; // full resolution
    Ref<SceneRenderer> renderer = Create(specification);
    const SceneRendererResources& r = renderer->GetResources();
    ASSERT_EQ(r.PreConvolutedTexture->GetSize(), glm::uvec2(264, 152));
    ASSERT_EQ(r.PreConvolutedTexture->GetMipLevelCount(), 8u);
    const std::string trace = Frame(*renderer);

    // Mip 0 copies the 256 x 144 scene colour; each further mip blurs twice, mode 1 then mode 2.
    const std::vector<std::string> pyramid = Section(trace, "PreConvolution");
    // Mip 0 is dispatched over the scene colour, 256 / 16 by 144 / 16, and not over the larger 264
    // x 152 texture, which would need 17 x 10 groups.
    std::vector<std::string> dispatches = {"dispatch 16 9 1"}, pushes = {Push(PreConvolutionParams{0, 0})};
    for (uint32_t mip = 1; mip < 8; mip++) {
        const glm::uvec2 size = {264u >> mip, 152u >> mip};
        for (uint32_t mode = 1; mode <= 2; mode++) {
            // Both blurs of a mip run over that mip's size, rounded up to 16-texel groups: mip 1
            // is 132 x 76 and takes 9 x 5. Both also push the mip above as their source level.
            dispatches.push_back(fmt::format("dispatch {} {} 1", (size.x + 15) / 16, (size.y + 15) / 16));
            pushes.push_back(Push(PreConvolutionParams{mip - 1, mode}));
        }
        const std::vector<std::string> timed = Section(trace, fmt::format("Pre-Convolution-Mip({})", mip));
        EXPECT_EQ(Lines(timed, "beginMarker \"Pre-Convolution-Mode(").size(), 2u) << mip;
    }
    EXPECT_EQ(Lines(pyramid, "dispatch"), dispatches);
    EXPECT_EQ(Lines(pyramid, "setPushConstants"), pushes);

    const std::vector<std::string> ssr = Section(trace, "SSR");
    // Reflections run at the padded size of the pre-convoluted texture in groups of 8: 264 / 8 =
    // 33 and 152 / 8 = 19.
    EXPECT_EQ(Lines(ssr, "dispatch"), std::vector<std::string>{"dispatch 33 19 1"});
    SSRParams params = renderer->GetSSRParams();
    EXPECT_EQ(params.HiZMipValue, 8u) << "the walk may climb to the pyramid's top mip";
    EXPECT_EQ(Lines(ssr, "setPushConstants"), std::vector<std::string>{Push(params)});
    EXPECT_EQ(Lines(Section(trace, "SSRComposite"), "drawIndexed"), std::vector<std::string>{"drawIndexed 6 1 0 0 0"});
    const size_t composite = trace.find("beginMarker \"CompositePass\"");
    EXPECT_LT(trace.find("beginMarker \"AOCompositePass\""), trace.find("beginMarker \"PreConvolution\""));
    EXPECT_LT(trace.find("beginMarker \"SSRComposite\""), composite);
}

} // namespace
} // namespace Tovin::Testing
