// The editor's syntax highlighting over any bytes: the eight hand-written tokenizers and their colouring
// drivers, and the tree-sitter highlighter. Tokens stay inside the text, in order and without overlap; every
// colour buffer keeps one entry per byte; no tokenizer reaches its iteration cap.
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "Core/ResourceRoot.h"
#include "Highlight/Colours/SharedThemeColors.h"
#include "Highlight/Tokens/CSharpHighlight.h"
#include "Highlight/Tokens/CppHighlight.h"
#include "Highlight/Tokens/CssHighlight.h"
#include "Highlight/Tokens/HtmlHighlight.h"
#include "Highlight/Tokens/JavaHighlight.h"
#include "Highlight/Tokens/JsxHighlight.h"
#include "Highlight/Tokens/PythonHighlight.h"
#include "Highlight/Tokens/TsxHighlight.h"
#include "Highlight/TreeSitter/TreeSitterHighlighter.h"
#include "Settings/Settings.h"
#include "Support/FuzzTarget.h"

namespace Tovin::Fuzzing {

namespace {

    // Run feeds the input as text to eight tokenizers kept in one Highlighters object, then to the
    // tree-sitter highlighter. Setup must come first: it sets the resource root and builds the
    // object, which Run dereferences without a check. Exercise takes one tokenizer through both
    // its token list and its colouring, and Check turns a broken rule into a message and an abort.
    // While the tokenizers run, std::cerr is captured, because the text written there is how a
    // reached cap is recognised.
    struct Highlighters {
        // Declared first, so it is constructed before the highlighters that receive its address
        // and destroyed after them.
        Kav::Settings settings;
        Kav::CSharpHighlight csharp { &settings };
        Kav::CppHighlight cpp { &settings };
        Kav::JavaHighlight java { &settings };
        Kav::PythonHighlight python { &settings };
        Kav::JsxHighlight jsx { &settings };
        Kav::TsxHighlight tsx { &settings };
        Kav::CssHighlight css { &settings };
        Kav::HtmlHighlight html { &settings };
    };

    // One set serves all runs, so whatever state a highlighter keeps carries over from one input
    // to the next.
    Highlighters* s_Highlighters = nullptr;

    void Check(bool condition, const char* what)
    {
        if (!condition) {
            // Written with fprintf and not through std::cerr, which Run has redirected while
            // Exercise makes its checks; the message would otherwise be lost in the abort.
            std::fprintf(stderr, "KavHighlight: %s\n", what);
            std::abort();
        }
    }

    void CheckTokens(std::string_view text, const Kav::TokenList& tokens)
    {
        // Holds where the previous token stopped; the next may begin exactly there. Over 5 bytes,
        // a token at 0 of length 3 and one at 3 of length 2 pass. A second token starting at 2
        // would overlap, and one at 3 of length 3 would end at 6, past the text.
        uint64_t end = 0;
        for (const Kav::HighlightToken& token : tokens) {
            Check(token.start >= end, "tokens out of order or overlapping");
            Check(token.start + token.length <= text.size(), "a token past the end of the text");
            end = token.start + token.length;
        }
    }

    template <typename Highlight>
    void Exercise(Highlight& highlight, const std::string& content)
    {
        CheckTokens(content, highlight.tokenize(content));
        std::vector<Kav::HighlightColor> colors(content.size());
        highlight.applyHighlighting(content, colors, 0);
        Check(colors.size() == content.size(), "a colour buffer not one entry per byte");
    }

} // namespace

void Setup()
{
    Kav::setCustomKavResourceRoot(TV_KAV_RESOURCE_DIR);
    s_Highlighters = new Highlighters();
}

void Run(std::span<const uint8_t> input)
{
    const std::string content(AsText(input));
    Highlighters& h = *s_Highlighters;
    std::ostringstream errors;
    // The old buffer has to be put back before errors is destroyed at the end of Run, or std::cerr
    // would keep pointing at a dead buffer.
    std::streambuf* err = std::cerr.rdbuf(errors.rdbuf());
    std::streambuf* out = std::cout.rdbuf(nullptr); // the C++ tokenizer's progress lines
    Exercise(h.csharp, content);
    Exercise(h.cpp, content);
    Exercise(h.java, content);
    Exercise(h.python, content);
    Exercise(h.jsx, content);
    Exercise(h.tsx, content);
    Exercise(h.css, content);
    Exercise(h.html, content);
    std::cout.rdbuf(out);
    std::cout.clear();
    std::cerr.rdbuf(err);
    Check(errors.str().find("exceeded maximum iterations") == std::string::npos, "a tokenizer reached its cap");

    static const char* Extensions[] = { ".cpp", ".c", ".py", ".cs", ".json", ".sh", ".toml", ".yaml" };
    // The first byte picks the extension and also stays part of the text. An input starting with
    // 'a' (97) gives 97 % 8 = 1, so ".c"; an empty one takes ".cpp".
    const char* extension = Extensions[input.empty() ? 0 : input[0] % std::size(Extensions)];
    std::vector<Kav::HighlightColor> colors(content.size());
    // The parity of the length sets the last flag, so inputs reach both of its values without
    // spending a byte on it.
    Kav::TreeSitterHighlighter::highlight(content, colors, extension, h.settings, "fuzz", input.size() % 2 == 0);
    Check(colors.size() == content.size(), "the tree-sitter highlighter resized the buffer");
}

void WriteSeeds(SeedWriter& seeds)
{
    for (const char* name : { "sample.cs.in", "sample.cpp.in", "sample.java.in", "sample.py.in", "sample.jsx.in",
                              "sample.tsx.in", "sample.css.in", "sample.html.in" })
        seeds.AddFixture(std::filesystem::path("Tovin/tests/KavHighlight/data") / name);
    seeds.Add("nesting.jsx", "return ((((({`${`${x}`}`}))))");
    seeds.Add("unterminated.cs", "$\"a{\"b");
    seeds.Add("markup.tsx", "x = <a b={<c/>}>t{/* c */}</a></>");
}

} // namespace Tovin::Fuzzing
