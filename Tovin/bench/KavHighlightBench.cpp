/*
 * Measures syntax highlighting of about 1 MiB of text, by the token highlighters and by
 * tree-sitter, each against a cheaper or fuller way of handling the same text. Fixture files are
 * repeated up to size, and the colours go into a vector with one entry per byte that is reused
 * from pass to pass. The token pairs come from one macro over two shared functions. The
 * tree-sitter pairs build on each other: the raw library is the baseline of the full highlight,
 * which in turn is the baseline of the incremental one.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <tree_sitter/api.h>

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

namespace {

// 1 MiB of a language: its test fixture repeated.
std::string OneMebibyteOf(const char* fixture)
{
    std::ifstream stream(std::filesystem::path(TV_KAV_HIGHLIGHT_DATA_DIR) / fixture, std::ios::binary);
    const std::string sample((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    std::string text;
    // Whole copies are appended, so the text ends at a fixture's end and may exceed 1 MiB: a
    // sample of 1,000 bytes is added 1,049 times. The test for an empty sample prevents an endless
    // loop when the fixture could not be read.
    while (!sample.empty() && text.size() < 1048576)
        text += sample;
    return text;
}

// The least a colouring can do: one table lookup and one colour write per byte.
void ClassifyBytes(benchmark::State& state, const char* fixture)
{
    const std::string text = OneMebibyteOf(fixture);
    // Filled from the low three bits of the byte, so that neighbouring entries differ; byte 7
    // gives 1, 2, 4 and 1. The values only have to be written, not shown.
    std::array<Kav::HighlightColor, 256> table;
    for (size_t byte = 0; byte < table.size(); ++byte)
        table[byte] = { float(byte & 1), float(byte & 2), float(byte & 4), 1.0f };
    std::vector<Kav::HighlightColor> colors(text.size());
    for (auto _ : state) {
        // The cast matters where char is signed: a byte of 0x80 or more would otherwise turn into
        // a huge index past the 256 entries.
        for (size_t i = 0; i < text.size(); ++i)
            colors[i] = table[uint8_t(text[i])];
        benchmark::DoNotOptimize(colors.data());
        benchmark::ClobberMemory();
    }
}

// Tokenizing and colouring, the slots already loaded, as every keystroke's task does.
template <typename Highlight>
void TokenizeAndColour(benchmark::State& state, const char* fixture)
{
    const std::string text = OneMebibyteOf(fixture);
    Kav::Settings settings;
    // Built once and kept for all passes, so its construction is not measured.
    Highlight highlight(&settings);
    std::vector<Kav::HighlightColor> colors(text.size());
    // Without a buffer the stream is in a failed state and drops what is written to it, which
    // keeps console output out of the timing. The old buffer is kept to be put back after the
    // loop, or later output through std::cout would be lost too.
    std::streambuf* out = std::cout.rdbuf(nullptr); // the C++ driver's trace lines
    for (auto _ : state) {
        highlight.applyHighlighting(text, colors, 0);
        benchmark::DoNotOptimize(colors.data());
    }
    std::cout.rdbuf(out);
    std::cout.clear();
    state.SetLabel("limit=4");
}

// Makes two plain functions for a language and registers both, since BENCHMARK takes a function's
// name and builds an identifier from it. NAME is pasted into the function names and the reported
// ones: CSharp gives KavTokenizeCSharp/Baseline and KavTokenizeCSharp/Subject. CLASS is looked up
// in Kav.
#define KAV_TOKENIZE_BENCHMARK(NAME, CLASS, FIXTURE)                                                              \
    void KavTokenize##NAME##_Baseline(benchmark::State& state) { ClassifyBytes(state, FIXTURE); }                \
    BENCHMARK(KavTokenize##NAME##_Baseline)->Name("KavTokenize" #NAME "/Baseline")->Unit(benchmark::kMillisecond); \
    void KavTokenize##NAME##_Subject(benchmark::State& state) { TokenizeAndColour<Kav::CLASS>(state, FIXTURE); }  \
    BENCHMARK(KavTokenize##NAME##_Subject)->Name("KavTokenize" #NAME "/Subject")->Unit(benchmark::kMillisecond);

KAV_TOKENIZE_BENCHMARK(CSharp, CSharpHighlight, "sample.cs.in")
KAV_TOKENIZE_BENCHMARK(Cpp, CppHighlight, "sample.cpp.in")
KAV_TOKENIZE_BENCHMARK(Java, JavaHighlight, "sample.java.in")
KAV_TOKENIZE_BENCHMARK(Python, PythonHighlight, "sample.py.in")
KAV_TOKENIZE_BENCHMARK(Jsx, JsxHighlight, "sample.jsx.in")
KAV_TOKENIZE_BENCHMARK(Tsx, TsxHighlight, "sample.tsx.in")
KAV_TOKENIZE_BENCHMARK(Css, CssHighlight, "sample.css.in")
KAV_TOKENIZE_BENCHMARK(Html, HtmlHighlight, "sample.html.in")

std::string ShippedCppQuery()
{
    std::ifstream stream(std::filesystem::path(TV_KAV_RESOURCE_DIR) / "editor/queries/cpp.scm");
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// The raw library: a full parse and every capture of the same query, no colour written.
void KavTreeSitterHighlight_Baseline(benchmark::State& state)
{
    // A null grammar means that there is nothing to parse with, so the benchmark is skipped before
    // any tree-sitter object is made.
    const TSLanguage* cpp = Kav::TreeSitterHighlighter::selectLanguage(".cpp").grammar;
    if (!cpp) {
        state.SkipWithError("the tree-sitter grammars were not fetched (scripts/setup)");
        return;
    }
    const std::string text = OneMebibyteOf("sample.cpp.in");
    const std::string source = ShippedCppQuery();
    uint32_t errorOffset = 0;
    TSQueryError error = TSQueryErrorNone;
    TSQuery* query = ts_query_new(cpp, source.data(), uint32_t(source.size()), &errorOffset, &error);
    TSParser* parser = ts_parser_new();
    ts_parser_set_language(parser, cpp);
    TSQueryCursor* cursor = ts_query_cursor_new();
    for (auto _ : state) {
        // The null argument stands for the previous tree, so every pass parses the text from the
        // start.
        TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(), uint32_t(text.size()));
        ts_query_cursor_exec(cursor, query, ts_tree_root_node(tree));
        TSQueryMatch match;
        uint32_t captures = 0;
        // Adds up the captures of every match, so a node captured by two patterns counts twice.
        // The tree must stay alive until this loop ends, because the cursor walks its nodes.
        while (ts_query_cursor_next_match(cursor, &match))
            captures += match.capture_count;
        benchmark::DoNotOptimize(captures);
        ts_tree_delete(tree);
    }
    ts_query_cursor_delete(cursor);
    ts_parser_delete(parser);
    ts_query_delete(query);
}
BENCHMARK(KavTreeSitterHighlight_Baseline)->Name("KavTreeSitterHighlight/Baseline")->Unit(benchmark::kMillisecond);

// A full parse, as every edit asks for, and the colouring of every capture.
void KavTreeSitterHighlight_Subject(benchmark::State& state)
{
    // Tested before the resource root is changed, so the early return has nothing to put back.
    if (!Kav::TreeSitterHighlighter::grammarsAvailable()) {
        state.SkipWithError("the tree-sitter grammars were not fetched (scripts/setup)");
        return;
    }
    // The same directory that ShippedCppQuery reads from, so that both halves work with the
    // shipped query. It has to be set before the first highlight.
    Kav::setCustomKavResourceRoot(TV_KAV_RESOURCE_DIR);
    const std::string text = OneMebibyteOf("sample.cpp.in");
    Kav::Settings settings;
    std::vector<Kav::HighlightColor> colors(text.size());
    for (auto _ : state) {
        // The last argument is true for a full parse in each pass; the incremental benchmark
        // passes false.
        Kav::TreeSitterHighlighter::highlight(text, colors, ".cpp", settings, "bench.cpp", true);
        benchmark::DoNotOptimize(colors.data());
    }
    Kav::setCustomKavResourceRoot("");
    state.SetLabel("limit=1.3");
}
BENCHMARK(KavTreeSitterHighlight_Subject)->Name("KavTreeSitterHighlight/Subject")->Unit(benchmark::kMillisecond);

// The full-parse highlight above, as the baseline of an incremental one.
void KavTreeSitterIncremental_Baseline(benchmark::State& state) { KavTreeSitterHighlight_Subject(state); }
BENCHMARK(KavTreeSitterIncremental_Baseline)->Name("KavTreeSitterIncremental/Baseline")->Unit(benchmark::kMillisecond);

// One character typed in the middle, then the highlight reuses the previous tree.
void KavTreeSitterIncremental_Subject(benchmark::State& state)
{
    if (!Kav::TreeSitterHighlighter::grammarsAvailable()) {
        state.SkipWithError("the tree-sitter grammars were not fetched (scripts/setup)");
        return;
    }
    Kav::setCustomKavResourceRoot(TV_KAV_RESOURCE_DIR);
    std::string text = OneMebibyteOf("sample.cpp.in");
    Kav::Settings settings;
    std::vector<Kav::HighlightColor> colors(text.size());
    // An untimed first highlight, so that even the first timed pass has a previous tree to start
    // from. The later calls use the same file name.
    Kav::TreeSitterHighlighter::highlight(text, colors, ".cpp", settings, "incremental.cpp", false);
    // Finds the first "items" in the second half of the text; its first letter is the one that
    // gets edited.
    const size_t middle = text.find("items", text.size() / 2);
    bool typed = false;
    for (auto _ : state) {
        // Swaps the letter in place, "jtems" in the first pass and "items" again in the second, so
        // every pass sees a real change. The length stays the same, and colors still has one entry
        // per byte.
        text[middle] = typed ? 'i' : 'j';
        typed = !typed;
        Kav::TreeSitterHighlighter::highlight(text, colors, ".cpp", settings, "incremental.cpp", false);
        benchmark::DoNotOptimize(colors.data());
    }
    Kav::setCustomKavResourceRoot("");
    state.SetLabel("limit=0.5");
}
BENCHMARK(KavTreeSitterIncremental_Subject)->Name("KavTreeSitterIncremental/Subject")->Unit(benchmark::kMillisecond);

} // namespace
