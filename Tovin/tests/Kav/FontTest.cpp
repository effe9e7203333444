/*
 * Tests how the editor's fonts get into an ImGui atlas, how they are found again and how a reload
 * replaces them. Every atlas test follows the same order: copy faces into a temporary fonts
 * folder, add them, build the atlas on the CPU, then let KavFont pick its two fonts by position.
 * The position matters because a host may have put its own font in the atlas first. A last test
 * pins the order of the icon table.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <imgui.h>

#include "Core/CurrentContext.h"
#include "KavFixtures.h"
#include "Shell/KavContext.h"
#include "Shell/KavFont.h"
#include "Shell/Services.h"
#include "Shell/StaticTables.h"

namespace Kav {
namespace {

// A headless ImGui context whose atlas is built without a renderer, and a font folder of DejaVu faces under
// the editor's names.
struct FontFixture {
    FontFixture()
    {
        ImGui::CreateContext();
        std::filesystem::create_directories(fonts());
    }
    // Runs before the directory member is destroyed, so ImGui is gone by the time the font files
    // are.
    ~FontFixture() { ImGui::DestroyContext(); }

    std::filesystem::path fonts() const { return directory.Path() / "fonts"; }
    void addFace(const char* source, const char* name) const
    {
        // Throws when the source face is missing or the target name is already taken, which fails
        // the test at the point of setup.
        std::filesystem::copy_file(std::filesystem::path(TV_DEJAVU_FONT_DIR) / source, fonts() / name);
    }
    ImFontAtlas& atlas() const { return *ImGui::GetIO().Fonts; }

    Tovin::Testing::TempDirectory directory;
};

TEST(KavFontTest, MainFontFileName)
{
    // The extension is added to a bare name. "Mono.TTF" shows that case does not matter, and
    // "a.ttf.bak" gets no second extension although ".ttf" is not at its end.
    EXPECT_EQ(KavFont::mainFontFile("SourceCodePro-Regular"), "SourceCodePro-Regular.ttf");
    EXPECT_EQ(KavFont::mainFontFile("Mono.TTF"), "Mono.TTF");
    EXPECT_EQ(KavFont::mainFontFile("a.ttf.bak"), "a.ttf.bak");
}

TEST(KavFontTest, AddsTwoFontsWithTheOthersMerged)
{
    FontFixture fixture;
    Testing::KavLogCapture log;
    fixture.addFace("DejaVuSansMono.ttf", "SourceCodePro-Regular.ttf");
    fixture.addFace("DejaVuSans.ttf", "DejaVuSans.ttf");
    fixture.addFace("DejaVuSans.ttf", "NotoEmoji-Regular.ttf");
    KavFont font;
    font.addFonts(fixture.directory.Path().string(), 17.0f, "SourceCodePro-Regular");
    ASSERT_TRUE(fixture.atlas().Build());
    // Three faces were supplied but the atlas holds two fonts: merged faces add glyphs to an
    // existing font instead of an entry of their own.
    ASSERT_EQ(fixture.atlas().Fonts.Size, 2);
    EXPECT_FLOAT_EQ(fixture.atlas().Fonts[1]->FontSize, 52.0f);
    // U+263A comes from the merged emoji face; nothing above U+FFFF reaches ImGui's 16-bit characters.
    EXPECT_NE(fixture.atlas().Fonts[0]->FindGlyphNoFallback(0x263A), nullptr);
    EXPECT_TRUE(log.contains("Adding Kav fonts from: " + fixture.directory.Path().string()
                             + " (SourceCodePro-Regular at 17pt)"));
    EXPECT_TRUE(log.contains("Kav fonts added to atlas. Total: 2"));
    font.retrieveFontsFromAtlas();
    EXPECT_EQ(font.currentFont, fixture.atlas().Fonts[0]);
    EXPECT_EQ(font.largeFont, fixture.atlas().Fonts[1]);
}

TEST(KavFontTest, MissingMainFontFallsBackToImGuisDefault)
{
    FontFixture fixture;
    Testing::KavLogCapture log;
    fixture.addFace("DejaVuSans.ttf", "DejaVuSans.ttf");
    KavFont font;
    // The main face is absent while DejaVuSans.ttf is present; the result is still a single font,
    // with no large one beside it.
    font.addFonts(fixture.directory.Path().string(), 17.0f, "Absent");
    EXPECT_TRUE(log.contains("Main font not found: " + (fixture.fonts() / "Absent.ttf").string()));
    ASSERT_TRUE(fixture.atlas().Build());
    EXPECT_EQ(fixture.atlas().Fonts.Size, 1);

    font.retrieveFontsFromAtlas();
    // With one font in the atlas both pointers share it.
    EXPECT_EQ(font.currentFont, font.largeFont);
    EXPECT_TRUE(log.contains("Kav fonts not found, using host's font[0]"));
    // Clear deletes the font objects, so afterwards the kept pointer is compared with null and
    // must not be dereferenced.
    fixture.atlas().Clear();
    font.retrieveFontsFromAtlas(); // empty atlas: the fonts stay
    EXPECT_NE(font.currentFont, nullptr);
    EXPECT_TRUE(log.contains("No fonts in atlas!"));
}

TEST(KavFontTest, ReloadTakesTheLastTwoFontsAndEmptiesTheCaches)
{
    FontFixture fixture;
    fixture.addFace("DejaVuSansMono.ttf", "Mono.ttf");
    KavContext context;
    SetCurrentContext(&context);
    KavFont& font = *context.getAppServices()->getFont();
    EXPECT_FALSE(font.checkForFontReload());

    // The reload check was false before these three values were set and is true with them in
    // place.
    context.settings.settingsDirty = true;
    context.settings.fontReloadFlags[1] = true;
    context.fontAtlasReady = true;
    // Seeds both caches with old measurements, so that finding them empty later proves the reload
    // cleared them.
    textMeasureCache["x"] = ImVec2(1, 1);
    characterWidthCache.widths['a'] = 3.0f;
    ASSERT_TRUE(font.checkForFontReload());
    font.clearFontAtlasForReload();
    EXPECT_FALSE(context.fontAtlasReady);
    EXPECT_EQ(fixture.atlas().Fonts.Size, 0);
    // Takes index 0, which moves the editor's fonts to 1 and 2; picking the first two would give
    // the host's font to the editor.
    fixture.atlas().AddFontDefault(); // the host's own font
    font.addFonts(fixture.directory.Path().string(), context.settings.fontSize, "Mono");
    ASSERT_TRUE(fixture.atlas().Build());
    font.finishFontReload();
    EXPECT_EQ(font.currentFont, fixture.atlas().Fonts[1]);
    EXPECT_EQ(font.largeFont, fixture.atlas().Fonts[2]);
    EXPECT_TRUE(textMeasureCache.empty());
    EXPECT_FLOAT_EQ(characterWidthCache.widths['a'], 0.0f);
    EXPECT_FALSE(context.settings.fontReloadFlags[1]);
    // The context dies at the end of this scope, and the thread's current pointer must not outlive
    // it.
    SetCurrentContext(nullptr);
}

TEST(KavStaticTablesTest, IconListKeepsItsOrderAndDuplicate)
{
    EXPECT_EQ(editorIconFiles.front(), "mirel.svg");
    EXPECT_EQ(editorIconFiles.back(), "zip.svg");
    // The same icon stands at 16 and at 35. Dropping either entry as a duplicate would shift the
    // icons after it.
    EXPECT_EQ(editorIconFiles[16], "tf.svg");
    EXPECT_EQ(editorIconFiles[35], "tf.svg");
}

} // namespace
} // namespace Kav
