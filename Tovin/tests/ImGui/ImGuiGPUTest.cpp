/*
 * Draws one overlay window with a real Vulkan renderer and checks the pixels that come back. The
 * fixture attaches the layer on top of the base renderer and owns the target. The test records a
 * frame, renders its draw data into that target, waits for the device, and then samples places
 * whose colour is known.
 */
#include <cstdlib>
#include <filesystem>

#include <glm/glm.hpp>
#include <gtest/gtest.h>
#include <imgui.h>

#include "Renderer/LavapipeRenderer.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/ImGui/ImGuiLayer.h"
#include "Tovin/ImGui/ImGuiRenderer.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/ImageFiles.h"

namespace Tovin::Testing {
namespace {

// The overlay layer attached over the validated lavapipe renderer, drawing into a 256x128 RGBA8 target.
class ImGuiOnLavapipe : public RendererOnLavapipe {
protected:
    static constexpr uint32_t kWidth = 256, kHeight = 128;

    void SetUp() override
    {
        // The base comes first because the layer and the framebuffer need a running renderer. The
        // ImGui settings can be reached only after OnAttach, and a null file name keeps a layout
        // on disk from being read or written.
        RendererOnLavapipe::SetUp();
        m_Layer.OnAttach();
        ImGui::GetIO().IniFilename = nullptr;
        FramebufferSpecification specification;
        specification.Width = kWidth;
        specification.Height = kHeight;
        specification.Attachments = { ImageFormat::RGBA };
        specification.DebugName = "ImGuiTarget";
        m_Target = Framebuffer::Create(specification);
    }
    void TearDown() override
    {
        // The device may still be using the layer's and the target's resources, so it must be idle
        // before they are released. The base renderer goes last.
        Renderer::GetDevice()->waitForIdle();
        m_Layer.OnDetach();
        m_Target = nullptr;
        RendererOnLavapipe::TearDown();
    }

    ImGuiLayer m_Layer { ImGuiLayerWindow { nullptr, 1.0f, kWidth, kHeight, kWidth } };
    Ref<Framebuffer> m_Target;
};

TEST_F(ImGuiOnLavapipe, AWindowWithARectangleAndText)
{
    m_Layer.Begin();
    ImGui::SetNextWindowPos(ImVec2(4.0f, 4.0f));
    ImGui::SetNextWindowSize(ImVec2(120.0f, 60.0f));
    // Without a title bar or border controls, nothing but the rectangle and the text covers the
    // window's background.
    ImGui::Begin("Test", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(8.0f, 8.0f), ImVec2(20.0f, 20.0f), IM_COL32(255, 0, 0, 255));
    // Starts to the right of the rectangle, which ends at x = 20, so the two checked areas do not
    // overlap.
    ImGui::SetCursorScreenPos(ImVec2(24.0f, 8.0f));
    ImGui::TextUnformatted("Hi");
    ImGui::End();
    m_Layer.End(true);
    {
        RenderCommandScope scope;
        ASSERT_TRUE(m_Layer.GetRenderer()->RenderToFramebuffer(ImGui::GetDrawData(), m_Target->GetHandle()));
    }
    // The drawing must have finished before the texture is read back.
    Renderer::GetDevice()->waitForIdle();
    const std::vector<uint8_t> bytes = ReadTightLevel(Renderer::GetDevice(), m_Target->GetImage(0)->GetTexture(), 0, 0, 4);
    const auto at = [&](uint32_t x, uint32_t y) {
        // Rows are tightly packed with 4 bytes per pixel, so (1, 1) starts at byte (256 + 1) * 4 =
        // 1028.
        const uint8_t* texel = &bytes[(y * kWidth + x) * 4];
        return glm::ivec4(texel[0], texel[1], texel[2], texel[3]);
    };
    const std::filesystem::path output = std::getenv("TV_TEST_OUTPUT_DIR") ? std::getenv("TV_TEST_OUTPUT_DIR") : ".";
    EXPECT_TRUE(ImageFiles::WritePng(output / "imgui.png", kWidth, kHeight, bytes.data(), kWidth * 4));

    EXPECT_EQ(at(1, 1), glm::ivec4(0, 0, 0, 255)) << "cleared to opaque black outside the window";
    EXPECT_EQ(at(200, 100), glm::ivec4(0, 0, 0, 255));
    // The rectangle covers pixels 8 to 19. The outermost ones are left out because ImGui may
    // soften the edges of filled shapes.
    for (uint32_t y = 9; y < 19; y++)
        for (uint32_t x = 9; x < 19; x++)
            EXPECT_EQ(at(x, y), glm::ivec4(255, 0, 0, 255)) << x << ", " << y;
    // Inside the window, which spans x 4 to 124 and y 4 to 64, and away from the rectangle and the
    // text. 0.15 * 255 is 38.25, stored as 38.
    const glm::ivec4 background = at(100, 50);
    EXPECT_EQ(background, glm::ivec4(38, 38, 38, 255)) << "the window's background, 0.15 grey";
    // Glyph edges are blended, so pixels are counted instead of compared exactly. With a
    // background of 38, a pixel counts when its red is above 102.
    uint32_t brighter = 0;
    for (uint32_t y = 8; y < 24; y++)
        for (uint32_t x = 24; x < 40; x++)
            brighter += at(x, y).r > background.r + 64;
    EXPECT_GT(brighter, 10u) << "the text's glyphs";
}

} // namespace
} // namespace Tovin::Testing
