/*
 * Drives the Renderer's static pass and draw functions through one command buffer and checks the
 * text trace of what the device ran. The tests share the fixture's target, pipeline and passes;
 * Record wraps their calls in Begin, End and Submit and returns the resulting trace. Within a
 * recording that draws, a pass is begun first, then its pipeline is bound, then the draws follow.
 * Draws that cannot be carried out are checked by their absence from the trace, by the log, or by
 * the process ending.
 */
#include <gtest/gtest.h>

#include "Renderer/RenderingFixtures.h"
#include "Support/LogCapture.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/RenderPass.h"

namespace Tovin::Testing {
namespace {

// A pass with a 128-byte push range into a 16 x 16 RGBA target with depth, recorded into one command list.
class RenderCommandsTest : public testing::Test {
protected:
    RenderCommandsTest()
    {
        m_Target = MakeTestFramebuffer({ ImageFormat::RGBA, ImageFormat::DEPTH32FSTENCIL8UINT });
        PipelineSpecification specification;
        specification.Shader = MakeTestShader("Mesh", { { 1, 0, ShaderInputType::TextureDim2, "u_Input" } }, 128);
        specification.TargetFramebuffer = m_Target;
        specification.Layout = { { ShaderDataType::Float3, "a_Position" }, { ShaderDataType::Float2, "a_TexCoord" } };
        specification.DebugName = "MeshPipeline";
        m_Pipeline = Pipeline::Create(specification);
        m_Pass = MaterialPass::Create({ m_Pipeline, "MeshPass" });
        m_RenderPass = RenderPass::Create({ m_Target, "Geometry" });
        m_CommandBuffer = RenderCommandBuffer::Create(1, "Commands");
        // Discards what the setup itself left in the trace, so the first Record returns its own
        // calls alone.
        TakeTraceText();
    }

    // Records the calls between Begin and End and returns what the device ran.
    std::string Record(const std::function<void()>& calls)
    {
        m_CommandBuffer->Begin();
        calls();
        m_CommandBuffer->End();
        m_CommandBuffer->Submit();
        return TakeTraceText();
    }

    // Fills each 4-byte word with 100 plus its index, so a pushed value shows which word it came
    // from: 0x64 is word 0, 0x7b is word 23. With 0 bytes the loop sets nothing.
    Ref<Material> MaterialOfSize(uint32_t bytes)
    {
        Ref<Material> material = Material::Create(MakeTestShader("Words" + std::to_string(bytes), {}, 0, bytes), "");
        for (uint32_t word = 0; word < bytes / 4; word++)
            material->Set("u_MaterialUniforms.Word" + std::to_string(word), int32_t(100 + word));
        return material;
    }

    MeshDrawParams Draw(uint32_t instances = 1)
    {
        MeshDrawParams params;
        params.MeshSource = m_Source;
        params.InstanceCount = instances;
        params.TransformOffset = 7;
        return params;
    }

    // Declared first, so it is constructed before the GPU objects below and destroyed after them.
    InlineRenderer m_Renderer;
    Ref<Framebuffer> m_Target;
    Ref<Pipeline> m_Pipeline;
    Ref<MaterialPass> m_Pass;
    Ref<RenderPass> m_RenderPass;
    Ref<RenderCommandBuffer> m_CommandBuffer;
    // Three vertices and a single Index, which the trace shows as a draw of three indices.
    Ref<MeshSource> m_Source = Ref<MeshSource>::Create(std::vector<Vertex>(3), std::vector<Index>(1), glm::mat4(1.0f));
};

TEST_F(RenderCommandsTest, ViewportAndScissorApplyTheirOwnListOnly)
{
    const std::string trace = Record([&] {
        Renderer::BeginRenderPass(m_CommandBuffer, m_RenderPass);
        // Position and size become edges in the trace: x 10 with width 100 is 10 to 110, y 20 with
        // height 50 is 20 to 70.
        Renderer::SetViewport(m_CommandBuffer, 10, 20, 100, 50);
        Renderer::SetScissor(m_CommandBuffer, 10, 20, 100, 50);
        Renderer::EndRenderPass(m_CommandBuffer);
    });
    // After SetViewport alone the scissor still covers the 16 x 16 target; the second line keeps
    // the viewport and changes the scissor.
    EXPECT_TRUE(HasLine(trace, "setGraphicsState viewport {10,110,20,70,0,1} scissor {0,16,0,16}")) << trace;
    EXPECT_TRUE(HasLine(trace, "setGraphicsState viewport {10,110,20,70,0,1} scissor {10,110,20,70}")) << trace;
    EXPECT_TRUE(HasLine(trace, "beginMarker \"Geometry\"")) << trace;
}

TEST_F(RenderCommandsTest, PassesClearWhatTheyAreAskedTo)
{
    FramebufferSpecification quiet;
    quiet.Width = quiet.Height = 4;
    quiet.Attachments = { ImageFormat::RGBA, ImageFormat::DEPTH32FSTENCIL8UINT };
    // With clearing on load off, a clear in the trace can only come from the explicit argument to
    // BeginRenderPass.
    quiet.ClearColorOnLoad = quiet.ClearDepthOnLoad = false;
    quiet.ClearColor = { 0.2f, 0.3f, 0.4f, 1.0f };
    quiet.DebugName = "Quiet";
    Ref<RenderPass> pass = RenderPass::Create({ Framebuffer::Create(quiet), "Quiet" });
    std::string trace = Record([&] { Renderer::BeginRenderPass(m_CommandBuffer, pass, false); });
    EXPECT_EQ(trace.find("clear"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("setGraphicsState"), std::string::npos) << trace;

    trace = Record([&] { Renderer::BeginRenderPass(m_CommandBuffer, pass, true); });
    EXPECT_TRUE(HasLine(trace, "clearTextureFloat 'Quiet-ColorAttachment0' mips 0+1 slices 0+1 {0.2,0.3,0.4,1}")) << trace;
    EXPECT_TRUE(HasLine(trace, "clearDepthStencilTexture 'Quiet-DepthAttachment1' mips 0+1 slices 0+1 depth 0 stencil 0")) << trace;

    // Keeps the clear colour and flags of quiet. As a swap chain target, its two colour
    // attachments come down to one clear and one output.
    FramebufferSpecification swapChain = quiet;
    swapChain.Attachments = { ImageFormat::RGBA, ImageFormat::RGBA };
    swapChain.SwapChainTarget = true;
    swapChain.DebugName = "Swap";
    pass = RenderPass::Create({ Framebuffer::Create(swapChain), "Swap" });
    trace = Record([&] { Renderer::BeginRenderPass(m_CommandBuffer, pass, true); });
    size_t clears = 0;
    for (size_t at = trace.find("clearTextureFloat"); at != std::string::npos; at = trace.find("clearTextureFloat", at + 1))
        clears++;
    EXPECT_EQ(clears, 1u) << trace;
    EXPECT_EQ(pass->GetOutput(0), pass->GetTargetFramebuffer()->GetImage(0));
    EXPECT_EQ(pass->GetOutput(1), nullptr); // one colour output, no depth
    // Depth comes after the colour outputs: with one colour image it is output 1, and output 2 is
    // null.
    EXPECT_EQ(m_RenderPass->GetOutput(1), m_Target->GetDepthImage());
    EXPECT_EQ(m_RenderPass->GetOutput(2), nullptr);
}

TEST_F(RenderCommandsTest, MeshDrawsPushTheDrawWordsOverTheMaterial)
{
    // The pushed block is the material's words, at least 16 bytes, with word 0 replaced by the
    // transform offset and word 1 by the trailing argument (42 is 0x2a, or 0xffffffff when left
    // out). Words 2 and 3 are replaced only for a skinned draw. So the 96-byte unskinned case
    // keeps material values 102 and 103 there (0x66, 0x67), while an 8-byte material has no such
    // words and leaves zeros.
    struct Case {
        uint32_t MaterialBytes;
        bool Skinned;
        bool WithMaterialCall;
        std::string Push;
    };
    const Case cases[] = {
        { 8, false, true, "setPushConstants 16 {0x7,0x2a,0x0,0x0}" },
        { 8, true, true, "setPushConstants 16 {0x7,0x2a,0x5,0x6}" },
        { 0, false, false, "setPushConstants 16 {0x7,0xffffffff,0x0,0x0}" },
        { 96, false, true, "setPushConstants 96 {0x7,0x2a,0x66,0x67,0x68,0x69,0x6a,0x6b,0x6c,0x6d,0x6e,0x6f,0x70,0x71,0x72,0x73,"
                           "0x74,0x75,0x76,0x77,0x78,0x79,0x7a,0x7b}" },
    };
    for (const Case& c : cases) {
        Ref<Material> material = MaterialOfSize(c.MaterialBytes);
        MeshDrawParams params = Draw();
        params.IsSkinned = c.Skinned;
        // Set in every case, so the unskinned ones also show that these words are ignored there.
        params.SkinningWord2 = 5;
        params.SkinningWord3 = 6;
        const std::string trace = Record([&] {
            Renderer::BeginRenderPass(m_CommandBuffer, m_RenderPass);
            Renderer::BindPassPipeline(m_CommandBuffer, m_Pass);
            if (c.WithMaterialCall)
                Renderer::RenderMeshWithMaterial(m_CommandBuffer, m_Pipeline, params, material, 42);
            else
                Renderer::RenderMeshWithMaterial(m_CommandBuffer, m_Pipeline, params, material);
            Renderer::EndRenderPass(m_CommandBuffer);
        });
        EXPECT_TRUE(HasLine(trace, c.Push)) << c.MaterialBytes << "\n" << trace;
        EXPECT_TRUE(HasLine(trace, "drawIndexed 3 1 0 0 0")) << trace;
        // The source's own buffers; it has no bone influences, so a skinned draw binds its vertices alone.
        EXPECT_TRUE(HasLine(trace, "setGraphicsState viewport {0,16,0,16,0,1} scissor {0,16,0,16} sets 2 vertexBuffers 1")) << trace;
    }
}

TEST_F(RenderCommandsTest, DrawsCountUntilTheReleaseQueueRuns)
{
    Ref<Material> material = MaterialOfSize(8);
    // Resets the counters, so draws before this point are not counted.
    Renderer::ExecuteReleaseQueue();
    Record([&] {
        Renderer::BeginRenderPass(m_CommandBuffer, m_RenderPass);
        Renderer::BindPassPipeline(m_CommandBuffer, m_Pass);
        Renderer::RenderMeshWithMaterial(m_CommandBuffer, m_Pipeline, Draw(1), material);
        Renderer::RenderMeshWithMaterial(m_CommandBuffer, m_Pipeline, Draw(5), material);
        Renderer::EndRenderPass(m_CommandBuffer);
    });
    EXPECT_EQ(Renderer::GetDrawCallCount(), 2u);
    EXPECT_EQ(Renderer::GetDrawInstanceCount(), 6u);
    Renderer::ExecuteReleaseQueue();
    EXPECT_EQ(Renderer::GetDrawCallCount(), 0u);
    EXPECT_EQ(Renderer::GetDrawInstanceCount(), 0u);
}

TEST_F(RenderCommandsTest, UnresolvableMeshDrawsAreSkippedWithAnError)
{
    LogCapture log;
    // A handle with nothing loaded behind it. RenderMesh looks the material up through the source,
    // whereas RenderMeshWithMaterial is handed one, so this stops only the first draw.
    m_Source->GetMaterials() = { AssetHandle(1234) };
    MeshDrawParams outOfRange = Draw();
    outOfRange.SubmeshIndex = 9;
    // The draw refers to m_Source itself, so resizing after outOfRange was filled in still counts:
    // index 9 meets a size of 3.
    m_Source->GetSubmeshes().resize(3);
    const std::string trace = Record([&] {
        Renderer::BeginRenderPass(m_CommandBuffer, m_RenderPass);
        Renderer::BindPassPipeline(m_CommandBuffer, m_Pass);
        Renderer::RenderMesh(m_CommandBuffer, m_Pipeline, Draw());
        Renderer::RenderMeshWithMaterial(m_CommandBuffer, m_Pipeline, outOfRange, MaterialOfSize(8));
        Renderer::EndRenderPass(m_CommandBuffer);
    });
    EXPECT_EQ(trace.find("drawIndexed"), std::string::npos) << trace;
    EXPECT_TRUE(log.Contains("error: [Renderer] Renderer::RenderMesh - material 1234 of submesh 0 is not loaded\n")) << log.Text();
    EXPECT_TRUE(log.Contains("error: [Renderer] Renderer::RenderMesh - submesh 9 out of range (3)\n")) << log.Text();
}

TEST_F(RenderCommandsTest, QuadDrawsPushTheMaterialOrTheirBuffers)
{
    Ref<Material> material = MaterialOfSize(8);
    const uint32_t first[2] = { 1, 2 };
    const uint32_t second = 3;
    const std::string trace = Record([&] {
        Renderer::BeginRenderPass(m_CommandBuffer, m_RenderPass);
        Renderer::BindPassPipeline(m_CommandBuffer, m_Pass);
        Renderer::SubmitFullscreenQuad(m_CommandBuffer, m_Pipeline, material);
        // The two buffers are pushed one behind the other, 8 + 4 = 12 bytes, in place of the
        // material's words.
        Renderer::SubmitFullscreenQuadWithPushBuffers(m_CommandBuffer, m_Pipeline, material, Buffer(first, 8), Buffer(&second, 4));
        Renderer::SubmitFullscreenQuadWithPushBuffers(m_CommandBuffer, m_Pipeline, material, Buffer(), Buffer());
        Renderer::SubmitFullscreenQuad(m_CommandBuffer, m_Pipeline, nullptr);
        Renderer::EndRenderPass(m_CommandBuffer);
    });
    // Material words 0 and 1 are 100 and 101, hence 0x64 and 0x65. Matching two lines at once ties
    // the push to the draw right after it.
    EXPECT_TRUE(HasLine(trace, "setPushConstants 8 {0x64,0x65}\ndrawIndexed 6 1 0 0 0")) << trace;
    EXPECT_TRUE(HasLine(trace, "setPushConstants 12 {0x1,0x2,0x3}\ndrawIndexed 6 1 0 0 0")) << trace;
    size_t draws = 0;
    for (size_t at = trace.find("drawIndexed"); at != std::string::npos; at = trace.find("drawIndexed", at + 1))
        draws++;
    // Four submissions, three draws: one of the last two, with empty buffers or a null material,
    // draws nothing.
    EXPECT_EQ(draws, 3u) << trace;

    // EXPECT_EXIT runs the call in a child process, so this one goes on to the next check. The
    // null argument is in turn the command buffer, the pipeline and the render pass.
    EXPECT_EXIT(Renderer::SubmitFullscreenQuad(nullptr, m_Pipeline, material), testing::ExitedWithCode(1), "Verify Failed");
    EXPECT_EXIT(Renderer::DrawQuadWithMaterial(m_CommandBuffer, nullptr, material, glm::mat4(1.0f)), testing::ExitedWithCode(1),
                "Verify Failed");
    EXPECT_EXIT(Renderer::BeginSwapChainRenderPass(m_CommandBuffer, nullptr), testing::ExitedWithCode(1), "Verify Failed");
}

TEST_F(RenderCommandsTest, APassWithoutItsGPUFramebufferDrawsNothing)
{
    LogCapture log;
    // Without attachments there is no GPU framebuffer, which the ASSERT confirms before the rest
    // relies on it.
    Ref<Framebuffer> empty = MakeTestFramebuffer({}, 4, 4, "Empty");
    ASSERT_EQ(empty->GetHandle(), nullptr);
    Ref<RenderPass> pass = RenderPass::Create({ empty, "Empty" });
    const std::string trace = Record([&] {
        // Asks for a clear so that its absence from the trace means something. The calls after it
        // still run and must leave no draw behind.
        Renderer::BeginRenderPass(m_CommandBuffer, pass, true);
        Renderer::BindPassPipeline(m_CommandBuffer, m_Pass);
        Renderer::SubmitFullscreenQuad(m_CommandBuffer, m_Pipeline, MaterialOfSize(8));
        Renderer::EndRenderPass(m_CommandBuffer);
    });
    EXPECT_TRUE(log.Contains("error: Null framebuffer handle!\n")) << log.Text();
    EXPECT_EQ(trace.find("clear"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("drawIndexed"), std::string::npos) << trace;
}

} // namespace
} // namespace Tovin::Testing
