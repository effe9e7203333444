#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "Core/HighlightColor.h"
#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/CppHighlight.h"
#include "Highlight/Tokens/CssHighlight.h"
#include "Highlight/Tokens/HtmlHighlight.h"
#include "Highlight/Tokens/JavaHighlight.h"
#include "Highlight/Tokens/JsxHighlight.h"
#include "Highlight/Tokens/PythonHighlight.h"
#include "Highlight/Tokens/TsxHighlight.h"
#include "HighlightFixtures.h"
#include "Support/TestSupport.h"

namespace Kav {
namespace {

// A colour per theme key, all different, so that a token painted in another kind's colour shows.
nlohmann::json DistinctTheme()
{
    nlohmann::json theme;
    float shade = 0.05f;
    for (const char* key : { "keyword", "primitive_type", "string", "number", "comment", "text", "function",
                             "class_name", "decorator", "preprocessor", "operator", "type", "className", "reactHook",
                             "jsx_tag", "jsx_attribute", "jsx_text", "template_literal", "regex_literal" }) {
        theme[key] = { shade, 1.0f - shade, 0.5f, 1.0f };
        shade += 0.07f;
    }
    return theme;
}

// Texts cut and changed from a fixture: cuts at any place (words, blanks and literals cut open, the text
// ending anywhere), bytes replaced by others that start tokens, and the whole fixture.
std::vector<std::string> Variants(const std::string& sample, uint32_t seed)
{
    std::mt19937 random(seed);
    const std::string bytes = " \t\n\r\f()[]{};,.:#/*\"'$@`<>=!&|?+-_0123456789xXeEfFaZ\\\x80\xff";
    std::vector<std::string> texts { sample, sample + sample, "" };
    for (int i = 0; i < 150; ++i) {
        const size_t start = random() % sample.size();
        std::string text = sample.substr(start, random() % (sample.size() - start + 1));
        for (int change = int(random() % 4); change > 0 && !text.empty(); --change)
            text[random() % text.size()] = bytes[random() % bytes.size()];
        texts.push_back(text);
    }
    return texts;
}

// What a colouring pass paints for a token of the list: by default its colour over its bytes. JSX paints the
// bytes no token covers in its text colour, from the buffer's start; HTML paints a script or style block as
// the tokens of its block lexer.
void PaintBytes(std::vector<HighlightColor>& colors, size_t from, size_t length, HighlightColor color)
{
    for (size_t i = from; i < from + length && i < colors.size(); ++i)
        colors[i] = color;
}

template <typename Highlight>
struct ListPainting {
    static void gaps(const Highlight&, std::vector<HighlightColor>&) {}
    static void token(const Highlight& highlight, std::string_view, const HighlightToken& token,
                      std::vector<HighlightColor>& colors, size_t offset)
    {
        PaintBytes(colors, offset + token.start, token.length, highlight.colorOf(token.kind));
    }
};

template <>
void ListPainting<JsxHighlight>::gaps(const JsxHighlight& highlight, std::vector<HighlightColor>& colors)
{
    std::fill(colors.begin(), colors.end(), highlight.colors[JsxHighlight::TextColor]);
}

template <>
void ListPainting<HtmlHighlight>::token(const HtmlHighlight& highlight, std::string_view text,
                                        const HighlightToken& token, std::vector<HighlightColor>& colors,
                                        size_t offset)
{
    if (token.kind != HtmlTokenKind::ScriptBlock && token.kind != HtmlTokenKind::StyleBlock)
        return PaintBytes(colors, offset + token.start, token.length, highlight.colorOf(token.kind));
    const std::string_view block = tokenText(text, token);
    for (size_t pos = 0; pos < block.size();) {
        const HighlightToken inner = token.kind == HtmlTokenKind::ScriptBlock ? highlight.lexEmbeddedScript(block, pos)
                                                                               : highlight.lexEmbeddedStyle(block, pos);
        PaintBytes(colors, offset + token.start + inner.start, inner.length, highlight.colorOf(inner.kind));
    }
}

// The colouring pass of a tokenizer paints what its token list says: each token's colour over its bytes, in
// order, the bytes no token covers keeping theirs. Holds the pass's own loop (its sink, the steps it takes
// for the list's several tokens, the painter's runs) to the list.
template <typename Highlight>
void ExpectPassPaintsItsTokens(const char* fixture, uint32_t seed)
{
    SCOPED_TRACE(fixture);
    Settings settings = Testing::ThemedSettings(DistinctTheme());
    Highlight highlight(&settings);
    const std::string sample = Tovin::Testing::ReadTextFile(std::filesystem::path(TV_TEST_DATA_DIR) / fixture);
    ASSERT_FALSE(sample.empty());
    const HighlightColor untouched { 0.25f, 0.5f, 0.75f, 0.125f };
    std::streambuf* out = std::cout.rdbuf(nullptr); // the C++ tokenizer's trace lines
    for (const std::string& text : Variants(sample, seed)) {
        for (const int32_t startPos : { 0, 3 }) {
            std::vector<HighlightColor> colors(text.size(), untouched);
            highlight.applyHighlighting(text, colors, startPos);
            std::vector<HighlightColor> expected(text.size(), untouched);
            ListPainting<Highlight>::gaps(highlight, expected);
            const size_t offset = std::min(size_t(startPos), text.size());
            const std::string_view from = std::string_view(text).substr(offset);
            for (const HighlightToken& token : highlight.tokenize(from))
                ListPainting<Highlight>::token(highlight, from, token, expected, offset);
            if (colors != expected) {
                std::cout.rdbuf(out);
                FAIL() << "start " << startPos << ", text:\n" << text;
            }
        }
    }
    std::cout.rdbuf(out);
}

TEST(ColouringPassTest, EachPassPaintsItsTokenList)
{
    ExpectPassPaintsItsTokens<CSharpHighlight>("sample.cs.in", 1);
    ExpectPassPaintsItsTokens<JavaHighlight>("sample.java.in", 2);
    ExpectPassPaintsItsTokens<CppHighlight>("sample.cpp.in", 3);
    ExpectPassPaintsItsTokens<PythonHighlight>("sample.py.in", 4);
    ExpectPassPaintsItsTokens<CssHighlight>("sample.css.in", 5);
    ExpectPassPaintsItsTokens<HtmlHighlight>("sample.html.in", 6);
    ExpectPassPaintsItsTokens<JsxHighlight>("sample.jsx.in", 7);
    ExpectPassPaintsItsTokens<TsxHighlight>("sample.tsx.in", 8);
}

} // namespace
} // namespace Kav
