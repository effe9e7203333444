/*
 * Checks that debug draw requests are held in a queue until they are replayed into a Renderer2D,
 * and that a queued line width reaches the device draw. A test queues requests on the
 * DebugRenderer, opens a scene, replays, and then reads either the staged vertices or, after
 * EndScene and RunRenderCommands, the null device's trace.
 */
#include <gtest/gtest.h>

#include "Support/NullRenderer.h"
#include "Support/Renderer2DReader.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/DebugRenderer.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Renderer2D.h"

namespace Tovin::Testing {
namespace {

class DebugRendererTest : public testing::Test {
protected:
    // The replay of a rendered frame: every queued request, then the queue emptied.
    void Replay()
    {
        for (const auto& command : m_Debug->GetRenderQueue())
            command(m_Renderer);
        m_Debug->ClearRenderQueue();
    }
    // Runs the recorded render commands; what the null device executed.
    static std::string RunRenderCommands()
    {
        {
            RenderCommandScope scope;
            Renderer::GetRenderCommandQueue().Execute();
        }
        return rhi::null::ToText(static_cast<rhi::null::IDevice*>(Renderer::GetDevice())->takeTrace());
    }

    // Comes first because the two renderers below are created while the fixture is built and must
    // be destroyed before it.
    NullRendererScope m_Core;
    Ref<Renderer2D> m_Renderer = Ref<Renderer2D>::Create();
    Ref<DebugRenderer> m_Debug = Ref<DebugRenderer>::Create();
};

TEST_F(DebugRendererTest, RequestsWaitForTheReplayAndRunInOrder)
{
    m_Debug->DrawLine({ 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f }, glm::vec4(1.0f));
    m_Debug->DrawCircle(glm::vec3(0.0f), glm::vec3(0.0f), 2.0f, glm::vec4(1.0f));
    m_Debug->DrawQuadBillboard({ 1.0f, 2.0f, 3.0f }, { 2.0f, 2.0f }, glm::vec4(1.0f));
    m_Debug->DrawLine({ 5.0f, 0.0f, 0.0f }, { 6.0f, 0.0f, 0.0f }, glm::vec4(1.0f));
    EXPECT_EQ(m_Debug->GetRenderQueue().size(), 4u);

    m_Renderer->BeginScene(glm::mat4(1.0f), glm::mat4(1.0f));
    Replay();
    EXPECT_TRUE(m_Debug->GetRenderQueue().empty());
    const std::vector<LineVertex> lines = StagedLines(*m_Renderer);
    // One line, 32 circle segments and one more line make 34 lines of two vertices each, so 68.
    // Index 2 is therefore the circle's first vertex, at radius 2 on the x axis.
    ASSERT_EQ(lines.size(), 2u * (1 + 32 + 1));
    EXPECT_EQ(lines[0].Position, glm::vec3(0.0f));
    EXPECT_EQ(lines[2].Position, glm::vec3(2.0f, 0.0f, 0.0f)) << "the circle after the first line";
    EXPECT_EQ(lines.back().Position, glm::vec3(6.0f, 0.0f, 0.0f));
    // The billboard is centred on (1, 2, 3) and is 2 wide and 2 high, so its first corner lies one
    // unit down and left.
    EXPECT_EQ(StagedQuads(*m_Renderer)[0].Position, glm::vec3(0.0f, 1.0f, 3.0f));

    m_Renderer->BeginScene(glm::mat4(1.0f), glm::mat4(1.0f));
    Replay();
    // The count carries over from the first scene; a request replayed again would raise it above
    // 34.
    EXPECT_EQ(m_Renderer->GetStatistics().LineCount, 34u) << "nothing is drawn twice";
}

TEST_F(DebugRendererTest, AQueuedLineWidthHoldsForTheLinesOfItsSceneOnly)
{
    m_Debug->DrawLine({ 0.0f, 0.0f, 0.0f }, { 1.0f, 0.0f, 0.0f }, glm::vec4(1.0f));
    // Queued between the two lines, yet it holds for both, since the scene's lines go out in a
    // single draw with one width.
    m_Debug->SetLineWidth(5.0f);
    m_Debug->DrawLine({ 0.0f, 1.0f, 0.0f }, { 1.0f, 1.0f, 0.0f }, glm::vec4(1.0f));
    RunRenderCommands();

    m_Renderer->BeginScene(glm::mat4(1.0f), glm::mat4(1.0f));
    const float before = m_Renderer->GetLineWidth();
    Replay();
    m_Renderer->EndScene();
    m_Renderer->SetLineWidth(before);
    // The render thread runs the frame after the width was restored; the draw keeps the width it was recorded with.
    const std::string trace = RunRenderCommands();
    const size_t lines = trace.find("lineWidth 5\n");
    ASSERT_NE(lines, std::string::npos) << trace;
    // Two lines of two indices each give the 4. The search starts at the width's position, so the
    // draw has to come after it.
    EXPECT_NE(trace.find("drawIndexed 4 1 0 0 0", lines), std::string::npos) << "both lines in one draw: " << trace;
    EXPECT_FLOAT_EQ(m_Renderer->GetLineWidth(), 1.0f);
}

} // namespace
} // namespace Tovin::Testing
