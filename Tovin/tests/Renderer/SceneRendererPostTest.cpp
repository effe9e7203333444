/*
 * Drives whole frames of a scene renderer on the null device and checks its post-processing by
 * reading back the text of the calls the device recorded. A test first calls Create, which builds
 * the renderer and runs one warm-up frame, then changes settings and calls Frame, which records a
 * scene, executes the render command queue and returns the trace. The trace is cut into sections
 * by marker name, and their dispatches, draws and push constants are compared with expected lines;
 * order between passes is checked by comparing text positions. Some checks read material uniforms
 * or pass inputs instead, which hold the values of the last frame run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include <glm/gtc/matrix_transform.hpp>

#include "Scene/SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Renderer/NullTraceText.h"
#include "Support/NullRenderer.h"
#include "Support/SceneRendererFixtures.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/ComputePass.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/MeshFactory.h"
#include "Tovin/Renderer/PipelineCompute.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/Texture2D.h"

namespace Tovin::Testing {
namespace {

using namespace NullTrace;

// The outline, bloom, depth-of-field, overlay and anti-aliasing passes of one frame on the null device, read
// from its trace (a queued renderer: its command buffer keeps the timers that mark the sections).
class SceneRendererPostTest : public testing::Test {
protected:
    // Has to run before anything else in a test, since m_Renderer is null until then. A second
    // call in the same test swaps in a new renderer, so references taken from the earlier one's
    // settings or resources must not be used after it. The camera keeps its 16:9 projection
    // whatever the size.
    void Create(uint32_t width, uint32_t height, bool jumpFlood = false)
    {
        SceneRendererSpecification specification = TestSceneRendererSpecification(width, height);
        specification.EnableJumpFlood = jumpFlood;
        m_Renderer = CreateReadySceneRenderer(specification);
        // Set before the warm-up frame. A test that needs the grid, such as the depth-of-field
        // one, turns it back on itself.
        m_Renderer->GetOptions().ShowGrid = false;
        // Near and far are passed swapped, so depth is 1 at a distance of 0.1 and falls to 0 at
        // 1000; the standard matrix below runs from 0 to 1 over the same range.
        const glm::mat4 reversed = glm::perspectiveRH_ZO(glm::radians(45.0f), 16.0f / 9.0f, 1000.0f, 0.1f);
        const glm::mat4 standard = glm::perspectiveRH_ZO(glm::radians(45.0f), 16.0f / 9.0f, 0.1f, 1000.0f);
        m_Camera.Camera = Tovin::Camera(reversed, standard);
        m_Camera.ViewMatrix = glm::lookAtRH(glm::vec3(0.0f, 3.0f, 6.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        Frame(); // the first frame makes the timers, later frames mark them
    }

    // BeginScene, then what the test submits, then the flush; the null device's trace, one call a line.
    template <typename Submit>
    std::string Frame(Submit&& submit)
    {
        // Submissions are only made between BeginScene and EndScene. This renderer is a queued
        // one, so EndScene leaves its commands in the queue, and the trace would lack the frame if
        // it were taken before Execute.
        m_Renderer->BeginScene(m_Camera);
        submit();
        m_Renderer->EndScene();
        {
            RenderCommandScope scope;
            Renderer::GetRenderCommandQueue().Execute();
        }
        return rhi::null::ToText(static_cast<rhi::null::IDevice*>(Renderer::GetDevice())->takeTrace());
    }
    std::string Frame()
    {
        // With nothing submitted, the full-screen and compute passes still run, which is enough
        // for the tests that don't look at meshes.
        return Frame([] {});
    }

    // Finds text at or after a position, so nested calls express "this, after that, after that". A
    // miss is recorded as a failure but doesn't stop the test: npos is returned, and a search
    // starting from npos misses again. The recorded failure matters, because a comparison such as
    // EXPECT_LT(x, npos) would pass by itself.
    static size_t At(const std::string& trace, const std::string& text, size_t from = 0)
    {
        const size_t found = trace.find(text, from);
        EXPECT_NE(found, std::string::npos) << "'" << text << "' after " << from << " in\n" << trace;
        return found;
    }

    // Looked up on each call, so it follows m_Renderer when Create replaces it.
    Material& Composite() const { return *m_Renderer->GetResources().CompositeMaterial; }
    // The composite pass's target, which depth of field is copied back onto and the anti-aliasing
    // blend writes to.
    Ref<Image2D> FinalImage() const { return m_Renderer->GetResources().CompositeRenderPass->GetOutput(0); }

    // Members are destroyed in reverse order, so the renderer and the assets go before the null
    // device scope they were made under.
    NullRendererScope m_Core;
    ScopedRuntimeAssets m_Assets;
    Ref<SceneRenderer> m_Renderer;
    SceneRendererCamera m_Camera;
};

// Checks where the outline passes sit in the frame, and that they are gone when the renderer is
// created without the option.
TEST_F(SceneRendererPostTest, OutlineRunsOneFloodStepBetweenGeometryAndBloom)
{
    Create(320, 180, true);
    const std::string trace = Frame();
    // Read from the inside out: the geometry pass, then the jump flood pass after it, then its
    // init marker after that. A marker in the wrong order is not found.
    const size_t init = At(trace, "beginMarker \"JumpFlood-Init\"", At(trace, "beginMarker \"JumpFloodPass\"", At(trace, "\"GeometryPass\"")));
    const size_t step = At(trace, "beginMarker \"JumpFlood-EvenPass\"", init);
    EXPECT_EQ(trace.find("\"JumpFlood-OddPass\""), std::string::npos) << "a start width of 1 is one step";
    EXPECT_LT(step, At(trace, "\"BloomComputePass\""));
    // The size of one texel of the 320 x 180 target, then the step width of the single flood step.
    JumpFloodParams expected{1.0f / 320.0f, 1.0f / 180.0f, 1};
    EXPECT_EQ(Lines(Section(trace, "JumpFlood-EvenPass"), "setPushConstants"), std::vector<std::string>{Push(expected)});
    // The outline's composite comes after the scene composite, inside its timer.
    const std::vector<std::string> composite = Section(trace, "CompositePass");
    EXPECT_NE(std::find(composite.begin(), composite.end(), "beginMarker \"JumpFlood-Composite\""), composite.end());

    Create(320, 180, false);
    EXPECT_EQ(Frame().find("\"JumpFlood"), std::string::npos) << "without the outline option";
}

// Follows the push block through a chain too short for the combined tail dispatch, then a chain
// too short to run at all.
TEST_F(SceneRendererPostTest, BloomChainOfFourMipsIsOnePairAndOneUpsampleAndNoneBelowFour)
{
    Create(16, 16);
    // The mip count decides which dispatches the chain is made of, so the expectations below mean
    // nothing if it differs; hence ASSERT.
    ASSERT_EQ(m_Renderer->GetResources().BloomTextures[0]->GetMipLevelCount(), 4u); // 12 x 12
    const std::string trace = Frame();
    const BloomSettings& settings = m_Renderer->GetBloomSettings();
    // One block is altered stage by stage, so the threshold and knee fields set here are expected
    // in the later pushes too. The prefilter is mode 0 with LOD 0, from the zero initialisation.
    // The knee must not be zero, as it is a divisor.
    BloomParams params{};
    params.Threshold = settings.Threshold;
    params.ThresholdMinusKnee = settings.Threshold - settings.Knee;
    params.DoubleKnee = 2.0f * settings.Knee;
    params.QuarterOverKnee = 0.25f / settings.Knee;
    // 8 x 8 invocations a group, each writing 4 x 4 texels: one group covers 32 x 32.
    EXPECT_EQ(Lines(Section(trace, "Bloom-Prefilter"), "dispatch"), std::vector<std::string>{"dispatch 1 1 1"});
    EXPECT_EQ(Lines(Section(trace, "Bloom-Prefilter"), "setPushConstants"), std::vector<std::string>{Push(params)});

    params.Mode = 1; // mip 1 is 6 x 6: one group; LOD 0, then 1
    const std::vector<std::string> down = Section(trace, "Bloom-DownSample");
    EXPECT_EQ(Lines(down, "dispatch"), (std::vector<std::string>{"dispatch 1 1 1", "dispatch 1 1 1"}));
    // A copy, so that params keeps LOD 0 for the first of the two pushes.
    BloomParams second = params;
    second.LOD = 1.0f;
    EXPECT_EQ(Lines(down, "setPushConstants"), (std::vector<std::string>{Push(params), Push(second)}));

    params.Mode = 2; // into mip 0, reading the size of mip 1
    params.LOD = 0.0f;
    params.UpsampleWidth = params.UpsampleHeight = 6.0f;
    const std::vector<std::string> first = Section(trace, "Bloom-FirstUpsample");
    EXPECT_EQ(Lines(first, "dispatch"), std::vector<std::string>{"dispatch 1 1 1"});
    EXPECT_EQ(Lines(first, "setPushConstants"), std::vector<std::string>{Push(params)});
    EXPECT_TRUE(Lines(Section(trace, "Bloom-Upsample"), "dispatch").empty()) << "M - 5 is below 0: no upsample";
    EXPECT_FLOAT_EQ(Composite().Get<float>("u_Uniforms.BloomIntensity"), settings.Intensity);

    // Replaces the renderer that settings refers to, so settings is not read below this line.
    Create(1, 1); // a 4 x 4 chain of 3 mips
    const std::string tiny = Frame();
    EXPECT_EQ(tiny.find("\"BloomComputePass\""), std::string::npos);
    EXPECT_EQ(tiny.find("\"Bloom-Compute\""), std::string::npos);
    EXPECT_FLOAT_EQ(Composite().Get<float>("u_Uniforms.BloomIntensity"), 0.0f) << "no chain wrote the bloom image";
}

// From five mips on one group runs the chain's last levels without push constants: with five, the halving and blur of
// mips 1 and 2 and the upsample of 1, so that only the prefilter and the upsample of 0 are dispatches of their own;
// with six or more, three levels and two upsamples. A 256 x 144 frame's 132 x 76 chain of 7 mips halves and blurs mip 1 alone, runs mips 2 to 4 and the
// upsamples of 3 and 2 in the tail, then upsamples 1 and 0.
TEST_F(SceneRendererPostTest, BloomChainRunsItsLastLevelsInOneDispatch)
{
    // Expected dispatch lines of one frame size, by trace section. Down and Up hold only the
    // dispatches made outside the tail, in the order they run.
    struct Case {
        uint32_t Width, Height, Mips;
        std::string Prefilter;
        std::vector<std::string> Down, Up;
    };
    // Group counts round up from 32 texels a group. For 132 x 76 that is 5 x 3; its mip 1 of 66 x
    // 38 gives 3 x 2, dispatched twice, once to halve and once to blur. Upsampling goes from small
    // to large, so 3 x 2 comes before 5 x 3. Seven mips agree with halving the shorter side: 76,
    // 38, 19, 9, 4, 2, 1.
    const Case cases[] = {
        { 256, 144, 7, "dispatch 5 3 1", { "dispatch 3 2 1", "dispatch 3 2 1" }, { "dispatch 3 2 1", "dispatch 5 3 1" } },
        { 64, 40, 5, "dispatch 2 1 1", {}, { "dispatch 2 1 1" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Width << "x" << c.Height);
        Create(c.Width, c.Height);
        // A mismatch here leaves the whole test, so the cases after it are not run.
        ASSERT_EQ(m_Renderer->GetResources().BloomTextures[0]->GetMipLevelCount(), c.Mips);
        const std::string trace = Frame();
        EXPECT_EQ(Lines(Section(trace, "Bloom-Prefilter"), "dispatch"), std::vector<std::string>{c.Prefilter});
        EXPECT_EQ(Lines(Section(trace, "Bloom-DownSample"), "dispatch"), c.Down);
        // The tail runs under the same marker as the first upsample of a short chain. What tells
        // them apart is that the tail pushes no constants, while the four-mip chain pushes one
        // block.
        const std::vector<std::string> tail = Section(trace, "Bloom-FirstUpsample");
        EXPECT_EQ(Lines(tail, "dispatch"), std::vector<std::string>{"dispatch 1 1 1"});
        EXPECT_TRUE(Lines(tail, "setPushConstants").empty());
        EXPECT_EQ(Lines(Section(trace, "Bloom-Upsample"), "dispatch"), c.Up);
    }
}

// Switching bloom off changes what the composite is given, not which passes run: both intensities
// become zero while the chain is still recorded.
TEST_F(SceneRendererPostTest, DisabledBloomStillRunsTheChainButAddsNothing)
{
    Create(256, 144);
    m_Renderer->GetBloomSettings().Enabled = false;
    const std::string trace = Frame();
    EXPECT_NE(trace.find("beginMarker \"Bloom-Upsample\""), std::string::npos);
    EXPECT_FLOAT_EQ(Composite().Get<float>("u_Uniforms.BloomIntensity"), 0.0f);
    EXPECT_FLOAT_EQ(Composite().Get<float>("u_Uniforms.BloomDirtIntensity"), 0.0f);

    m_Renderer->GetBloomSettings().Enabled = true;
    m_Renderer->GetBloomSettings().DirtIntensity = 0.5f;
    // The composite's uniforms are written during a frame, so the new settings only show after
    // another one.
    Frame();
    EXPECT_FLOAT_EQ(Composite().Get<float>("u_Uniforms.BloomDirtIntensity"), 0.5f);
}

// Checks that the blurred result is back in the final image before the grid is drawn, so that
// overlays are drawn over it and stay sharp.
TEST_F(SceneRendererPostTest, DepthOfFieldIsCopiedOntoTheFinalImageBeforeTheOverlays)
{
    Create(256, 144);
    m_Renderer->GetOptions().ShowGrid = true;
    EXPECT_EQ(Frame().find("\"POST-DOF\""), std::string::npos) << "off by default";

    DOFSettings& dof = m_Renderer->GetDOFSettings();
    dof.Enabled = true;
    dof.FocusDistance = 2.0f;
    dof.BlurSize = 3.0f;
    const std::string trace = Frame();
    // Starting from the composite's marker makes sure the pass found is one that runs after the
    // scene composite has begun.
    const size_t pass = At(trace, "beginMarker \"POST-DOF\"", At(trace, "beginMarker \"Composite\""));
    const size_t copy = At(trace, "copyTexture 'POST-DepthOfField-ColorAttachment0' mip 0 slice 0 to 'SceneComposite-ColorAttachment0'", pass);
    EXPECT_LT(copy, At(trace, "beginMarker \"Grid\"", pass));
    // Focus distance and blur size travel as one vector, in that order.
    EXPECT_EQ(m_Renderer->GetResources().DOFMaterial->Get<glm::vec2>("u_Uniforms.DOFParams"), glm::vec2(2.0f, 3.0f));
}

// Submits the same meshes to two frames, first with the overlay options off and then on, so a
// section that appears in the second is due to the options and not to the lists.
TEST_F(SceneRendererPostTest, OverlaysDrawOnlyWhatTheirOptionsAsk)
{
    Create(256, 144);
    const Ref<StaticMesh> box = AssetManager::GetAsset<StaticMesh>(MeshFactory::CreateBox(glm::vec3(1.0f)));
    const Ref<MeshSource> source = AssetManager::GetAsset<MeshSource>(box->GetMeshSource());
    const Ref<Material> own = Material::Create(Renderer::GetShaderLibrary()->Get("Wireframe"), "Own");
    // Components that are exact in binary, so their bit patterns can be compared below: 0.5 is
    // 0x3f000000, 0.25 is 0x3e800000 and 0.125 is 0x3e000000.
    own->Set("u_MaterialUniforms.Color", glm::vec4(0.5f, 0.25f, 0.125f, 1.0f));
    const Ref<Mesh> dynamic = Ref<Mesh>::Create(source->Handle);
    AssetManager::AddMemoryOnlyAsset(dynamic);
    auto submit = [&] {
        m_Renderer->SubmitStaticMesh(box, source, nullptr, glm::mat4(1.0f), nullptr, true);
        m_Renderer->SubmitPhysicsStaticDebugMeshWithMaterial(box, source, glm::mat4(1.0f), nullptr);
        m_Renderer->SubmitPhysicsStaticDebugMeshWithMaterial(box, source, glm::translate(glm::mat4(1.0f), {2, 0, 0}), own);
        m_Renderer->SubmitPhysicsDebugMesh(dynamic, source, 0, glm::translate(glm::mat4(1.0f), {-2, 0, 0}), false);
    };
    const std::string off = Frame(submit);
    for (const char* section : {"\"Static Meshes Wireframe\"", "\"Static Meshes Collider\"", "\"Animation Debug\""})
        EXPECT_EQ(off.find(section), std::string::npos) << section << " with its option off, lists full";

    SceneRendererOptions& options = m_Renderer->GetOptions();
    options.ShowSelectedInWireframe = true;
    options.ShowPhysicsColliders = true;
    options.ShowCollidersOnTop = true;
    options.ShowAnimationDebug = true;
    const std::string on = Frame(submit);
    // Only the static box was submitted as selected, so it alone is drawn here, and the dynamic
    // section that follows is present but empty.
    EXPECT_EQ(Lines(Section(on, "Static Meshes Wireframe"), "drawIndexed"), std::vector<std::string>{"drawIndexed 36 1 0 0 0"});
    EXPECT_TRUE(Lines(Section(on, "Dynamic Meshes Wireframe"), "drawIndexed").empty());
    // The static colliders (one without a material, one with its own), then the unskinned dynamic one.
    const std::vector<std::string> colliders = Section(on, "Static Meshes Collider");
    EXPECT_EQ(Lines(colliders, "drawIndexed").size(), 3u);
    // Each draw pushes its material's colour after the draw's four words.
    std::vector<std::string> colours;
    for (const std::string& push : Lines(colliders, "setPushConstants")) {
        // Goes to the opening brace, then past four commas, to reach the fifth word. Counting
        // commas is needed because words aren't padded: a zero prints as 0x0. The fixed length of
        // 43 works only for colours whose four words print all eight digits, so a test colour with
        // a zero component would break it.
        size_t start = push.find('{');
        for (int word = 0; word < 4; word++)
            start = push.find(',', start + 1);
        colours.push_back(push.substr(start + 1, 43)); // four words of ten characters and their commas
    }
    const std::string simple = "0x3e4ccccd,0x3f800000,0x3e4ccccd,0x3f800000", mine = "0x3f000000,0x3e800000,0x3e000000,0x3f800000",
                      complex = "0x3f000000,0x3f000000,0x3f800000,0x3f800000";
    // Guards the indexing below.
    ASSERT_EQ(colours.size(), 3u);
    // The two static colliders may come in either order, but the dynamic one has to be last.
    EXPECT_TRUE((colours[0] == simple && colours[1] == mine) || (colours[0] == mine && colours[1] == simple)) << colours[0] << " " << colours[1];
    EXPECT_EQ(colours[2], complex);
    EXPECT_TRUE(Lines(Section(on, "Animated Meshes Collider"), "drawIndexed").empty());
    EXPECT_TRUE(Lines(Section(on, "Animation Debug"), "drawIndexed").empty()) << "no submission fills its list";
    // The overlays lie between the composite and SMAA, so their lines are smoothed along with the
    // scene.
    const size_t composite = At(on, "beginMarker \"CompositePass\"");
    const size_t smaa = At(on, "beginMarker \"SMAA\"");
    for (const char* section : {"\"Static Meshes Wireframe\"", "\"Static Meshes Collider\"", "\"Animation Debug\""}) {
        const size_t at = At(on, section);
        EXPECT_LT(composite, at);
        EXPECT_LT(at, smaa) << section << " before anti-aliasing";
    }
    // The same colour as the words in simple, read from the material: 0.2 is 0x3e4ccccd.
    EXPECT_EQ(m_Renderer->GetResources().SimpleColliderMaterial->Get<glm::vec4>("u_MaterialUniforms.Color"),
              glm::vec4(0.2f, 1.0f, 0.2f, 1.0f));
}

// Follows the final image through the three anti-aliasing draws: which image each pass reads,
// which it writes, and what is pushed for each.
TEST_F(SceneRendererPostTest, AntiAliasingRebindsTheFinalImageAndPushesBothBlocks)
{
    Create(256, 144);
    const SceneRendererResources& r = m_Renderer->GetResources();
    // Inputs left pointing elsewhere are set again by the frame.
    r.SMAAEdgeMaterialPass->SetInput("u_InputTex", r.SMAAEdgesImage);
    r.SMAABlendMaterialPass->SetInput("u_InputTex", r.SMAAWeightsImage);
    const std::string trace = Frame();
    const std::vector<std::string> smaa = Section(trace, "SMAA");
    EXPECT_TRUE(Lines(smaa, "dispatch").empty());
    EXPECT_EQ(Lines(smaa, "drawIndexed").size(), 3u) << "edges, weights and blending: a full-screen draw each";
    // Both blocks open with the size of a texel followed by the size of the target in pixels.
    const SmaaEdgeParams edge{{1.0f / 256.0f, 1.0f / 144.0f, 256.0f, 144.0f}, 0, 0.1f, 2.0f};
    const SmaaBlendParams blend{{1.0f / 256.0f, 1.0f / 144.0f, 256.0f, 144.0f}, 0, 0.1f, 0.25f, 2.0f};
    // The weights and the blending share one block type and values, so the same push is expected
    // twice.
    EXPECT_EQ(Lines(smaa, "setPushConstants"), (std::vector<std::string>{Push(edge), Push(blend), Push(blend)}));
    EXPECT_EQ(r.SMAAEdgeMaterialPass->GetDescriptorSetManager().GetInput("u_InputTex"), FinalImage());
    // The copy must come before the first draw of the section, because the last draw reads the
    // copy while it overwrites the final image.
    EXPECT_LT(At(trace, "copyTexture 'SceneComposite-ColorAttachment0' mip 0 slice 0 to 'SMAA-TempInput'", At(trace, "beginMarker \"SMAA\"")),
              At(trace, "drawIndexed", At(trace, "beginMarker \"SMAA\""))) << "the final image copied aside first";
    // The weights and the blending test the pixels the edge pass marked.
    for (const Ref<RenderPass>& marked : {r.SMAAWeightsRenderPass, r.SMAABlendRenderPass})
        EXPECT_EQ(marked->GetDepthOutput(), r.SMAAMarksImage);
    // The edge pass writes the marks as depth. The blend pass has the same image attached but
    // leaves it unchanged.
    EXPECT_TRUE(r.SMAAEdgePipeline->GetSpecification().DepthWrite);
    EXPECT_FALSE(r.SMAABlendPipeline->GetSpecification().DepthWrite);
    EXPECT_EQ(r.SMAAWeightsMaterialPass->GetDescriptorSetManager().GetInput("u_EdgesTex"), r.SMAAEdgesImage);
    // Reads the copy and not the final image, which is this pass's own target; one image can't be
    // sampled and rendered to at once.
    EXPECT_EQ(r.SMAABlendMaterialPass->GetDescriptorSetManager().GetInput("u_InputTex"), r.SMAATempInputImage);
    EXPECT_EQ(r.SMAABlendMaterialPass->GetDescriptorSetManager().GetInput("u_WeightsTex"), r.SMAAWeightsImage);
    EXPECT_EQ(r.SMAABlendRenderPass->GetOutput(0), FinalImage());

    m_Renderer->GetSMAASettings().Enabled = false;
    EXPECT_EQ(Frame().find("\"SMAA\""), std::string::npos);
}

// At 7 x 5 both sides are smaller than an 8-texel group, so a group count that rounded down would
// be 0 and the dispatch would do no work.
TEST_F(SceneRendererPostTest, ATinyRenderSizeDispatchesAtLeastOneGroupEverywhere)
{
    Create(7, 5, true);
    // Turned on so that the depth-of-field pass takes part in the small frame as well.
    m_Renderer->GetDOFSettings().Enabled = true;
    const std::string trace = Frame();
    const std::vector<std::string> dispatches = Lines(trace, "dispatch ");
    // Without this, an empty list would let the loop pass having checked nothing.
    ASSERT_FALSE(dispatches.empty());
    for (const std::string& line : dispatches) {
        uint32_t x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "dispatch %u %u %u", &x, &y, &z), 3) << line;
        EXPECT_TRUE(x > 0 && y > 0 && z > 0) << line;
    }
    const SceneRendererResources& r = m_Renderer->GetResources();
    // Images whose size is derived from the render size must not shrink to zero either; the debug
    // name tells which one failed.
    for (const Ref<Image2D>& image : {r.SMAAEdgesImage, r.SMAATempInputImage, r.SMAAWeightsImage, r.GTAOImage, r.SSRImage, FinalImage(),
                                      r.BloomTextures[2]->GetImage(), r.DOFRenderPass->GetOutput(0)})
        EXPECT_TRUE(image->GetWidth() > 0 && image->GetHeight() > 0) << image->GetSpecification().DebugName;
}

} // namespace
} // namespace Tovin::Testing
