/*
 * Checks text layout by reading back the glyph quads that DrawString stages, and the UTF-8 decoder
 * on its own. A made-up font gives each glyph the same box and advance, so the expected corners
 * can be worked out by hand: without kerning, glyph n of a line has its left edge at 0.1 + 0.6 n.
 * Strings drawn in one scene add up in the staging, and BeginScene starts it afresh. Atlases take
 * texture slots per batch, with no slot set aside as for quads.
 */
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "Support/NullRenderer.h"
#include "Support/Renderer2DReader.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/Renderer2D.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/Utf8.h"

namespace Tovin::Testing {
namespace {

constexpr double kAdvance = 0.6;
constexpr double kLineHeight = 1.2;

// Ascender 0.8 and descender -0.2, so text space is em space (fsScale 1). Every glyph has the plane box
// (0.1, -0.1) to (0.5, 0.7) and advances 0.6; the atlas is 100 x 50 texels.
Ref<Font> MakeFont(const std::string& name, double kerningAB = 0.0)
{
    FontGlyphSet glyphs;
    glyphs.Metrics = { 0.8, -0.2, kLineHeight };
    glyphs.AtlasWidth = 100;
    glyphs.AtlasHeight = 50;
    // The only glyphs in the font. The space has a box like the letters, so a drawn space shows up
    // as a quad, and U+FFFD stands in for undecodable bytes.
    for (uint32_t c : std::u32string(U"abcdef \uFFFD")) {
        FontGlyph glyph;
        glyph.PlaneLeft = 0.1, glyph.PlaneBottom = -0.1, glyph.PlaneRight = 0.5, glyph.PlaneTop = 0.7;
        // Divided by the atlas size this gives texture coordinates (0.1, 0.1) to (0.3, 0.9).
        glyph.AtlasLeft = 10, glyph.AtlasBottom = 5, glyph.AtlasRight = 30, glyph.AtlasTop = 45;
        glyph.Advance = kAdvance;
        glyphs.Glyphs[c] = glyph;
    }
    // The key holds the left character in the upper 32 bits and the right one in the lower, so the
    // entry applies to a before b and not to b before a.
    if (kerningAB != 0.0)
        glyphs.Kerning[uint64_t('a') << 32 | 'b'] = kerningAB;
    TextureSpecification specification;
    specification.GenerateMips = false;
    const uint32_t white = 0xFFFFFFFFu;
    return Ref<Font>::Create(name, std::move(glyphs), Ref<Texture2D>::Create(specification, Buffer(&white, 4)));
}

class Renderer2DTextTest : public testing::Test {
protected:
    void SetUp() override { m_Renderer->BeginScene(glm::mat4(1.0f), glm::mat4(1.0f)); }

    // The left-bottom corner of every glyph quad.
    std::vector<glm::vec3> Corners() const
    {
        std::vector<glm::vec3> corners;
        const std::vector<TextVertex> vertices = StagedGlyphs(*m_Renderer);
        // Four vertices per glyph, the first being the left-bottom one.
        for (size_t i = 0; i < vertices.size(); i += 4)
            corners.push_back(vertices[i].Position);
        return corners;
    }
    const Renderer2DBatch& FirstBatch() const { return m_Renderer->GetBatchSet(Renderer2DBatchKind::Text).GetBatches()[0]; }

    // Has to come before the renderer and the font, which both need the device it provides.
    NullRendererScope m_Core;
    Ref<Renderer2D> m_Renderer = Ref<Renderer2D>::Create();
    Ref<Font> m_Font = MakeFont("A");
};

TEST_F(Renderer2DTextTest, AnEmptyStringDrawsNothingAndTakesNoSlot)
{
    m_Renderer->DrawString("", m_Font, glm::mat4(1.0f), 1000.0f);
    EXPECT_TRUE(Corners().empty());
    EXPECT_EQ(FirstBatch().NextSlot, 0u);
}

TEST_F(Renderer2DTextTest, GlyphQuadsFollowThePlaneAndAtlasBoxes)
{
    // The last two arguments are the extra line spacing, 0.25, and the extra spacing between
    // glyphs, 0.
    m_Renderer->DrawString("a\nb", m_Font, glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, 20.0f, 0.5f)), 1000.0f,
                           glm::vec4(1.0f, 0.0f, 0.0f, 1.0f), 0.25f, 0.0f);
    const std::vector<TextVertex> vertices = StagedGlyphs(*m_Renderer);
    ASSERT_EQ(vertices.size(), 8u);
    // The translation plus the plane box: 10 + 0.1 and 20 - 0.1. The depth of 0.5 passes through
    // unchanged.
    EXPECT_EQ(vertices[0].Position, glm::vec3(10.1f, 19.9f, 0.5f));
    EXPECT_EQ(vertices[1].Position, glm::vec3(10.1f, 20.7f, 0.5f));
    EXPECT_EQ(vertices[2].Position, glm::vec3(10.5f, 20.7f, 0.5f));
    EXPECT_EQ(vertices[3].Position, glm::vec3(10.5f, 19.9f, 0.5f));
    EXPECT_EQ(vertices[0].TexCoord, glm::vec2(0.1f, 0.1f));
    EXPECT_EQ(vertices[2].TexCoord, glm::vec2(0.3f, 0.9f));
    EXPECT_EQ(vertices[0].Color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    // The second line starts again at x = 0, one line height and the offset lower.
    EXPECT_FLOAT_EQ(vertices[4].Position.x, 10.1f);
    // The line step is 1.2 + 0.25 = 1.45, which puts the corner at 18.45.
    EXPECT_FLOAT_EQ(vertices[4].Position.y, 19.9f - float(kLineHeight + 0.25));
}

TEST_F(Renderer2DTextTest, FontsTakeAtlasSlotsInTheOrderTheyAppear)
{
    Ref<Font> second = MakeFont("B");
    m_Renderer->DrawString("a", m_Font, glm::mat4(1.0f), 1000.0f);
    m_Renderer->DrawString("b", m_Font, glm::mat4(1.0f), 1000.0f);
    m_Renderer->DrawString("c", second, glm::mat4(1.0f), 1000.0f);
    const std::vector<TextVertex> vertices = StagedGlyphs(*m_Renderer);
    ASSERT_EQ(vertices.size(), 12u);
    // Vertices 0, 4 and 8 begin the three glyphs. The two strings in the same font share slot 0,
    // and the second font gets slot 1.
    EXPECT_EQ(vertices[0].TexIndex, 0.0f);
    EXPECT_EQ(vertices[4].TexIndex, 0.0f);
    EXPECT_EQ(vertices[8].TexIndex, 1.0f);
    EXPECT_EQ(FirstBatch().Slots[1], second->GetAtlasTexture());
}

TEST_F(Renderer2DTextTest, WrappingBreaksAtTheLastSpaceBeforeAnOverflow)
{
    // Lines go downwards, so line n has its corners at -1.2 n - 0.1.
    const float line = -float(kLineHeight);
    const struct {
        const char* Text;
        float MaxWidth;
        std::vector<glm::vec2> Corners; // of every quad drawn
    } cases[] = {
        // Every word after the first moves to a line of its own at its space; those spaces are not drawn.
        { "ab cd ef", 0.0f, { { 0.1f, -0.1f }, { 0.7f, -0.1f }, { 0.1f, line - 0.1f }, { 0.7f, line - 0.1f },
                              { 0.1f, 2 * line - 0.1f }, { 0.7f, 2 * line - 0.1f } } },
        // A word wider than the limit with no space before it stays on one line.
        { "abc", 0.5f, { { 0.1f, -0.1f }, { 0.7f, -0.1f }, { 1.3f, -0.1f } } },
        // A short line never wraps; a space that is no break is a quad of its own.
        { "a b", 1000.0f, { { 0.1f, -0.1f }, { 0.7f, -0.1f }, { 1.3f, -0.1f } } },
    };
    for (const auto& test : cases) {
        // Without a new scene, Corners would also return the quads of the cases before.
        m_Renderer->BeginScene(glm::mat4(1.0f), glm::mat4(1.0f));
        m_Renderer->DrawString(test.Text, m_Font, glm::mat4(1.0f), test.MaxWidth);
        const std::vector<glm::vec3> corners = Corners();
        ASSERT_EQ(corners.size(), test.Corners.size()) << test.Text;
        for (size_t i = 0; i < corners.size(); i++) {
            EXPECT_NEAR(corners[i].x, test.Corners[i].x, 1e-5f) << test.Text << " quad " << i;
            EXPECT_NEAR(corners[i].y, test.Corners[i].y, 1e-5f) << test.Text << " quad " << i;
        }
    }
}

TEST_F(Renderer2DTextTest, KerningOffsetsAndPairsAddToEveryAdvance)
{
    Ref<Font> kerned = MakeFont("K", -0.1);
    m_Renderer->DrawString("abc", kerned, glm::mat4(1.0f), 1000.0f, glm::vec4(1.0f), 0.0f, 0.25f);
    const std::vector<glm::vec3> corners = Corners();
    ASSERT_EQ(corners.size(), 3u);
    // a to b is 0.6 - 0.1 + 0.25 = 0.75, while b to c has no pair entry and is 0.85.
    EXPECT_NEAR(corners[1].x - corners[0].x, kAdvance - 0.1 + 0.25, 1e-5);
    EXPECT_NEAR(corners[2].x - corners[1].x, kAdvance + 0.25, 1e-5);
    // Drawn into the same scene, so its quad is number 3, behind the three of the first string.
    m_Renderer->DrawString("a", kerned, glm::mat4(1.0f), 1000.0f, glm::vec4(1.0f), 0.0f, 0.25f);
    EXPECT_NEAR(Corners()[3].x, 0.1, 1e-5) << "a new string starts at 0";
}

TEST_F(Renderer2DTextTest, ARepeatedGlyphKernsOnlyBeforeItsPartner)
{
    Ref<Font> kerned = MakeFont("K", -0.1);
    // The first a is followed by b and is kerned; the second is followed by c and must not be.
    // Looking up the pair by the first place a occurs in the string would get the second one
    // wrong.
    m_Renderer->DrawString("abaca", kerned, glm::mat4(1.0f), 1000.0f);
    const std::vector<glm::vec3> corners = Corners();
    ASSERT_EQ(corners.size(), 5u);
    const double advances[] = { kAdvance - 0.1, kAdvance, kAdvance, kAdvance }; // a-b, b-a, a-c, c-a
    for (size_t i = 0; i < 4; i++)
        EXPECT_NEAR(corners[i + 1].x - corners[i].x, advances[i], 1e-5) << "pair " << i;
}

TEST_F(Renderer2DTextTest, TheGlyphAfterAFullBatchOpensTheNextWithItsOwnAtlasSlot)
{
    // The width limit is far beyond 5001 x 0.6, so wrapping plays no part and the batch limit of
    // 5000 glyphs is what splits the string.
    m_Renderer->DrawString(std::string(5001, 'a'), m_Font, glm::mat4(1.0f), 1.0e9f);
    const Renderer2DBatchSet& text = m_Renderer->GetBatchSet(Renderer2DBatchKind::Text);
    ASSERT_EQ(text.GetBatches().size(), 2u);
    // Slot tables belong to a batch, so the atlas has to be entered again when a batch opens in
    // the middle of a string.
    EXPECT_EQ(text.GetBatches()[1].Slots[0], m_Font->GetAtlasTexture());
    EXPECT_EQ(text.IndexCountOf(1, Renderer::GetCurrentFrameIndex()), 6u);
    m_Renderer->EndScene();
    EXPECT_EQ(m_Renderer->GetStatistics().DrawCalls, 2u);
    EXPECT_EQ(m_Renderer->GetStatistics().QuadCount, 5001u);
}

TEST(Utf8Test, EachMaximalInvalidSubpartBecomesOneReplacement)
{
    // The first case covers sequences of one to four bytes. In the last, three bytes of a cut
    // four-byte sequence make one replacement and the a after them is kept. Literals such as
    // "a\x80" "b" are split because a hex escape would otherwise take the b as another digit.
    const struct {
        std::string Text;
        std::u32string Expected;
    } cases[] = {
        { "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"a\u00E9\u20AC\U0001F600" },
        { "\xC3", U"\uFFFD" },                          // cut short at the end
        { "\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD" },       // overlong: no valid prefix
        { "a\x80" "b", U"a\uFFFD" "b" },                 // a lone continuation byte
        { "\xE2\x82", U"\uFFFD" },                       // a valid prefix, then the end
        { "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD" },       // a surrogate
        { "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD" }, // past U+10FFFF
        { "\xF0\x9F\x98" "a", U"\uFFFD" "a" },
    };
    for (const auto& test : cases) {
        std::u32string decoded;
        DecodeUtf8(test.Text, decoded);
        EXPECT_EQ(decoded, test.Expected) << test.Text;
    }
}

TEST_F(Renderer2DTextTest, InvalidUtf8DrawsTheReplacementGlyph)
{
    m_Renderer->DrawString("a\x80" "b", m_Font, glm::mat4(1.0f), 1000.0f);
    // The stray byte becomes U+FFFD, which this font has, so it is drawn between a and b instead
    // of being dropped.
    EXPECT_EQ(Corners().size(), 3u);
}

} // namespace
} // namespace Tovin::Testing
