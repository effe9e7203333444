/*
 * Checks how theme colours reach the painted buffer: which fallback each language takes when a key
 * is absent or malformed, which colour each token kind gets, and whether painting in batches
 * agrees with the full token list. Most tests build settings, construct a highlighter on them,
 * colour a short text through one helper and look at single bytes by index. The languages differ
 * in strictness, so the same broken theme gives different expected colours.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "HighlightFixtures.h"
#include "Highlight/Colours/ColorSlots.h"
#include "Highlight/Colours/ThemeColorReaders.h"
#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/CppHighlight.h"
#include "Highlight/Tokens/CssHighlight.h"
#include "Highlight/Tokens/HtmlHighlight.h"
#include "Highlight/Tokens/JavaHighlight.h"
#include "Highlight/Tokens/JsxHighlight.h"
#include "Highlight/Tokens/PythonHighlight.h"
#include "Highlight/Tokens/TsxHighlight.h"
#include "KavFixtures.h"

namespace Kav::Testing {
namespace {

constexpr HighlightColor Red { 1, 0, 0, 1 };
constexpr HighlightColor Green { 0, 1, 0, 1 };
constexpr HighlightColor Blue { 0, 0, 1, 1 };
// What the C++, Python and HTML highlighters use for keywords when the theme gives no usable one.
constexpr HighlightColor BuiltInKeyword { 0.5f, 0.8f, 1.0f, 1.0f };

// The buffer matches the content in size and starts transparent black, so an unpainted byte stands
// out. Only one stdout capture can be active at a time, so callers must not hold one of their own
// around this call.
template <typename Highlight>
std::vector<HighlightColor> Colour(Highlight& highlight, const std::string& content)
{
    std::vector<HighlightColor> buffer(content.size(), TransparentBlack);
    testing::internal::CaptureStdout(); // the C++ driver's trace lines
    highlight.applyHighlighting(content, buffer, 0);
    testing::internal::GetCapturedStdout();
    return buffer;
}

TEST(ThemeColorsTest, AThemeWithoutAKeyGivesEveryLanguageAColour)
{
    KavLogCapture log;
    Settings settings = ThemedSettings({ { "text", { 0, 1, 0, 1 } }, { "string", { 0, 0, 1, 1 } } }, "plain");
    CppHighlight cpp(&settings);
    const std::string code = "int x = \"s\";";
    // Marking the colours stale makes the second pass read the theme again; the missing key must
    // still be logged only once over both passes.
    for (int pass = 0; pass < 2; ++pass) {
        cpp.themeColorsStale = true;
        const std::vector<HighlightColor> colors = Colour(cpp, code);
        // Byte 0 is in "int", byte 4 is x and byte 8 is the opening quote.
        EXPECT_EQ(colors[0], BuiltInKeyword);
        EXPECT_EQ(colors[4], Green); // the theme's text
        EXPECT_EQ(colors[8], Blue);  // and its string
    }
    EXPECT_EQ(log.count("Highlight: theme 'plain' has no colour 'keyword'; built-in colour used"), 1u) << log.text();

    CSharpHighlight csharp(&settings);
    // Byte 6 lies inside "class", which starts at 4.
    EXPECT_EQ(Colour(csharp, "int class")[6], Green); // keyword falls back to the text slot
}

TEST(ThemeColorsTest, AColourOfTheWrongShapeIsReportedAndReplaced)
{
    KavLogCapture log;
    // One colour is too short with two numbers and the other too long with five, which separates
    // readers that want exactly four from those that accept more.
    Settings settings = ThemedSettings({ { "keyword", { 1, 0 } }, { "text", { 1, 1, 1, 1, 7 } } }, "short");
    PythonHighlight python(&settings);
    EXPECT_EQ(Colour(python, "def f")[0], BuiltInKeyword);
    EXPECT_TRUE(log.contains("Highlight: theme 'short' colour 'keyword' is not four numbers; built-in colour used"))
        << log.text();

    JavaHighlight java(&settings); // exactly four numbers, or the fallback: text is white
    EXPECT_EQ(Colour(java, "class")[0], OpaqueWhite);
    JsxHighlight jsx(&settings); // four or more: five numbers are accepted, the first four used
    // Loads the colours without painting, so the slots can be read directly. The keyword has only
    // two numbers and falls back to white.
    jsx.updateThemeColors();
    EXPECT_EQ(jsx.colors[JsxHighlight::TextColor], OpaqueWhite);
    EXPECT_EQ(jsx.colors[JsxHighlight::KeywordColor], OpaqueWhite);
}

// The default settings have no "themes": the strict languages take built-in colours instead of failing.
TEST(ThemeColorsTest, WithoutThemesEveryLanguageIsColoured)
{
    Settings settings;
    CppHighlight cpp(&settings);
    PythonHighlight python(&settings);
    HtmlHighlight html(&settings);
    // Stderr is captured separately from the stdout capture inside the helper, so the two can
    // overlap. The strict languages must fall back without printing anything there.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Colour(cpp, "int x;")[0], BuiltInKeyword);
    EXPECT_EQ(Colour(python, "def f")[0], BuiltInKeyword);
    EXPECT_EQ(Colour(html, "<p>")[0], BuiltInKeyword);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    CSharpHighlight csharp(&settings);
    TsxHighlight tsx(&settings);
    // With no theme at all, a comment still gets a built-in grey rather than the text colour.
    EXPECT_EQ(Colour(csharp, "// c")[0], CommentGrey);
    EXPECT_EQ(Colour(tsx, "// c")[0], CommentGrey);
}

TEST(ThemeColorsTest, DriversPaintTheirKinds)
{
    Settings settings = ThemedSettings({ { "keyword", { 1, 0, 0, 1 } }, { "text", { 1, 1, 1, 1 } },
                                         { "function", { 0, 1, 0, 1 } }, { "string", { 0, 0, 1, 1 } },
                                         { "comment", { 0.5, 0.5, 0.5, 1 } }, { "number", { 1, 1, 0, 1 } } });
    const HighlightColor dim = dimmed(OpaqueWhite);

    CppHighlight cpp(&settings);
    // Offsets count the newline: # is 0, the first colon 4 and + is 7.
    const std::vector<HighlightColor> cppColors = Colour(cpp, "#x\na::b+c");
    EXPECT_EQ(cppColors[0], OpaqueWhite); // a directive stays in the text colour
    EXPECT_EQ(cppColors[4], Green);       // "::" takes the function colour
    EXPECT_EQ(cppColors[7], dim);         // an operator is dimmed text

    PythonHighlight python(&settings);
    const std::vector<HighlightColor> pythonColors = Colour(python, "class self");
    EXPECT_EQ(pythonColors[0], Red);
    // Byte 6 starts "self", which is painted as plain text, not as a keyword.
    EXPECT_EQ(pythonColors[6], OpaqueWhite);

    HtmlHighlight html(&settings);
    // The searches below rely on first matches: the first colon is the style's, and "f(" skips the
    // "if" because a space follows it.
    const std::string page = "<style>color: 1;</style><script>if (x) f(\"s\")</script>";
    const std::vector<HighlightColor> htmlColors = Colour(html, page);
    EXPECT_EQ(htmlColors[0], Red);                      // the style element's own tag is markup
    EXPECT_EQ(htmlColors[page.find("color")], Red);     // a style property takes the keyword colour
    EXPECT_EQ(htmlColors[page.find(':')], dim);         // its colon dimmed text
    EXPECT_EQ(htmlColors[page.find(" 1") + 1], (HighlightColor { 1, 1, 0, 1 })); // a style number
    EXPECT_EQ(htmlColors[page.find("if")], Red);        // a script keyword
    EXPECT_EQ(htmlColors[page.find("f(")], Green);      // a script call
    EXPECT_EQ(htmlColors[page.find("\"s\"")], Blue);    // a script string

    JsxHighlight jsx(&settings);
    const std::string component = "return (<a/>);";
    // The theme has no tag colour, so the opening bracket takes the built-in one.
    EXPECT_EQ(Colour(jsx, component)[component.find('<')], (HighlightColor { 1.0f, 0.7f, 0.75f, 1.0f }));
}

// The colouring pass hands its tokens over in batches while it tokenizes; a text of many batches must colour
// exactly as its whole token list does, every token in its kind's colour (the look-back across a batch
// boundary included).
template <typename Highlight>
void ExpectColouredAsItsTokens(Settings& settings, const char* fixture)
{
    SCOPED_TRACE(fixture);
    std::string text;
    const std::string sample = ReadBytes(std::filesystem::path(TV_TEST_DATA_DIR) / fixture);
    // Whole copies of the fixture are appended until the text holds at least 64 KiB.
    while (text.size() < 64 * 1024)
        text += sample;
    Highlight highlight(&settings);
    const std::vector<HighlightColor> coloured = Colour(highlight, text);
    // Starts only after the helper has released its own capture; tokenizing can print trace lines
    // too.
    testing::internal::CaptureStdout();
    const TokenList tokens = highlight.tokenize(text);
    testing::internal::GetCapturedStdout();
    // Without more than four batches of tokens the comparison would say little about batch
    // boundaries.
    ASSERT_GT(tokens.size(), 4 * TokenDrain::Batch);
    // Bytes outside the tokens must stay transparent black in both buffers, so this suits only
    // passes that leave gaps unpainted.
    std::vector<HighlightColor> expected(text.size(), TransparentBlack);
    for (const HighlightToken& token : tokens)
        std::fill_n(expected.begin() + std::ptrdiff_t(token.start), token.length, highlight.colorOf(token.kind));
    EXPECT_EQ(coloured, expected);
}

TEST(ThemeColorsTest, LongTextsColourAsTheirWholeTokenListDoes)
{
    // JSX and HTML are left out: JSX fills gaps with its text colour, and HTML paints script and
    // style blocks from inner tokens, so neither equals a plain painting of its list.
    Settings settings;
    ExpectColouredAsItsTokens<CSharpHighlight>(settings, "sample.cs.in");
    ExpectColouredAsItsTokens<CppHighlight>(settings, "sample.cpp.in");
    ExpectColouredAsItsTokens<JavaHighlight>(settings, "sample.java.in");
    ExpectColouredAsItsTokens<PythonHighlight>(settings, "sample.py.in");
    ExpectColouredAsItsTokens<TsxHighlight>(settings, "sample.tsx.in");
    ExpectColouredAsItsTokens<CssHighlight>(settings, "sample.css.in");
}

TEST(ThemeColorsTest, ABufferShorterThanTheContentIsGrownOnlyWhereTheDriverDoes)
{
    Settings settings = ThemedSettings({ { "keyword", { 1, 0, 0, 1 } }, { "text", { 1, 1, 1, 1 } } });
    const std::string content = "int x;int";
    CppHighlight cpp(&settings);
    // Eight entries for nine bytes: C++ must leave the size at eight.
    std::vector<HighlightColor> shortBuffer(content.size() - 1, TransparentBlack);
    testing::internal::CaptureStdout();
    cpp.applyHighlighting(content, shortBuffer, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(shortBuffer.size(), content.size() - 1);

    CSharpHighlight csharp(&settings);
    std::vector<HighlightColor> grown(content.size() - 1, TransparentBlack);
    csharp.applyHighlighting(content, grown, 0);
    ASSERT_EQ(grown.size(), content.size());
    // The ninth byte ends the second "int", so red shows that the added entry was painted as well
    // as allocated.
    EXPECT_EQ(grown.back(), Red);
}

} // namespace
} // namespace Kav::Testing
