/*
 * Draws quads, text, textures and lines with Renderer2D on a software Vulkan device and checks the
 * resulting pixels. A test makes a target, which is cleared once by a render pass of its own, then
 * records between Begin and EndScene in pixel units, and finally reads the target back as floats.
 * Texels are flipped on the way in so that row 0 is the bottom, matching the projection; the
 * picture file flips them again. Nothing clears the target between scenes, so what several scenes
 * draw adds up in one picture.
 */
#include <cstdlib>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/packing.hpp>
#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/ImageFiles.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Renderer2D.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Renderer/LavapipeRenderer.h"

namespace Tovin::Testing {
namespace {

// Renderer2D on a validated lavapipe device, every submission run at once, drawing into an RGBA16F target
// with y up (row 0 of the picture is the bottom).
class Renderer2DOnLavapipe : public RendererOnLavapipe {
protected:
    // The references to the renderer and its target are dropped and the fonts shut down first,
    // because the base class takes down the device they were made on.
    void TearDown() override
    {
        m_Renderer = nullptr;
        m_Target = nullptr;
        Font::Shutdown();
        RendererOnLavapipe::TearDown();
    }

    // A black target of the size and a Renderer2D drawing into it in pixels.
    void MakeTarget(uint32_t width, uint32_t height)
    {
        m_Width = width;
        m_Height = height;
        FramebufferSpecification specification;
        specification.Width = width;
        specification.Height = height;
        specification.Attachments = { ImageFormat::RGBA16F, ImageFormat::DEPTH32FSTENCIL8UINT };
        specification.ClearColor = { 0.0f, 0.0f, 0.0f, 1.0f };
        // Loading must keep the contents, or a second scene would wipe what the first one drew.
        // The clear is therefore asked for explicitly in the pass below.
        specification.ClearColorOnLoad = false;
        specification.ClearDepthOnLoad = false;
        specification.DebugName = "Renderer2DTarget";
        m_Target = Framebuffer::Create(specification);
        Ref<RenderCommandBuffer> commands = RenderCommandBuffer::Create(1, "Clear");
        commands->Begin();
        Renderer::BeginRenderPass(commands, RenderPass::Create({ m_Target, "Clear" }), true);
        Renderer::EndRenderPass(commands);
        commands->End();
        commands->Submit();
        m_Renderer = Ref<Renderer2D>::Create();
        m_Renderer->SetTargetFramebuffer(m_Target);
    }
    // One unit is one pixel, with the origin at the left-bottom corner, so a point at y = 8.5 lies
    // in the middle of row 8.
    void Begin() { m_Renderer->BeginScene(glm::ortho(0.0f, float(m_Width), 0.0f, float(m_Height), -1.0f, 1.0f), glm::mat4(1.0f)); }

    // The target's colour texels, row 0 at the bottom.
    std::vector<glm::vec4> ReadTarget() const
    {
        // The copy must not start while draws into the target are still running.
        Renderer::GetDevice()->waitForIdle();
        // A texel is four 16-bit halves, hence 8 bytes; the rows are read as tightly packed, which
        // the offset arithmetic below depends on.
        const std::vector<uint8_t> rows = ReadTightLevel(Renderer::GetDevice(), m_Target->GetImage(0)->GetTexture(), 0, 0, 8);
        std::vector<glm::vec4> texels(m_Width * m_Height);
        // Row 0 in memory is the top of the picture, so it goes to the last row of the result: in
        // a target 32 high, row 0 lands in row 31.
        for (uint32_t y = 0; y < m_Height; y++)
            for (uint32_t x = 0; x < m_Width; x++) {
                const auto* halves = reinterpret_cast<const uint16_t*>(rows.data() + (y * m_Width + x) * 8);
                for (int c = 0; c < 4; c++)
                    texels[(m_Height - 1 - y) * m_Width + x][c] = glm::unpackHalf1x16(halves[c]);
            }
        return texels;
    }
    // No bounds check: an x at or past the width would read from the next row.
    glm::vec4 At(const std::vector<glm::vec4>& texels, uint32_t x, uint32_t y) const { return texels[y * m_Width + x]; }

    void WritePng(const std::vector<glm::vec4>& texels, const char* name) const
    {
        std::vector<glm::u8vec4> picture(texels.size());
        // An image file starts at the top, so row 0 of the picture is taken from the highest y.
        // Adding 0.5 before the cast rounds to nearest: 0.5 becomes 128.
        for (uint32_t y = 0; y < m_Height; y++)
            for (uint32_t x = 0; x < m_Width; x++)
                picture[y * m_Width + x] = glm::u8vec4(glm::clamp(At(texels, x, m_Height - 1 - y), 0.0f, 1.0f) * 255.0f + 0.5f);
        // Falls back to the working directory when the variable is not set.
        const std::filesystem::path output = std::getenv("TV_TEST_OUTPUT_DIR") ? std::getenv("TV_TEST_OUTPUT_DIR") : ".";
        EXPECT_TRUE(ImageFiles::WritePng(output / name, m_Width, m_Height, picture.data(), m_Width * 4));
    }

    Ref<Framebuffer> m_Target;
    Ref<Renderer2D> m_Renderer;
    uint32_t m_Width = 0, m_Height = 0;
};

TEST_F(Renderer2DOnLavapipe, ARedQuadAndTextInTheDefaultFont)
{
    MakeTarget(64, 32);
    Begin();
    // Centre (10, 16) and size 12 cover x 4 to 16 and y 10 to 22. The loop below checks x 6 to 13
    // and y 12 to 19, which keeps clear of the edges.
    const glm::mat4 quad = glm::scale(glm::translate(glm::mat4(1.0f), { 10.0f, 16.0f, 0.0f }), { 12.0f, 12.0f, 1.0f });
    m_Renderer->DrawQuad(quad, { 1.0f, 0.0f, 0.0f, 1.0f });
    // The baseline starts at (24, 8) and one unit of text space is 24 pixels, which is where the
    // 24s in the lit helper come from.
    const glm::mat4 text = glm::scale(glm::translate(glm::mat4(1.0f), { 24.0f, 8.0f, 0.0f }), glm::vec3(24.0f));
    const Ref<Font> font = Font::GetDefaultFont();
    ASSERT_TRUE(font->GetAtlasTexture());
    m_Renderer->DrawString("Hi", font, text, 1000.0f);
    m_Renderer->EndScene();
    const std::vector<glm::vec4> texels = ReadTarget();
    WritePng(texels, "renderer2d.png");

    for (uint32_t y = 12; y < 20; y++)
        for (uint32_t x = 6; x < 14; x++)
            EXPECT_EQ(At(texels, x, y), glm::vec4(1.0f, 0.0f, 0.0f, 1.0f)) << x << ", " << y;

    // The glyph boxes of H and i in pixels, from the layout's plane bounds.
    const FontGlyphSet& glyphs = font->GetGlyphSet();
    // Scales the font's ascender-to-descender height to 1 unit of text space.
    const double fsScale = 1.0 / (glyphs.Metrics.AscenderY - glyphs.Metrics.DescenderY);
    const FontGlyph& h = *glyphs.Find('H');
    const FontGlyph& i = *glyphs.Find('i');
    // The pen moves by the advance of H, including its pair with i, before the left bound of i is
    // added.
    const double iLeft = fsScale * (glyphs.Advance(h, 'H', 'i') + i.PlaneLeft);
    // Counts bright texels in a column range given in text space, from the baseline row up. Green
    // is tested because the text has it and the red quad does not. The limit of 64 is the target's
    // width; past it, At would run into the next row.
    const auto lit = [&](double left, double right) {
        uint32_t count = 0;
        for (uint32_t y = 8; y < 32; y++)
            for (uint32_t x = uint32_t(24.0 + 24.0 * left); x < uint32_t(24.0 + 24.0 * right) && x < 64; x++)
                count += At(texels, x, y).g > 0.5f ? 1 : 0;
        return count;
    };
    EXPECT_GT(lit(fsScale * h.PlaneLeft, fsScale * h.PlaneRight), 20u) << "H";
    EXPECT_GT(lit(iLeft, iLeft + fsScale * (i.PlaneRight - i.PlaneLeft)), 8u) << "i";
    // Between the H's right stem and the i's stem: the ink ends before the spread margins meet.
    const double margin = 2.0 / 40.0 * fsScale;
    // The span reaches half a margin into both glyph boxes and must still be empty.
    EXPECT_EQ(lit(fsScale * h.PlaneRight - margin * 0.5, iLeft + margin * 0.5), 0u) << "the gap";
    EXPECT_EQ(At(texels, 2, 2), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)) << "untouched";
}

TEST_F(Renderer2DOnLavapipe, FortyTexturesEachDrawTheirColour)
{
    MakeTarget(64, 40);
    std::vector<Ref<Texture2D>> textures;
    // Red is i * 6 and so differs for every texture, up to 39 * 6 = 234; a quad that sampled a
    // neighbour's texture would be off by at least 6 / 255, about 0.024, well above the tolerance
    // of 0.01.
    const auto colour = [](uint32_t i) { return glm::u8vec4(uint8_t(i * 6), uint8_t(255 - i * 6), uint8_t((i % 5) * 60), 255); };
    for (uint32_t i = 0; i < 40; i++) {
        TextureSpecification specification;
        specification.GenerateMips = false;
        const glm::u8vec4 texel = colour(i);
        textures.push_back(Ref<Texture2D>::Create(specification, Buffer(&texel, 4)));
    }
    Begin();
    for (uint32_t i = 0; i < 40; i++) {
        // Cells of 8 x 8 pixels, eight to a row: texture 10 goes to column 2 of row 1, with its
        // centre at (20, 12).
        const glm::vec3 centre(float(i % 8) * 8.0f + 4.0f, float(i / 8) * 8.0f + 4.0f, 0.0f);
        m_Renderer->DrawTexturedQuad(glm::scale(glm::translate(glm::mat4(1.0f), centre), { 8.0f, 8.0f, 1.0f }), textures[i], 1.0f,
                                     glm::vec4(1.0f));
    }
    m_Renderer->EndScene();
    // One batch has 32 texture slots and slot 0 is white, so 31 textures fit the first batch and
    // the other 9 need a second draw.
    EXPECT_EQ(m_Renderer->GetStatistics().DrawCalls, 2u);
    const std::vector<glm::vec4> texels = ReadTarget();
    for (uint32_t i = 0; i < 40; i++) {
        const glm::vec4 expected = glm::vec4(colour(i)) / 255.0f;
        const glm::vec4 actual = At(texels, (i % 8) * 8 + 4, (i / 8) * 8 + 4);
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(actual[c], expected[c], 0.01f) << "quad " << i << " channel " << c;
    }
}

TEST_F(Renderer2DOnLavapipe, LinesAreAsWideAsTheirScenesLineWidth)
{
    MakeTarget(32, 32);
    // Both lines lie on the middle of a pixel row, so the coverage is symmetric: width 1 lights
    // row 8, width 3 lights rows 19 to 21.
    for (auto [width, y] : { std::pair<float, float>(1.0f, 8.5f), { 3.0f, 20.5f } }) {
        Begin();
        m_Renderer->SetLineWidth(width);
        m_Renderer->DrawLine({ 2.0f, y, 0.0f }, { 30.0f, y, 0.0f }, glm::vec4(1.0f));
        m_Renderer->EndScene();
        Renderer::GetDevice()->waitForIdle(); // both scenes use the staging of one frame in flight
    }
    const std::vector<glm::vec4> texels = ReadTarget();
    // Counts along column 16, far from the line ends at x = 2 and x = 30. The two ranges split at
    // row 14, between the lines.
    const auto rowsLit = [&](uint32_t first, uint32_t last) {
        uint32_t rows = 0;
        for (uint32_t y = first; y < last; y++)
            rows += At(texels, 16, y).r > 0.5f ? 1 : 0;
        return rows;
    };
    EXPECT_EQ(rowsLit(0, 14), 1u);
    EXPECT_EQ(rowsLit(14, 32), 3u);
}

} // namespace
} // namespace Tovin::Testing
