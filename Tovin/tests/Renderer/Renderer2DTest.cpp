/*
 * Checks what Renderer2D stages and records, using a null device so that no pixels are involved.
 * The fixture opens a scene before each test; draw calls then append vertices to batches kept per
 * kind of primitive, and a new batch opens when the vertices or the texture slots of the current
 * one run out. Tests look at the staged vertices, slot tables and index counts while the scene is
 * open, and call EndScene to get the draw calls and byte statistics. Expected sizes follow from
 * the batch limits, so changing a limit or a vertex layout means recomputing them.
 */
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/Renderer2DReader.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Renderer2D.h"
#include "Tovin/Renderer/Texture2D.h"

namespace Tovin::Testing {
namespace {

// A Renderer2D with the callers' limits on the null device, one scene begun.
class Renderer2DTest : public testing::Test {
protected:
    // Tests begin inside an open scene and end it themselves when they need what EndScene
    // produces.
    void SetUp() override { m_Renderer->BeginScene(glm::mat4(1.0f), glm::mat4(1.0f)); }

    // The lowest byte is red and the highest alpha, so 0xFF00FF00 is opaque green. Each call makes
    // a separate image, even for an equal colour.
    static Ref<Texture2D> SolidTexture(uint32_t rgba)
    {
        TextureSpecification specification;
        specification.GenerateMips = false;
        return Ref<Texture2D>::Create(specification, Buffer(&rgba, 4));
    }
    const Renderer2DBatchSet& Quads() const { return m_Renderer->GetBatchSet(Renderer2DBatchKind::Quad); }

    // Declared ahead of the renderer, so the null device is up before Renderer2D is built and
    // outlives it.
    NullRendererScope m_Core;
    Ref<Renderer2D> m_Renderer = Ref<Renderer2D>::Create();
};

// The sum: 880,000 + 2 x 800,000 + 2 x 56,000 bytes is 2,592,000 per frame, three frames make
// 7,776,000, and the index buffers add 240,000 + 16,000.
TEST_F(Renderer2DTest, ConstructionMakesOneBatchPerSetAndTheLineWidths)
{
    // Per frame in flight (3): quads 20000 x 44, text and circles 20000 x 40, two line sets 2000 x 28; then the
    // quad and text index buffers (30000 x 4) and the two line index buffers (2000 x 4).
    EXPECT_EQ(m_Renderer->GpuBufferBytes(), 8'032'000u);
    for (Renderer2DBatchKind kind : { Renderer2DBatchKind::Quad, Renderer2DBatchKind::Text, Renderer2DBatchKind::Line,
                                      Renderer2DBatchKind::OnTopLine, Renderer2DBatchKind::Circle })
        EXPECT_EQ(m_Renderer->GetBatchSet(kind).GetBatches().size(), 1u);
    EXPECT_FLOAT_EQ(m_Renderer->GetLineWidth(), 1.0f);
    // Before the first SetLineWidth the pipeline's width differs from the reported one; after the
    // call below both are 3.
    EXPECT_FLOAT_EQ(m_Renderer->GetLinePipeline()->GetSpecification().LineWidth, 2.0f);
    EXPECT_EQ(m_Renderer->GetLinePipeline()->GetSpecification().Topology, PrimitiveTopology::Lines);
    EXPECT_TRUE(m_Renderer->GetLinePipeline()->GetSpecification().BackfaceCulling);
    EXPECT_FALSE(m_Renderer->GetQuadPipeline()->GetSpecification().BackfaceCulling);
    EXPECT_EQ(m_Renderer->GetTextPipeline()->GetSpecification().Layout.GetStride(), 40u);

    m_Renderer->SetLineWidth(3.0f);
    EXPECT_FLOAT_EQ(m_Renderer->GetLineWidth(), 3.0f);
    EXPECT_FLOAT_EQ(m_Renderer->GetLinePipeline()->GetSpecification().LineWidth, 3.0f);
}

TEST_F(Renderer2DTest, ASceneWithoutPrimitivesDrawsNothing)
{
    m_Renderer->EndScene();
    EXPECT_EQ(m_Renderer->GetStatistics().DrawCalls, 0u);
    EXPECT_EQ(m_Renderer->GetStatistics().VertexDataBytes, 0u);
}

TEST_F(Renderer2DTest, TheQuadAfterAFullBatchOpensTheNextAndLaterFramesDrawOnlyWhatTheyFill)
{
    // A batch holds 20000 vertices, which is 5000 quads or 30000 indices, so quad 5001 is alone in
    // the second batch with 6 indices.
    for (int i = 0; i < 5001; i++)
        m_Renderer->DrawQuad(glm::mat4(1.0f), glm::vec4(1.0f));
    ASSERT_EQ(Quads().GetBatches().size(), 2u);
    const uint32_t frame = Renderer::GetCurrentFrameIndex();
    EXPECT_EQ(Quads().IndexCountOf(0, frame), 30000u);
    EXPECT_EQ(Quads().IndexCountOf(1, frame), 6u);
    // The second batch adds 20000 x 44 bytes for each of three frames, 2,640,000 in all. The index
    // buffer is shared between batches and does not grow.
    EXPECT_EQ(m_Renderer->GpuBufferBytes(), 8'032'000u + 2'640'000u);
    m_Renderer->EndScene();
    EXPECT_EQ(m_Renderer->GetStatistics().DrawCalls, 2u);
    EXPECT_EQ(m_Renderer->GetStatistics().QuadCount, 5001u);
    EXPECT_EQ(m_Renderer->GetStatistics().VertexDataBytes, 5001u * 4 * 44);

    m_Renderer->ResetStats();
    EXPECT_EQ(m_Renderer->GpuBufferBytes(), 8'032'000u + 2'640'000u) << "kept by ResetStats";
    // The frame index has not moved, so this scene reuses the same frame's buffers and must reset
    // the count that batch 1 was left with.
    m_Renderer->BeginScene(glm::mat4(1.0f), glm::mat4(1.0f));
    m_Renderer->DrawQuad(glm::mat4(1.0f), glm::vec4(1.0f));
    m_Renderer->EndScene();
    EXPECT_EQ(m_Renderer->GetStatistics().DrawCalls, 1u) << "only batch 0";
    EXPECT_EQ(Quads().GetBatches().size(), 2u) << "batches are kept";
    EXPECT_EQ(Quads().IndexCountOf(1, frame), 0u);
}

// A scene's GPU work all comes at EndScene, from the frame it began in: an immediate scene renderer ends its
// 2D scenes after its own passes, possibly once the main thread has moved on to the next frame.
TEST_F(Renderer2DTest, EndSceneRecordsTheCameraAndDrawsOfTheFrameTheSceneBeganIn)
{
    // Executes whatever is queued, as the render thread would, and returns the null device's calls
    // since the last time as text. Taking the trace also empties it.
    const auto runQueue = [] {
        RenderCommandScope scope;
        Renderer::GetRenderCommandQueue().Execute();
        return rhi::null::ToText(static_cast<rhi::null::IDevice*>(Renderer::GetDevice())->takeTrace());
    };
    // Gets the work queued by construction out of the way, so that the command count and the trace
    // below belong to this scene alone.
    runQueue();
    m_Renderer->BeginScene(glm::mat4(2.0f), glm::mat4(1.0f));
    m_Renderer->DrawQuad(glm::mat4(1.0f), glm::vec4(1.0f));
    EXPECT_EQ(Renderer::GetRenderCommandQueue().GetCommandCount(), 0u) << "nothing for the GPU before EndScene";

    const uint32_t frames = Renderer::GetConfig().FramesInFlight;
    // Moves one frame on while the scene is still open; EndScene has to use the frame stored at
    // BeginScene and not the current one.
    Renderer::AdvanceCurrentFrameIndex();
    m_Renderer->EndScene();
    const std::string trace = runQueue();
    // Completes the lap: with 3 frames in flight, the one step above and these two return the
    // index to the scene's frame before its statistics are read.
    for (uint32_t i = 1; i < frames; i++)
        Renderer::AdvanceCurrentFrameIndex();
    EXPECT_EQ(m_Renderer->GetStatistics().DrawCalls, 1u);
    EXPECT_EQ(m_Renderer->GetStatistics().VertexDataBytes, 4u * 44u);
    // One 4 x 4 float matrix is 64 bytes. The search for the draw starts from this position, so a
    // draw recorded before the camera would not be found.
    const size_t camera = trace.find("writeBuffer 'UniformBuffer' 64 bytes at 0");
    ASSERT_NE(camera, std::string::npos) << trace;
    EXPECT_NE(trace.find("drawIndexed 6 1 0 0 0", camera), std::string::npos) << "the camera ahead of the draw:\n" << trace;
}

TEST_F(Renderer2DTest, QuadCornersAndTextureCoordinates)
{
    m_Renderer->DrawQuad(glm::mat4(1.0f), { 1.0f, 0.0f, 0.0f, 1.0f });
    m_Renderer->DrawTexturedQuad(glm::mat4(1.0f), SolidTexture(0xFF00FF00u), 2.0f, glm::vec4(0.5f), { 0.0f, 0.0f }, { 1.0f, 1.0f });
    // Identity view and size 2, so the billboard is the unit quad scaled by two without any
    // rotation.
    m_Renderer->DrawQuadBillboard(glm::vec3(0.0f), { 2.0f, 2.0f }, glm::vec4(1.0f));
    const std::vector<QuadVertex> vertices = StagedQuads(*m_Renderer);
    ASSERT_EQ(vertices.size(), 12u);
    // Corners go from left-bottom up, then right, then down. Both tables are in this order: from
    // corner 0 to corner 1 the position moves in y while the texture coordinate moves in u.
    const glm::vec3 corners[4] = { { -0.5f, -0.5f, 0.0f }, { -0.5f, 0.5f, 0.0f }, { 0.5f, 0.5f, 0.0f }, { 0.5f, -0.5f, 0.0f } };
    const glm::vec2 uvs[4] = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 1.0f, 1.0f }, { 0.0f, 1.0f } };
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(vertices[i].Position, corners[i]) << i;
        EXPECT_EQ(vertices[i].TexCoord, uvs[i]) << i;
        EXPECT_EQ(vertices[4 + i].TexCoord, uvs[i]) << "uv (0, 0) to (1, 1) as a solid quad's, corner " << i;
        EXPECT_EQ(vertices[8 + i].Position, corners[i] * 2.0f) << "billboard corner " << i;
    }
    EXPECT_EQ(vertices[0].TexIndex, 0.0f);
    EXPECT_EQ(vertices[4].TexIndex, 1.0f) << "the first texture takes slot 1; slot 0 is white";
    EXPECT_EQ(vertices[4].TilingFactor, 2.0f);
    EXPECT_EQ(Quads().GetBatches()[0].Slots[0], Renderer::GetWhiteTexture());
}

TEST_F(Renderer2DTest, TexturesShareSlotsByImageAndAFullTableOpensABatch)
{
    Ref<Texture2D> first = SolidTexture(0xFF0000FFu);
    m_Renderer->DrawTexturedQuad(glm::mat4(1.0f), first, 1.0f, glm::vec4(1.0f));
    m_Renderer->DrawTexturedQuad(glm::mat4(1.0f), first, 1.0f, glm::vec4(1.0f));
    EXPECT_EQ(Quads().GetBatches()[0].NextSlot, 2u) << "one slot for one texture";

    // These 39 textures and the first one make 40. The first batch takes 31 of them, up to i = 30,
    // and i = 31 to 39 fill slots 1 to 9 of the second.
    for (uint32_t i = 1; i < 40; i++)
        m_Renderer->DrawTexturedQuad(glm::mat4(1.0f), SolidTexture(0xFF000000u | i), 1.0f, glm::vec4(1.0f));
    ASSERT_EQ(Quads().GetBatches().size(), 2u);
    EXPECT_EQ(Quads().GetBatches()[0].NextSlot, 32u) << "31 textures and the white slot";
    EXPECT_EQ(Quads().GetBatches()[1].NextSlot, 1u + 9u);
    EXPECT_EQ(Quads().GetBatches()[1].Slots[0], Renderer::GetWhiteTexture());
    const std::vector<QuadVertex> vertices = StagedQuads(*m_Renderer);
    // 41 quads, as the first texture was drawn twice. Quad number i + 1 carries texture i, so quad
    // 32 is the first in the second batch.
    ASSERT_EQ(vertices.size(), 41u * 4);
    EXPECT_EQ(vertices[32 * 4].TexIndex, 1.0f) << "the 32nd texture is slot 1 of the next batch";
    EXPECT_EQ(vertices[40 * 4].TexIndex, 9.0f);
    m_Renderer->EndScene();
    EXPECT_EQ(m_Renderer->GetStatistics().DrawCalls, 2u);
}

TEST_F(Renderer2DTest, CirclesAndRectanglesAreLineOutlines)
{
    m_Renderer->DrawCircle(glm::vec3(0.0f), glm::vec3(0.0f), 1.0f, glm::vec4(1.0f));
    // A circle is 32 segments. Segments do not share vertices, which gives 64, and the last one
    // has to end where the first began.
    EXPECT_EQ(m_Renderer->GetStatistics().LineCount, 32u);
    const std::vector<LineVertex> lines = StagedLines(*m_Renderer);
    ASSERT_EQ(lines.size(), 64u);
    EXPECT_EQ(lines[0].Position, glm::vec3(1.0f, 0.0f, 0.0f));
    // A tolerance is used because the closing point comes from a full turn computed in floats.
    EXPECT_NEAR(lines[63].Position.x, 1.0f, 1e-6f) << "closed";

    // Remembered so that the rectangle, whose last argument selects the on-top set, can be shown
    // to leave the depth-tested set alone.
    const uint32_t depthTested = m_Renderer->GetBatchSet(Renderer2DBatchKind::Line).GetIndexCount();
    m_Renderer->DrawRect(glm::vec3(0.0f), { 2.0f, 4.0f }, 0.0f, glm::vec4(1.0f), true);
    // Four edges of two vertices each. The first edge runs up the left side, from (-1, -2) to (-1,
    // 2) for a size of 2 x 4.
    EXPECT_EQ(m_Renderer->GetBatchSet(Renderer2DBatchKind::OnTopLine).GetIndexCount(), 8u);
    EXPECT_EQ(m_Renderer->GetBatchSet(Renderer2DBatchKind::Line).GetIndexCount(), depthTested);
    const std::vector<LineVertex> onTop = StagedLines(*m_Renderer, true);
    ASSERT_EQ(onTop.size(), 8u);
    EXPECT_EQ(onTop[0].Position, glm::vec3(-1.0f, -2.0f, 0.0f));
    EXPECT_EQ(onTop[1].Position, glm::vec3(-1.0f, 2.0f, 0.0f));
    m_Renderer->EndScene();
    EXPECT_EQ(m_Renderer->GetStatistics().DrawCalls, 2u) << "one batch per line set";
}

TEST_F(Renderer2DTest, RetargetingRebuildsThePipelinesOnlyForAnotherFramebuffer)
{
    // Set to something other than the default, so that the last check can tell a width carried
    // over to the new pipeline from a reset one.
    m_Renderer->SetLineWidth(3.0f);
    // Holding this reference keeps the old pipeline alive, so a rebuilt one cannot turn up at the
    // same address and pass for it.
    const Ref<Pipeline> quad = m_Renderer->GetQuadPipeline();
    m_Renderer->SetTargetFramebuffer(m_Renderer->GetTargetFramebuffer());
    EXPECT_EQ(m_Renderer->GetQuadPipeline(), quad) << "same framebuffer";

    FramebufferSpecification specification;
    specification.Width = 64;
    specification.Height = 32;
    specification.Attachments = { ImageFormat::RGBA16F, ImageFormat::DEPTH32FSTENCIL8UINT };
    Ref<Framebuffer> other = Framebuffer::Create(specification);
    m_Renderer->SetTargetFramebuffer(other);
    EXPECT_NE(m_Renderer->GetQuadPipeline(), quad);
    EXPECT_EQ(m_Renderer->GetTargetFramebuffer(), other);
    for (const Ref<Pipeline>& pipeline : { m_Renderer->GetQuadPipeline(), m_Renderer->GetLinePipeline(), m_Renderer->GetTextPipeline() })
        EXPECT_EQ(pipeline->GetSpecification().TargetFramebuffer, other);
    EXPECT_FLOAT_EQ(m_Renderer->GetLinePipeline()->GetSpecification().LineWidth, 3.0f);
}

TEST_F(Renderer2DTest, LineWidthsOutsideTheDeviceRangeAreClampedAndReportedOnce)
{
    // Widths below the range and NaN go to 1, widths above it to 255, and 7.5 passes unchanged.
    // NaN fails every ordered comparison, so a clamp written with plain comparisons can let it
    // through.
    const struct {
        float Width;
        float Clamped;
    } cases[] = { { 0.0f, 1.0f }, { -1.0f, 1.0f }, { std::numeric_limits<float>::quiet_NaN(), 1.0f }, { 1000.0f, 255.0f },
                  { 7.5f, 7.5f } };
    // Each width is set twice and may warn once. NaN is unequal to itself, so a repeat cannot be
    // recognised by a plain ==. The widths 0 and -1 both clamp to 1, yet each must warn: what
    // counts is the requested width.
    for (const auto& test : cases) {
        // A capture per case, so that warnings from the case before are not counted again.
        LogCapture log;
        m_Renderer->SetLineWidth(test.Width);
        m_Renderer->SetLineWidth(test.Width);
        EXPECT_FLOAT_EQ(m_Renderer->GetLineWidth(), test.Clamped) << test.Width;
        EXPECT_FLOAT_EQ(m_Renderer->GetLinePipeline()->GetSpecification().LineWidth, test.Clamped) << test.Width;
        const size_t expected = test.Width == test.Clamped ? 0 : 1;
        EXPECT_EQ(log.Count("warning: [Renderer] Renderer2D: line width "), expected) << log.Text();
        if (expected)
            EXPECT_TRUE(log.Contains(fmt::format("line width {0} clamped to {1}", test.Width, test.Clamped))) << log.Text();
    }
}

} // namespace
} // namespace Tovin::Testing
