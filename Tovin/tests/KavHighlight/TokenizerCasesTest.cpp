/*
 * Tokenizes short texts with the highlighters of eight languages and compares the result,
 * whitespace left out, with lists of kind and text written beside them. Most tests go through
 * ExpectCases, which picks a highlighter by language name and also checks the unfiltered list for
 * being well formed. Two tests hold the JSX and TSX tokenizers against their own lexOperator, so
 * no kinds are written down there. The last tests turn to unterminated and deeply nested input, to
 * the scan loop with faults put into its steps, and to the search for the last token that counts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "HighlightFixtures.h"
#include "Highlight/Tokenizers/TokenizerLoop.h"
#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/CppHighlight.h"
#include "Highlight/Tokens/CssHighlight.h"
#include "Highlight/Tokens/HtmlHighlight.h"
#include "Highlight/Tokens/JavaHighlight.h"
#include "Highlight/Tokens/JsxHighlight.h"
#include "Highlight/Tokens/PythonHighlight.h"
#include "Highlight/Tokens/TsxHighlight.h"

namespace Kav::Testing {
namespace {

// One highlighter of each language and a tokenize call by language name, the C++ tokenizer's progress lines
// kept off the test's output.
struct Languages {
    // Members are built in declaration order, so the settings must stay above the highlighters,
    // which take their address while they are being built.
    Settings settings;
    CSharpHighlight csharp { &settings };
    CppHighlight cpp { &settings };
    JavaHighlight java { &settings };
    PythonHighlight python { &settings };
    JsxHighlight jsx { &settings };
    TsxHighlight tsx { &settings };
    CssHighlight css { &settings };
    HtmlHighlight html { &settings };

    TokenList tokenize(const std::string& language, std::string_view text)
    {
        if (language == "cs")
            return csharp.tokenize(text);
        if (language == "cpp") {
            // googletest allows one stdout capture at a time, so the tokens go into a local and
            // the capture is closed before the return; a capture left open would abort the next
            // "cpp" call.
            testing::internal::CaptureStdout();
            TokenList tokens = cpp.tokenize(text);
            testing::internal::GetCapturedStdout();
            return tokens;
        }
        if (language == "java")
            return java.tokenize(text);
        if (language == "py")
            return python.tokenize(text);
        if (language == "jsx")
            return jsx.tokenize(text);
        if (language == "tsx")
            return tsx.tokenize(text);
        if (language == "css")
            return css.tokenize(text);
        // Every name not matched above ends up here, "html" and a misspelt one alike, so a new
        // language needs its branch before this line.
        return html.tokenize(text);
    }
};

// The kinds in a case are numbers of that language's own numbering: the word "x" is 1 in "cs" and
// 2 in "jsx". An expected list therefore cannot be carried over from one language to another.
struct Case {
    const char* language;
    const char* text;
    std::vector<KindAndText> expected; // every token but whitespace
};

// One set of highlighters serves the whole list in order, so state that a highlighter carried from
// one text into the next could show up as a failure in a later case.
void ExpectCases(const std::vector<Case>& cases)
{
    Languages languages;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.text);
        const TokenList tokens = languages.tokenize(c.language, c.text);
        // This check gets the list with its whitespace tokens, which the comparison below never
        // sees; a gap or overlap in the whitespace would go unnoticed by the comparison alone.
        EXPECT_TRUE(TokensWellFormed(c.text, tokens));
        // "jsx" hands over 1 where the others hand over 0, as its numbering differs: no list in
        // these tests expects kind 1 from "jsx", or kind 0 from another language.
        EXPECT_EQ(Significant(c.text, tokens, std::string(c.language) == "jsx" ? 1 : 0), c.expected);
    }
}

// The same byte gives different tokens by what stands before it. In "cs" a '[' that begins a line
// takes "[Obsolete]" as one token of kind 23, while after "a" it is a single byte of kind 14. In
// "tsx" a '/' after the word "a" is an operator of kind 10, while after '=' it opens "/ab+c/g",
// one token of kind 26.
TEST(TokenizerCasesTest, ContextDecidesLiteralsAttributesRegexAndMarkup)
{
    // Some near misses are wanted as they stand. A "jsx" block of kind 21 after "return" takes the
    // ';' with it when it opens with '<', but leaves it as its own token when it opens with a
    // bracket. In "html" the body of "<script>" is one token of kind 7, while that of "<SCRIPT>"
    // is plain text. In "css" the call "calc(1% - (2px))" is one token, inner brackets included,
    // but "rgb (1)" with its space falls apart, and "#ffff" gets another kind than "#fff".
    ExpectCases({
        { "cs", "$\"a{b}c\"", { { 6, "$\"a{b}c\"" } } },
        { "cs", "$\"{{a}}\\n\"", { { 6, "$\"{{a}}\\n\"" } } },
        { "cs", "@\"x\"\"y\" z", { { 5, "@\"x\"\"y\"" }, { 1, "z" } } },
        { "cs", "x;\n[Obsolete]", { { 1, "x" }, { 16, ";" }, { 23, "[Obsolete]" } } },
        { "cs", "a[0]", { { 1, "a" }, { 14, "[" }, { 8, "0" }, { 14, "]" } } },
        { "cs", "  #if X", { { 20, "#" }, { 2, "if" }, { 22, "X" } } },
        { "cs", "#region A // b", { { 11, "#region A " }, { 9, "// b" } } },
        { "tsx", "a / b / c", { { 1, "a" }, { 10, "/" }, { 1, "b" }, { 10, "/" }, { 1, "c" } } },
        { "tsx", "x = /ab+c/g;", { { 1, "x" }, { 10, "=" }, { 26, "/ab+c/g" }, { 14, ";" } } },
        { "tsx", "`t${x}` y", { { 5, "`t${x}`" }, { 1, "y" } } },
        { "tsx", "@Component.define(", { { 21, "@Component.define" }, { 11, "(" } } },
        { "tsx", "f(<a/>)", { { 19, "f" }, { 11, "(" }, { 22, "<" }, { 23, "a" }, { 22, "/>" }, { 11, ")" } } },
        { "tsx", "a < b", { { 19, "a" }, { 10, "<" }, { 1, "b" } } },
        // Text between markup longer than one sixteen-byte window, ending at a '{', a '<' and the end.
        { "tsx", "<a>0123456789abcdefg{x}</a>",
          { { 22, "<" }, { 23, "a" }, { 22, ">" }, { 25, "0123456789abcdefg" }, { 13, "{" }, { 1, "x" }, { 13, "}" },
            { 22, "<" }, { 22, "/" }, { 23, "a" }, { 22, ">" } } },
        { "tsx", "<a>0123456789abcdef<b/>",
          { { 22, "<" }, { 23, "a" }, { 22, ">" }, { 25, "0123456789abcdef" }, { 22, "<" }, { 23, "b" }, { 22, "/>" } } },
        { "tsx", "<a> 0123456789abcdef0123", { { 22, "<" }, { 23, "a" }, { 22, ">" }, { 25, " 0123456789abcdef0123" } } },
        { "tsx", "<a>                    </a>",
          { { 22, "<" }, { 23, "a" }, { 22, ">" }, { 22, "<" }, { 22, "/" }, { 23, "a" }, { 22, ">" } } },
        { "jsx", "return (<div>{x}</div>);\nx",
          { { 4, "return" }, { 21, "(<div>{x}</div>)" }, { 11, ";" }, { 2, "x" } } },
        { "jsx", "return <a/>; y", { { 4, "return" }, { 21, "<a/>;" }, { 2, "y" } } },
        // A block in brackets ends at its own closing bracket: the other brackets and ';' in it count for nothing.
        { "jsx", "return (f(x); y}) z", { { 4, "return" }, { 21, "(f(x); y})" }, { 2, "z" } } },
        { "jsx", "return {a(); {b)}}; c", { { 4, "return" }, { 21, "{a(); {b)}}" }, { 11, ";" }, { 2, "c" } } },
        // The same over more than one sixteen-byte window, past quotes, templates and comments that hold its bracket.
        { "jsx", "return ( 0123456789abcdef (x) \"a)b\" 0123456789abcdef ) z",
          { { 4, "return" }, { 21, "( 0123456789abcdef (x) \"a)b\" 0123456789abcdef )" }, { 2, "z" } } },
        { "jsx", "return {0123456789abcdef `a}` {b} /* } */ 0123456789abcdef}; y",
          { { 4, "return" }, { 21, "{0123456789abcdef `a}` {b} /* } */ 0123456789abcdef}" }, { 11, ";" },
            { 2, "y" } } },
        { "jsx", "`a${b}c`",
          { { 6, "`" }, { 6, "a" }, { 7, "${" }, { 2, "b" }, { 8, "}" }, { 6, "c" }, { 6, "`" } } },
        { "html", "<p a=\"1\">x</p><script>var a;</script><style>b{}</style>",
          { { 2, "<p" }, { 3, "a" }, { 10, "=" }, { 5, "\"1\"" }, { 9, ">" }, { 1, "x" }, { 2, "</p" }, { 9, ">" },
            { 2, "<script" }, { 9, ">" }, { 7, "var a;" }, { 2, "</script" }, { 9, ">" }, { 2, "<style" }, { 9, ">" },
            { 8, "b{}" }, { 2, "</style" }, { 9, ">" } } },
        { "html", "<SCRIPT>a</SCRIPT>", { { 2, "<SCRIPT" }, { 9, ">" }, { 1, "a" }, { 2, "</SCRIPT" }, { 9, ">" } } },
        { "css", "a:hover { color: #fff; }",
          { { 3, "a" }, { 7, ":hover" }, { 14, "{" }, { 8, "color" }, { 14, ":" }, { 12, "#fff" }, { 14, ";" },
            { 14, "}" } } },
        { "css", "b{c: #ffff calc(1% - (2px)) rgb (1)}",
          { { 3, "b" }, { 14, "{" }, { 8, "c" }, { 14, ":" }, { 15, "#ffff" }, { 13, "calc(1% - (2px))" },
            { 9, "rgb" }, { 14, "(" }, { 10, "1" }, { 14, ")" }, { 14, "}" } } },
    });
}

TEST(TokenizerCasesTest, WordsAndOperatorsFollowTheirTables)
{
    ExpectCases({
        { "cs", "dynamic nint value", { { 2, "dynamic" }, { 2, "nint" }, { 2, "value" } } },
        { "cs", "@class Foo", { { 1, "@class" }, { 22, "Foo" } } },
        { "cs", "a ?\?= b", { { 1, "a" }, { 12, "??" }, { 12, "=" }, { 1, "b" } } },
        { "java", "x >>>= 1", { { 1, "x" }, { 8, ">>>" }, { 8, "=" }, { 6, "1" } } },
        { "java", "non-sealed", { { 1, "non" }, { 8, "-" }, { 2, "sealed" } } },
        { "cpp", "override NULL std::x", { { 2, "override" }, { 1, "NULL" }, { 1, "std" }, { 23, "::" }, { 1, "x" } } },
        { "cpp", "a->b", { { 1, "a" }, { 7, "-" }, { 7, ">" }, { 1, "b" } } },
        { "py", "True true print(x) print", { { 2, "True" }, { 1, "true" }, { 14, "print" }, { 7, "(" }, { 1, "x" },
                                              { 7, ")" }, { 1, "print" } } },
        { "py", "int Exception class self", { { 18, "int" }, { 18, "Exception" }, { 15, "class" }, { 17, "self" } } },
        { "py", "a != b == c", { { 1, "a" }, { 6, "!=" }, { 1, "b" }, { 6, "=" }, { 6, "=" }, { 1, "c" } } },
        { "jsx", "f => useState", { { 2, "f" }, { 18, "=>" }, { 20, "useState" } } },
        { "tsx", "a?.b useState string Promise JSX.Element",
          { { 1, "a" }, { 27, "?." }, { 1, "b" }, { 2, "useState" }, { 2, "string" }, { 3, "Promise" }, { 20, "JSX" },
            { 16, "." }, { 3, "Element" } } },
        { "tsx", "type P = 1; x.type", { { 2, "type" }, { 3, "P" }, { 10, "=" }, { 6, "1" }, { 14, ";" }, { 1, "x" },
                                         { 16, "." }, { 1, "type" } } },
    });
}

// The JSX and TSX code states give the punctuation bytes that start no operator their kinds without asking the
// operator scanner; each must be the token the scanner makes.
TEST(TokenizerCasesTest, PunctuationTakesTheOperatorScannersKinds)
{
    Languages languages;
    for (const char c : std::string_view("()[]{},;:.")) {
        const std::string text(1, c);
        SCOPED_TRACE(text);
        size_t pos = 0;
        // The whole list is compared, so the one-byte text must give exactly one token, not just a
        // first token of the right kind.
        EXPECT_EQ(languages.jsx.tokenize(text), TokenList { languages.jsx.lexOperator(text, pos) });
        // The scanner is handed the variable itself and may have moved it, so it goes back to 0
        // for the second scan to begin at the same byte.
        pos = 0;
        EXPECT_EQ(languages.tsx.tokenize(text), TokenList { languages.tsx.lexOperator(text, pos) });
    }
}

// The JSX and TSX code states make an operator byte that no byte continuing an operator follows a one-byte
// token without asking the operator scanner; before every printable byte, each must begin with the token the
// scanner makes.
TEST(TokenizerCasesTest, OperatorBytesTakeTheOperatorScannersTokens)
{
    Languages languages;
    // An empty list is answered with a made-up token of kind -1 and length 0, so that tokens[0] is
    // never read from a list without tokens.
    auto firstToken = [](const TokenList& tokens) { return tokens.empty() ? HighlightToken { -1, 0, 0 } : tokens[0]; };
    // Runs over the 95 printable ASCII characters. The last increment gives 127, which still fits
    // a signed char, so the loop ends without overflow.
    for (char follower = ' '; follower <= '~'; ++follower) {
        for (const char c : std::string_view("=+-*/%<>!?&|^~;.")) {
            const std::string text { c, follower };
            // These two pairs open a comment, so the tokenizer's first token is not the operator
            // that the scanner would make of the same bytes.
            if (text == "//" || text == "/*")
                continue;
            SCOPED_TRACE("jsx " + text);
            size_t pos = 0;
            // With a follower that continues no operator, as in "+a", the list goes on after the
            // operator, while one call of the scanner gives one token; so only the first is
            // compared.
            EXPECT_EQ(firstToken(languages.jsx.tokenize(text)), languages.jsx.lexOperator(text, pos));
        }
        // TSX's '<' and '/' may open markup, a comment or a regular expression, and a '.' before a digit a number.
        for (const char c : std::string_view("=+-*%>!?&|^~.")) {
            const std::string text { c, follower };
            if (c == '.' && follower >= '0' && follower <= '9')
                continue;
            SCOPED_TRACE("tsx " + text);
            size_t pos = 0;
            EXPECT_EQ(firstToken(languages.tsx.tokenize(text)), languages.tsx.lexOperator(text, pos));
        }
    }
}

// One text goes through six languages to show where each ends a number. "1e-3f" is a single token
// in "cs", "java" and "cpp", loses its "f" in "tsx", and breaks at the '-' in "jsx" and "py". The
// closing "1." keeps its dot in "cpp", "jsx" and "py", and gives it up as a token of its own in
// the other three.
TEST(TokenizerCasesTest, NumbersEndWhereTheLanguageSays)
{
    // The last two cases are about suffixes. "tsx" keeps the 'n' on "10n" but not on "1.5n" or
    // "0xFFn", where it becomes a word; "java" keeps the 'L' on "0b1010L" but not on "1.5L".
    ExpectCases({
        { "cs", "0x1F 1_000 1e-3f 07 1.", { { 8, "0x1F" }, { 8, "1_000" }, { 8, "1e-3f" }, { 8, "07" }, { 8, "1" },
                                            { 18, "." } } },
        { "java", "0x1F 1_000 1e-3f 07 1.", { { 6, "0x1F" }, { 6, "1_000" }, { 6, "1e-3f" }, { 6, "07" }, { 6, "1" },
                                              { 14, "." } } },
        { "tsx", "0x1F 1_000 1e-3f 07 1.", { { 6, "0x1F" }, { 6, "1" }, { 1, "_000" }, { 6, "1e-3" }, { 1, "f" },
                                             { 6, "07" }, { 6, "1" }, { 16, "." } } },
        { "cpp", "0x1F 1_000 1e-3f 07 1.", { { 4, "0" }, { 1, "x1F" }, { 4, "1" }, { 1, "_000" }, { 4, "1e-3f" },
                                             { 4, "07" }, { 4, "1." } } },
        { "jsx", "0x1F 1_000 1e-3f 07 1.", { { 9, "0x1F" }, { 9, "1" }, { 2, "_000" }, { 9, "1e" }, { 11, "-" },
                                             { 9, "3f" }, { 9, "07" }, { 9, "1." } } },
        { "py", "0x1F 1_000 1e-3f 07 1.", { { 4, "0" }, { 1, "x1F" }, { 4, "1" }, { 1, "_000" }, { 4, "1" }, { 1, "e" },
                                            { 6, "-" }, { 4, "3" }, { 1, "f" }, { 4, "07" }, { 4, "1." } } },
        { "tsx", "0o17 10n 1.5n 0xFFn", { { 6, "0o17" }, { 6, "10n" }, { 6, "1.5" }, { 1, "n" }, { 6, "0xFF" }, { 1, "n" } } },
        { "java", "1.5L 0b1010L", { { 6, "1.5" }, { 17, "L" }, { 6, "0b1010L" } } },
    });
}

// The end of the text inside a literal or comment, and deep nesting: tokens run to the end, every byte keeps
// one token, and no tokenizer reaches its iteration cap.
TEST(TokenizerCasesTest, UnterminatedLiteralsAndDeepNestingRunToTheEnd)
{
    // Each row holds a language, a text that ends inside a literal with the kind its last token
    // must have, then a text that ends inside a comment with that kind. The "cs" row wants 4 for
    // the open string and 9 for the open comment.
    const std::vector<std::tuple<const char*, const char*, int32_t, const char*, int32_t>> cases = {
        { "cs", "x = \"abc", 4, "x; /* abc", 9 },         { "java", "x = \"abc", 4, "x; /* abc", 7 },
        { "cpp", "x = \"abc", 3, "x; /* abc", 5 },        { "py", "x = 'abc", 3, "x # abc", 5 },
        { "tsx", "x = \"abc", 4, "x; /* abc", 7 },        { "jsx", "x = \"abc", 5, "x; /* abc", 10 },
        { "css", "a{b: \"abc", 11, "a{} /* abc", 1 },     { "html", "<a href=\"abc", 5, "<p> <!-- abc", 6 },
    };
    Languages languages;
    for (const auto& [language, literal, literalKind, comment, commentKind] : cases) {
        SCOPED_TRACE(language);
        for (const auto& [text, kind] : { std::pair { literal, literalKind }, std::pair { comment, commentKind } }) {
            const TokenList tokens = languages.tokenize(language, text);
            // An ASSERT, not an EXPECT, because back() on an empty list is undefined behaviour and
            // the test must stop before it.
            ASSERT_FALSE(tokens.empty());
            EXPECT_EQ(tokens.back().kind, kind) << text;
            // The last token must reach the final byte: the first "cs" text is 8 bytes long, so a
            // string token that starts at byte 4 has to be 4 long.
            EXPECT_EQ(tokens.back().start + tokens.back().length, std::string_view(text).size()) << text;
        }
        // "jsx" takes a bracket after "return" as the start of one block, so the prefix sends the
        // 200,000 open brackets through the search for a closing bracket that never comes.
        const std::string nested = std::string(language) == "jsx" ? "return " + std::string(200'000, '(')
                                                                    : std::string(200'000, '(');
        // The scan loop reports on stderr, hence this capture. It can enclose the stdout capture
        // that tokenize makes for "cpp", as googletest keeps the two streams apart.
        testing::internal::CaptureStderr();
        const TokenList tokens = languages.tokenize(language, nested);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(TokensWellFormed(nested, tokens));
        EXPECT_EQ(errors.find("exceeded maximum iterations"), std::string::npos) << errors;
        ASSERT_FALSE(tokens.empty());
        EXPECT_EQ(tokens.back().start + tokens.back().length, nested.size());
    }
}

// The inlined loop's guards: a step that does not move is followed by the one-byte token, one that moves back
// stops the loop with the cap line, and an escaping exception ends it with its line (and the loop answers false,
// which a trace line after the loop goes by). The steps before stay.
TEST(TokenizerCasesTest, TheInlinedLoopGuardsItsSteps)
{
    // Hides the Case used by ExpectCases for the length of this test. Besides the fault it holds
    // what must be seen from outside: the positions logged, the exact stderr text and the loop's
    // answer.
    struct Case {
        const char* name;
        std::function<void(size_t&)> fault; // the first step at position 2
        std::vector<size_t> steps;          // where the other steps and the one-byte tokens began
        const char* line;
        bool finished;
    };
    // All runs cover 4 positions. When the step stays at 2, the one-byte callback logs 2 and moves
    // on, and the next step logs 3. When it moves back to 1, the loop ends at once, so neither 1
    // nor 2 is logged again, yet it still answers true. A throw keeps 0 and 1 and answers false.
    const Case cases[] = {
        { "stays", [](size_t&) {}, { 0, 1, 2 /* the one-byte token */, 3 }, "", true },
        { "moves back", [](size_t& pos) { pos = 1; }, { 0, 1 }, "cap\n", true },
        { "throws", [](size_t&) { throw std::runtime_error("bad byte"); }, { 0, 1 }, "failed: bad byte\n", false },
        { "throws no exception", [](size_t&) { throw 3; }, { 0, 1 }, "failed somehow\n", false },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<size_t> steps;
        // Limits the fault to the first visit to position 2. A loop that wrongly came back there
        // would then log an ordinary 2, and the list would differ.
        bool faulted = false;
        testing::internal::CaptureStderr();
        // The arguments are the length, the line for the cap, the prefix put before an exception's
        // what(), the line for anything else thrown, the step, and the callback that makes a
        // one-byte token when the step did not move.
        const bool finished = runInlineScanLoop(
            4, "cap", "failed: ", "failed somehow",
            [&](size_t& pos) {
                if (pos == 2 && !faulted) {
                    faulted = true;
                    // Leaves before the push below, so the faulted step logs nothing itself; in
                    // "stays" the 2 can only come from the other callback.
                    return test.fault(pos);
                }
                steps.push_back(pos);
                ++pos;
            },
            [&](size_t& pos) {
                steps.push_back(pos);
                ++pos;
            });
        EXPECT_EQ(testing::internal::GetCapturedStderr(), test.line);
        EXPECT_EQ(steps, test.steps);
        EXPECT_EQ(finished, test.finished);
    }
}

// The answer is an index into the list, or -1 when the list is empty or holds only tokens of kind
// 0. In the last list the token at index 1 has kind 0 and is passed over, so the answer is 0.
TEST(TokenizerCasesTest, TokenListsAnswerTheirLastSignificantToken)
{
    EXPECT_EQ(lastNonWhitespaceToken({}), -1);
    EXPECT_EQ(lastNonWhitespaceToken({ { 0, 0, 1 }, { 0, 1, 1 } }), -1);
    EXPECT_EQ(lastNonWhitespaceToken({ { 4, 0, 1 }, { 0, 1, 1 } }), 0);
}

} // namespace
} // namespace Kav::Testing
