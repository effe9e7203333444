#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "Core/HighlightColor.h"
#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/CppHighlight.h"
#include "Highlight/Tokens/JavaHighlight.h"
#include "Highlight/Tokens/PythonHighlight.h"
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
                             "class_name", "decorator", "preprocessor", "operator", "type" }) {
        theme[key] = { shade, 1.0f - shade, 0.5f, 1.0f };
        shade += 0.07f;
    }
    return theme;
}

// Texts cut and changed from a fixture: pieces at any place (words, blanks and literals cut open, the text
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
            const size_t offset = std::min(size_t(startPos), text.size());
            for (const HighlightToken& token : highlight.tokenize(std::string_view(text).substr(offset)))
                for (size_t i = offset + token.start; i < offset + token.start + token.length && i < text.size(); ++i)
                    expected[i] = highlight.colorOf(token.kind);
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
}

} // namespace
} // namespace Kav
