/*
 * Checks the text the player draws over the scene: the version line that fades out, the statistics
 * and network blocks behind Control+F2, and the projection that places them. The fixture starts a
 * one-scene project, and its tests set the layer's clock, timers and Control key before an update,
 * since the layer reads them while it runs. OverlayFrame() clears the draw statistics and updates
 * once; OverlayGlyphs() then returns the staged vertices, in which FindText() looks up a line by
 * the position of its first glyph.
 */
#include <gtest/gtest.h>

#include "RuntimeTestSupport.h"
#include "Tovin/Core/Events/KeyEvent.h"
#include "Tovin/Core/KeyCodes.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Scene/Scene.h"

#include <glm/gtc/matrix_transform.hpp>

namespace Tovin::Testing {
namespace {

// The overlay's text transform: size `size` at (x, y) and depth z.
glm::mat4 TextTransform(float x, float y, float z, float size)
{
    // The scale applies first, then the translation: with size 30 at x 20, a glyph corner at 0.5
    // lands at 20 + 15 = 35.
    return glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)), glm::vec3(size));
}

// The index of the glyph quad that a text starting with `c` would begin with under the transform, or -1.
int FindText(const std::vector<TextVertex>& glyphs, uint32_t c, const glm::mat4& transform)
{
    const FontGlyphSet& set = Font::GetDefaultMonospaceFont()->GetGlyphSet();
    // Scales the font so that the span from descender to ascender is one unit: an ascender of 0.9
    // and a descender of -0.3 would give 1 / 1.2, about 0.83.
    const double fsScale = 1.0 / (set.Metrics.AscenderY - set.Metrics.DescenderY);
    const FontGlyph* glyph = set.Find(c);
    if (!glyph)
        return -1;
    // The lower left corner of the glyph's quad, with the pen at the text's origin.
    const glm::vec3 corner(transform * glm::vec4(float(fsScale * glyph->PlaneLeft), float(fsScale * glyph->PlaneBottom), 0.0f, 1.0f));
    // Compares the first of each quad's four vertices, in all three axes. The tolerance of 0.001
    // still tells a text at depth -0.21 from its shadow at -0.2. Only the position is compared, so
    // another glyph with the same corner would match too.
    for (size_t quad = 0; quad * 4 < glyphs.size(); quad++)
        if (glm::all(glm::lessThan(glm::abs(glyphs[quad * 4].Position - corner), glm::vec3(1e-3f))))
            return int(quad);
    return -1;
}

class RuntimeOverlayTest : public RuntimeTest {
protected:
    void SetUp() override
    {
        // Goes first, because the base sets m_ProjectDirectory, which the next line uses.
        RuntimeTest::SetUp();
        // The build version 7 is what the version line shows as "AP 7".
        WriteTestProject(m_ProjectDirectory, 5, {{5, SceneText("Start")}}, 7);
        Start();
    }
    // A repeat of 0 is a fresh press, above 0 a held key. Control is not part of the event: the
    // layer asks for it through IsKeyDown(). The event must stay unhandled, so others can still
    // receive it.
    void PressF2(int32_t repeat, bool control)
    {
        m_Layer->ControlDown = control;
        KeyPressedEvent event(Key::F2, repeat);
        m_Layer->OnEvent(event);
        EXPECT_FALSE(event.Handled);
    }

    // One update with the overlay's statistics cleared first.
    void OverlayFrame(float time)
    {
        m_Layer->Time = time;
        // Without this the draw calls of earlier frames would add up and the exact counts in the
        // tests would fail.
        m_Layer->GetRenderer2D()->ResetStats();
        Frame();
    }
};

TEST_F(RuntimeOverlayTest, VersionLineFadesOutAfterEightSeconds)
{
    // Half opaque at 6 s, half of that at 7.5 s and gone at 8 s; the cases do not pin down where
    // the fade begins.
    const struct {
        float Time;
        float Alpha;
    } cases[] = {{0.0f, 0.5f}, {6.0f, 0.5f}, {7.5f, 0.25f}};
    for (const auto& test : cases) {
        OverlayFrame(test.Time);
        const std::vector<TextVertex> glyphs = OverlayGlyphs();
        // 14 characters, spaces included, make 56 vertices. The exact count also shows that no
        // shadow or other text is drawn, and it guards the access to glyphs[0].
        ASSERT_EQ(glyphs.size(), std::string("1.0.0.0 (AP 7)").size() * 4) << test.Time;
        EXPECT_EQ(FindText(glyphs, '1', TextTransform(20.0f, 20.0f, -0.21f, 30.0f)), 0) << test.Time;
        EXPECT_FLOAT_EQ(glyphs[0].Color.a, test.Alpha) << test.Time;
        EXPECT_EQ(m_Layer->GetRenderer2D()->GetStatistics().DrawCalls, 1u);
    }
    OverlayFrame(8.0f);
    EXPECT_EQ(m_Layer->GetRenderer2D()->GetStatistics().DrawCalls, 0u) << "nothing drawn after 8 s";
}

// With one tick per frame the line follows the scene's time, not the wall clock: a run that took long still
// shows it, as every other run of the same frames does.
TEST_F(RuntimeOverlayTest, UnderAFixedStepPerFrameTheVersionLineFollowsTheScenesTime)
{
    m_Layer->GetScene()->GetTimeManager().SetSimulationMode(SceneTimeMode::FixedStepPerFrame);
    // The application's clock says 100 s, far past the 8 s limit, while the scene has only just
    // begun.
    OverlayFrame(100.0f);
    const std::vector<TextVertex> glyphs = OverlayGlyphs();
    ASSERT_EQ(glyphs.size(), std::string("1.0.0.0 (AP 7)").size() * 4);
    EXPECT_FLOAT_EQ(glyphs[0].Color.a, 0.5f);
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
    // At 9 s the version line is gone, so what is drawn comes from the statistics.
    OverlayFrame(9.0f);
    ASSERT_GT(m_Layer->GetRenderer2D()->GetStatistics().DrawCalls, 0u) << "shown again after 8 s";

    const std::vector<TextVertex> glyphs = OverlayGlyphs();
    // "GPU wait 0.00 ms" at (20, 80), size 25, its shadow drawn first, 0.8 right and down.
    const int gpuWait = FindText(glyphs, 'G', TextTransform(20.0f, 80.0f, -0.21f, 25.0f));
    const int shadow = FindText(glyphs, 'G', TextTransform(20.8f, 79.2f, -0.2f, 25.0f));
    ASSERT_GE(gpuWait, 0);
    ASSERT_GE(shadow, 0);
    // The text has 16 characters, so its quads start 16 after those of the shadow.
    EXPECT_EQ(gpuWait, shadow + int(std::string("GPU wait 0.00 ms").size())) << "the shadow is drawn first";
    EXPECT_EQ(glyphs[shadow * 4].Color, glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(glyphs[gpuWait * 4].Color, glm::vec4(1.0f));
    // The fixed frame time of 0.016 s gives 1 / 0.016 = 62.5 frames per second; only the leading 6
    // is looked up.
    EXPECT_GE(FindText(glyphs, '6', TextTransform(20.0f, 290.0f, -0.21f, 30.0f)), 0) << "62 fps";
    EXPECT_LT(FindText(glyphs, '1', TextTransform(20.0f, 20.0f, -0.21f, 30.0f)), 0) << "no version line";

    const int networkFps = FindText(glyphs, '6', TextTransform(1670.0f, 1040.0f, -0.21f, 20.0f));
    ASSERT_GE(networkFps, 0);
    EXPECT_EQ(glyphs[networkFps * 4].Color, glm::vec4(0.0f, 1.0f, 0.0f, 1.0f));
    const int status = FindText(glyphs, 'C', TextTransform(1550.0f, 842.0f, -0.21f, 20.0f));
    ASSERT_GE(status, 0);
    // The line's 23 quads must reach exactly to the end of the staged glyphs.
    EXPECT_EQ(size_t(status) + std::string("Connection Status: Null").size(), glyphs.size() / 4) << "the last line";
}

TEST_F(RuntimeOverlayTest, ScreenProjectionCoversTheWindowInPixels)
{
    Frame();
    // Indexed by column, then row, so expected[3] is the translation. Pixel x 0 maps to -1 and
    // 1920 to 1920 * 2 / 1920 - 1 = 1; y does the same over 1080, counting from the bottom.
    glm::mat4 expected(0.0f);
    expected[0][0] = 2.0f / 1920.0f;
    expected[1][1] = 2.0f / 1080.0f;
    expected[2][2] = -1.0f;
    expected[3][0] = -1.0f;
    expected[3][1] = -1.0f;
    expected[3][3] = 1.0f;
    EXPECT_EQ(m_Layer->GetScreenProjection(), expected);
    EXPECT_EQ(m_Layer->GetRenderer2D()->GetTargetFramebuffer(), m_Layer->GetSceneRenderer()->GetExternalCompositeFramebuffer());
}

} // namespace
} // namespace Tovin::Testing
