#include <gtest/gtest.h>

#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/CppHighlight.h"
#include "Highlight/Tokens/CssHighlight.h"
#include "Highlight/Tokens/HtmlHighlight.h"
#include "Highlight/Tokens/JavaHighlight.h"
#include "Highlight/Tokens/JsxHighlight.h"
#include "Highlight/Tokens/PythonHighlight.h"
#include "Highlight/Tokens/TsxHighlight.h"
#include "Settings/Settings.h"

namespace Kav {
namespace {

// Every table holds its full list: a dropped or doubled entry changes its count.
TEST(WordTablesTest, EveryTableHoldsItsEntries)
{
    Settings settings;
    const CSharpHighlight csharp(&settings);
    const JavaHighlight java(&settings);
    const CppHighlight cpp(&settings);
    const PythonHighlight python(&settings);
    const JsxHighlight jsx(&settings);
    const TsxHighlight tsx(&settings);
    const CssHighlight css(&settings);
    const HtmlHighlight html(&settings);
    const std::vector<std::pair<const char*, size_t>> sizes = {
        { "C# keywords", csharp.keywords.size() },   { "C# types", csharp.types.size() },
        { "C# literals", csharp.literals.size() },   { "C# operators", csharp.operators.size() },
        { "Java keywords", java.keywords.size() },   { "Java types", java.types.size() },
        { "Java literals", java.literals.size() },   { "Java operators", java.operators.size() },
        { "C++ keywords", cpp.keywords.size() },     { "C++ operators", cpp.operators.size() },
        { "Python keywords", python.keywords.size() }, { "Python builtins", python.builtins.size() },
        { "Python operators", python.operators.size() }, { "JSX keywords", jsx.keywords.size() },
        { "JSX hooks", jsx.reactHooks.size() },      { "JSX operators", jsx.operators.size() },
        { "TSX keywords", tsx.keywords.size() },     { "TSX types", tsx.types.size() },
        { "TSX operators", tsx.operators.size() },   { "CSS properties", css.properties.size() },
        { "CSS values", css.values.size() },         { "HTML tags", html.tags.size() },
        { "HTML attributes", html.attributes.size() }, { "HTML script keywords", html.scriptKeywords.size() },
        { "HTML style properties", html.styleProperties.size() },
    };
    const size_t expected[] = { 97, 19, 3, 38, 57, 9, 3, 39, 79, 27, 33, 12, 19, 44, 13, 35, 85, 26, 41, 247, 228, 13, 8, 21, 116 };
    ASSERT_EQ(sizes.size(), std::size(expected));
    for (size_t i = 0; i < sizes.size(); ++i)
        EXPECT_EQ(sizes[i].second, expected[i]) << sizes[i].first;

    EXPECT_TRUE(css.values.contains("rebeccapurple") && css.values.contains("grey") && css.values.contains("gray"));
    EXPECT_FALSE(csharp.keywords.contains("Class"));
    EXPECT_FALSE(csharp.keywords.contains(""));
    EXPECT_EQ(*tsx.operators.find("?."), TsxTokenKind::OptionalChaining);
    EXPECT_EQ(*tsx.operators.find("??"), TsxTokenKind::Operator);
}

// A lookup of a word inside a longer text (reading past the word) answers as the lookup of the word alone:
// each entry, the entry with a byte more or less, and each again at the text's very end.
TEST(WordTablesTest, AWordInsideItsTextIsFoundAsAlone)
{
    Settings settings;
    const CppHighlight cpp(&settings);
    const CSharpHighlight csharp(&settings);
    const std::vector<std::string> words = { "int", "i", "in", "integer", "static_cast", "static_casts", "namespace",
                                             "namespac", "nullptr", "a", "ab", "abcdefgh", "abcdefghi", "char16_t",
                                             "char16_", "unsigned", "unsigne", "unsignedx", "stackalloc", "dynamic" };
    for (const std::string& word : words) {
        for (const std::string& after : { std::string("(x) = y + z;"), std::string() }) {
            const std::string text = "  " + word + after;
            SCOPED_TRACE(text);
            EXPECT_EQ(cpp.keywordColored.findIn(text, 2, word.size()) != nullptr, cpp.keywordColored.contains(word));
            EXPECT_EQ(csharp.wordKinds.of(text, 2, word.size()), csharp.wordKinds.of(word));
        }
    }
    EXPECT_TRUE(cpp.keywordColored.findIn("  int(x) = y + z;", 2, 3));
    EXPECT_FALSE(cpp.keywordColored.findIn("  int(x) = y + z;", 2, 0));
}

// Each language's one-probe table, asked directly or screened first, answers as the table it was built from:
// for every entry, the entry cut by a byte, lengthened by one or with its last byte changed, each inside a
// longer text and at the text's very end (where fewer than eight bytes remain), and for words no entry has.
// A table with no entries answers nothing.
TEST(WordTablesTest, TheOneProbeTableAnswersAsItsWordTable)
{
    Settings settings;
    const CSharpHighlight csharp(&settings);
    const JavaHighlight java(&settings);
    const TsxHighlight tsx(&settings);
    const JsxHighlight jsx(&settings);
    for (const auto& [kinds, direct] : { std::pair { &csharp.wordKinds, &csharp.directKinds },
                                         std::pair { &java.wordKinds, &java.directKinds },
                                         std::pair { &tsx.wordKinds, &TsxHighlight::directKinds() },
                                         std::pair { &jsx.wordKinds, &JsxHighlight::directKinds() } }) {
        std::vector<std::string> words = { "a", "zz", "Class", "integer", "namespaces", "abcdefghijklmnopqrstuvwxyz" };
        size_t entries = 0;
        kinds->forEach([&](std::string_view word, uint8_t) {
            ++entries;
            words.emplace_back(word);
            words.emplace_back(word.substr(0, word.size() - 1));
            words.push_back(std::string(word) + "x");
            words.push_back(std::string(word.substr(0, word.size() - 1)) + "_");
        });
        ASSERT_GT(entries, 50u);
        for (const std::string& word : words) {
            for (const std::string& after : { std::string("(x) = y + z;"), std::string() }) {
                const std::string text = "  " + word + after;
                SCOPED_TRACE(text);
                EXPECT_EQ(direct->of(text, 2, word.size()), kinds->of(word));
                EXPECT_EQ(direct->screenedOf(text, 2, word.size()), kinds->of(word));
            }
        }
    }
    EXPECT_EQ(DirectWordKinds().of("class", 0, 5), 0);
    EXPECT_EQ(DirectWordKinds(WordKinds()).of("class", 0, 5), 0);
}

// The quick answer for a lone operator byte is the longest match at every pair of bytes, or no answer.
TEST(WordTablesTest, ALoneOperatorByteIsTheLongestMatch)
{
    Settings settings;
    const CSharpHighlight csharp(&settings);
    const JavaHighlight java(&settings);
    const TsxHighlight tsx(&settings);
    for (const auto& [name, operators] : { std::pair<const char*, const OperatorMap*> { "C#", &csharp.operators },
                                           { "Java", &java.operators }, { "TSX", &tsx.operators } }) {
        size_t answered = 0;
        for (int first = 0; first < 256; ++first) {
            for (int second = 0; second < 256; ++second) {
                const int32_t* kind = operators->alone(char(first), char(second));
                if (!kind)
                    continue;
                ++answered;
                const std::string text { char(first), char(second), '=', '=' };
                size_t length = 0;
                const int32_t* longest = operators->longestPrefix(text, 0, 4, length);
                ASSERT_TRUE(longest) << name << " " << first << " " << second;
                EXPECT_EQ(length, 1u) << name << " " << first << " " << second;
                EXPECT_EQ(*longest, *kind) << name << " " << first << " " << second;
            }
        }
        // '~' never starts a longer operator, '=' before a space is alone, '=' before '=' is not.
        EXPECT_TRUE(operators->alone('~', 'x')) << name;
        EXPECT_TRUE(operators->alone('=', ' ')) << name;
        EXPECT_FALSE(operators->alone('=', '=')) << name;
        EXPECT_FALSE(operators->alone('a', ' ')) << name;
        EXPECT_GT(answered, 0u) << name;
    }
}

} // namespace
} // namespace Kav
