#include <gtest/gtest.h>

#include "RuntimeTestSupport.h"
#include "Tovin/Core/Events/KeyEvent.h"
#include "Tovin/Core/KeyCodes.h"
#include "Tovin/Core/StringUtils.h"
#include "Tovin/Renderer/Renderer.h"

namespace Tovin::Testing {
namespace {

using Kind = Renderer2D::RecordedCall::Kind;

glm::vec3 Position(const Renderer2D::RecordedCall& call) { return glm::vec3(call.Transform[3]); }

const Renderer2D::RecordedCall* FindText(const std::vector<Renderer2D::RecordedCall>& texts, const std::string& text,
                                         float z = -0.21f)
{
    for (const Renderer2D::RecordedCall& call : texts)
        if (call.Text == text && call.Transform[3].z == z)
            return &call;
    return nullptr;
}

class RuntimeOverlayTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        RuntimeTest::SetUp();
        WriteTestProject(m_ProjectDirectory, 5, {{5, SceneText("Start")}}, 7);
        Start();
    }
    void PressF2(int32_t repeat, bool control)
    {
        m_Layer->ControlDown = control;
        KeyPressedEvent event(Key::F2, repeat);
        m_Layer->OnEvent(event);
        EXPECT_FALSE(event.Handled);
    }

    // One update with the overlay's recorded calls cleared first.
    void OverlayFrame(float time)
    {
        m_Layer->Time = time;
        m_Layer->GetRenderer2D()->ClearRecordedCalls();
        Frame();
    }
};

TEST_F(RuntimeOverlayTest, VersionLineFadesOutAfterEightSeconds)
{
    const struct {
        float Time;
        float Alpha;
    } cases[] = {{0.0f, 0.5f}, {6.0f, 0.5f}, {7.5f, 0.25f}};
    for (const auto& test : cases) {
        OverlayFrame(test.Time);
        const std::vector<Renderer2D::RecordedCall> texts = OverlayTexts();
        ASSERT_EQ(texts.size(), 1u) << test.Time;
        EXPECT_EQ(texts[0].Text, "1.0.0.0 (AP 7)");
        EXPECT_EQ(Position(texts[0]), glm::vec3(20.0f, 20.0f, -0.21f));
        EXPECT_FLOAT_EQ(texts[0].Transform[0][0], 30.0f);
        EXPECT_FLOAT_EQ(texts[0].Transform[2][2], 30.0f);
        EXPECT_EQ(texts[0].TextFont, Font::GetDefaultMonospacedFont());
        EXPECT_FLOAT_EQ(texts[0].Value, 1000.0f);
        EXPECT_FLOAT_EQ(texts[0].Color.a, test.Alpha) << test.Time;
    }
    OverlayFrame(8.0f);
    EXPECT_TRUE(m_Layer->GetRenderer2D()->GetRecordedCalls(Kind::BeginScene).empty());
}

TEST_F(RuntimeOverlayTest, ControlF2FlipsTheStatisticsOncePerPress)
{
    PressF2(0, true);
    EXPECT_TRUE(m_Layer->IsShowingStatistics());
    PressF2(1, true);
    EXPECT_TRUE(m_Layer->IsShowingStatistics()) << "a repeat flips nothing";
    PressF2(0, false);
    EXPECT_TRUE(m_Layer->IsShowingStatistics()) << "F2 alone flips nothing";
    PressF2(0, true);
    EXPECT_FALSE(m_Layer->IsShowingStatistics());
}

TEST_F(RuntimeOverlayTest, StatisticsAndNetworkBlocks)
{
    m_Layer->Timers.RenderThreadWorkTime = 4.0f;
    m_Layer->Timers.RenderThreadGPUWaitTime = 0.0f;
    PressF2(0, true);
    OverlayFrame(9.0f);
    ASSERT_EQ(m_Layer->GetRenderer2D()->GetRecordedCalls(Kind::BeginScene).size(), 1u) << "shown again after 8 s";

    const std::vector<Renderer2D::RecordedCall> texts = OverlayTexts();
    const Renderer2D::RecordedCall* gpuWait = FindText(texts, "GPU wait 0.00 ms");
    const Renderer2D::RecordedCall* shadow = FindText(texts, "GPU wait 0.00 ms", -0.2f);
    ASSERT_TRUE(gpuWait && shadow);
    EXPECT_LT(shadow, gpuWait) << "the shadow is drawn first";
    EXPECT_EQ(Position(*gpuWait), glm::vec3(20.0f, 80.0f, -0.21f));
    EXPECT_NEAR(Position(*shadow).x, 20.8f, 1e-5f);
    EXPECT_NEAR(Position(*shadow).y, 79.2f, 1e-5f);
    EXPECT_EQ(shadow->Color, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(gpuWait->Transform[0][0], 25.0f);
    EXPECT_TRUE(FindText(texts, "CPU-Only 4.00 ms"));
    EXPECT_TRUE(FindText(texts, "Render Thread 4.00 ms"));
    EXPECT_TRUE(FindText(texts, "1 entities"));
    EXPECT_TRUE(FindText(texts, "AssetPack 7"));
    EXPECT_TRUE(FindText(texts, "Mirel Engine 2026.1 (Windows Dist)"));
    EXPECT_FALSE(FindText(texts, "1.0.0.0 (AP 7)"));

    const Renderer2D::RecordedCall* fps = FindText(texts, "62 fps");
    ASSERT_TRUE(fps);
    EXPECT_EQ(Position(*fps).x, 20.0f);
    const Renderer2D::RecordedCall* networkFps = nullptr;
    for (const Renderer2D::RecordedCall& call : texts)
        if (call.Text == "62 fps" && call.Transform[3].z == -0.21f && Position(call).x != 20.0f)
            networkFps = &call;
    ASSERT_TRUE(networkFps);
    EXPECT_EQ(Position(*networkFps), glm::vec3(1670.0f, 1040.0f, -0.21f));
    EXPECT_EQ(networkFps->Color, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    const GPUMemoryStats memory = Renderer::GetGPUMemoryStats();
    EXPECT_EQ(memory.Reserved, 0u);
    EXPECT_TRUE(FindText(texts, Utils::BytesToString(memory.TotalBytes) + "/0.00 bytes GPU"));
    EXPECT_EQ(texts.back().Text, "Connection Status: Null");
    EXPECT_EQ(Position(texts.back()), glm::vec3(1550.0f, 842.0f, -0.21f));
}

TEST_F(RuntimeOverlayTest, ScreenProjectionCoversTheWindowInPixels)
{
    Frame();
    glm::mat4 expected(0.0f);
    expected[0][0] = 2.0f / 1920.0f;
    expected[1][1] = 2.0f / 1080.0f;
    expected[2][2] = -1.0f;
    expected[3][0] = -1.0f;
    expected[3][1] = -1.0f;
    expected[3][3] = 1.0f;
    EXPECT_EQ(m_Layer->GetScreenProjection(), expected);
    const std::vector<Renderer2D::RecordedCall> begun = m_Layer->GetRenderer2D()->GetRecordedCalls(Kind::BeginScene);
    ASSERT_FALSE(begun.empty());
    EXPECT_EQ(begun.back().Transform, expected);
    EXPECT_EQ(begun.back().View, glm::mat4(1.0f));
    EXPECT_TRUE(begun.back().Flag);
}

} // namespace
} // namespace Tovin::Testing
