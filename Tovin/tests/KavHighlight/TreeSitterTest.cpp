/*
 * Checks the colours that TreeSitterHighlighter paints into a buffer with one entry per byte, and
 * how it reuses an earlier parse. A test usually writes a small query file into the fixture's
 * resource root, runs the fixture's highlight() on a text and looks up colours by byte offset. The
 * highlighter is called through static functions, so its query cache and the record behind
 * lastParse() outlive a single call; the fixture clears the cache around each test. The path
 * passed to highlight() names the document, which decides whether a parse can build on the one
 * before.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Core/ResourceRoot.h"
#include "HighlightFixtures.h"
#include "Highlight/Colours/SharedThemeColors.h"
#include "Highlight/TreeSitter/Grammars.h"
#include "Highlight/TreeSitter/TreeSitterHighlighter.h"
#include "KavFixtures.h"

namespace Kav::Testing {
namespace {

using S = SharedThemeColors;
// Fills the buffer before each highlight, so a byte that still has this value afterwards counts as
// not painted.
constexpr HighlightColor Untouched { 0, 0, 0, 0 };

// A resource root for the query files of each test, and settings with the built-in colours.
class TreeSitterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp at once; googletest then leaves out the test body but
        // still calls TearDown.
        if (!TreeSitterHighlighter::grammarsAvailable())
            GTEST_SKIP() << "the tree-sitter grammars were not fetched (scripts/setup)";
        // The tests put different rules under the same name, "cpp.scm", so a query kept from an
        // earlier test would colour this one by the wrong rules.
        TreeSitterHighlighter::clearQueryCache();
        S::markStale();
    }
    // Runs before the fixture's root is destroyed, so no query read from that root stays cached
    // for later tests.
    void TearDown() override { TreeSitterHighlighter::clearQueryCache(); }

    // Must give the same path that the highlighter works out for "editor/queries/" plus the name;
    // the first test compares it with getQueriesPath.
    std::filesystem::path queryFile(const std::string& file) const
    {
        return root.root() / "editor" / "queries" / file;
    }
    void writeQuery(const std::string& file, const std::string& text) const
    {
        // The folders have to exist before the file can be written; create_directories accepts
        // folders that are already there, so a test may write several times.
        std::filesystem::create_directories(queryFile(file).parent_path());
        WriteBytes(queryFile(file), text);
    }
    // Passing full as false lets a call build on the previous parse of the same path; the default
    // asks for a whole highlight. Offsets from content.find() index straight into the result.
    std::vector<HighlightColor> highlight(const std::string& content, const std::string& extension,
                                          const std::string& path, bool full = true)
    {
        std::vector<HighlightColor> colors(content.size(), Untouched);
        TreeSitterHighlighter::highlight(content, colors, extension, settings, path, full);
        return colors;
    }

    ResourceRootFixture root;
    Settings settings;
};

TEST_F(TreeSitterTest, ExtensionsChooseTheirGrammarExactly)
{
    writeQuery("cpp.scm", "(primitive_type) @type\n");
    EXPECT_EQ(TreeSitterHighlighter::selectLanguage(".cpp").grammar, Grammars::cpp());
    EXPECT_EQ(TreeSitterHighlighter::selectLanguage(".cpp").queryPath, "editor/queries/cpp.scm");
    EXPECT_EQ(TreeSitterHighlighter::selectLanguage(".tscene").grammar, Grammars::yaml());
    EXPECT_EQ(TreeSitterHighlighter::selectLanguage(".tscene").queryPath, "editor/queries/yaml.scm");
    EXPECT_EQ(TreeSitterHighlighter::getQueriesPath("editor/queries/cpp.scm"), queryFile("cpp.scm").string());

    const std::vector<HighlightColor> colors = highlight("int x;", ".cpp", "a.cpp");
    EXPECT_EQ(colors[0], S::get(S::Type));
    // The match is by exact case, so ".CPP" finds no grammar just like an unknown or empty
    // extension, and all six bytes of "int x;" keep their fill.
    for (const char* extension : { ".CPP", ".xyz", "" }) {
        EXPECT_EQ(TreeSitterHighlighter::selectLanguage(extension).grammar, nullptr) << extension;
        EXPECT_EQ(highlight("int x;", extension, "a.cpp"), std::vector<HighlightColor>(6, Untouched)) << extension;
    }
}

TEST_F(TreeSitterTest, LaterCapturesWinButWeakOnesKeepAClaimedStart)
{
    // The "f" of the call is caught by the second pattern as a function and again by the third as
    // a variable, and must stay a function. The "x" is caught by the third alone and becomes a
    // variable.
    writeQuery("cpp.scm", "(primitive_type) @type\n"
                          "(call_expression function: (identifier) @function)\n"
                          "(identifier) @variable\n"
                          "(number_literal) @punctuation.bracket\n");
    const std::string code = "void g() { f(x, 1); }";
    const std::vector<HighlightColor> colors = highlight(code, ".cpp", "precedence.cpp");
    EXPECT_EQ(colors[0], S::get(S::Keyword)); // "void" captured as a type
    EXPECT_EQ(colors[code.find("f(")], S::get(S::Function));
    EXPECT_EQ(colors[code.find("x,")], S::get(S::Variable));
    EXPECT_EQ(colors[code.find("1)")], S::get(S::Text)); // a name the table does not know
    // No pattern catches the '{', yet it gets the text colour and not the fill: a highlight that
    // succeeds also paints what the query leaves out.
    EXPECT_EQ(colors[code.find('{')], S::get(S::Text));
}

TEST_F(TreeSitterTest, EditsReparseTheChangedMiddleOnly)
{
    writeQuery("cpp.scm", "(identifier) @variable\n(number_literal) @number\n");
    // The line is 11 bytes with its newline, and 89 spaces bring it to 100, the offset that the
    // append below is checked against.
    const std::string first = "int a = 1;\n" + std::string(89, ' ');
    ASSERT_EQ(first.size(), 100u);
    highlight(first, ".cpp", "edit.cpp", false);
    EXPECT_FALSE(TreeSitterHighlighter::lastParse().incremental);

    const std::vector<HighlightColor> appended = highlight(first + "x", ".cpp", "edit.cpp", false);
    // The record is copied, as the next highlight replaces what lastParse() answers. Adding one
    // byte at the end removes nothing, so start and oldEnd are both 100 and newEnd is 101.
    const TreeSitterHighlighter::ParseRecord append = TreeSitterHighlighter::lastParse();
    EXPECT_TRUE(append.incremental);
    EXPECT_EQ(append.start, 100u);
    EXPECT_EQ(append.oldEnd, 100u);
    EXPECT_EQ(append.newEnd, 101u);

    // The same text again still counts as incremental, but is recorded as the whole range from 0
    // to 101, not as an empty edit.
    EXPECT_EQ(highlight(first + "x", ".cpp", "edit.cpp", false), appended);
    const TreeSitterHighlighter::ParseRecord same = TreeSitterHighlighter::lastParse();
    EXPECT_TRUE(same.incremental);
    EXPECT_EQ(same.start, 0u);
    EXPECT_EQ(same.oldEnd, 101u);
    EXPECT_EQ(same.newEnd, 101u);

    highlight(first, ".cpp", "other.cpp", false); // another document starts over
    EXPECT_FALSE(TreeSitterHighlighter::lastParse().incremental);
}

// An incremental highlight paints again only the lines its edit changed; after each edit its colours equal a
// full highlight of the same text, also where the edit changes the syntax far past itself.
TEST_F(TreeSitterTest, IncrementalColoursEqualAFullHighlight)
{
    std::filesystem::create_directories(queryFile("cpp.scm").parent_path());
    std::filesystem::copy_file(std::filesystem::path(TV_KAV_RESOURCE_DIR) / "editor/queries/cpp.scm", queryFile("cpp.scm"));
    const std::string sample = ReadBytes(std::filesystem::path(TV_TEST_DATA_DIR) / "sample.cpp.in");
    // Three copies leave plenty of text before and after an edit in the middle one, where colours
    // painted too sparingly would show.
    std::string text = sample + sample + sample;
    highlight(text, ".cpp", "typed.cpp", false);
    const size_t middle = sample.size() + sample.size() / 2;
    // The edits build on one another and their order matters: the third removes the two bytes that
    // the second put in, and the fifth begins at the quote that the fourth put in.
    const struct {
        const char* what;
        size_t at;
        size_t erase;
        std::string insert;
    } edits[] = {
        { "a letter typed", middle, 0, "x" },
        { "a comment opened", middle, 0, "/*" },
        { "the comment closed again", middle, 2, "" },
        { "a string opened", sample.size(), 0, "\"" },
        { "a line deleted", sample.size(), sample.find('\n') + 1, "" },
        { "text appended", std::string::npos, 0, "\nint tail() { return 1; }\n" },
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        // string::replace throws when the position lies past the end, so npos is cut down to the
        // text's size, which turns the last edit into an append.
        text.replace(std::min(edit.at, text.size()), edit.erase, edit.insert);
        const std::vector<HighlightColor> typed = highlight(text, ".cpp", "typed.cpp", false);
        // Has to come before the comparison, whose highlight of "fresh.cpp" replaces the record of
        // the typed document's parse.
        ASSERT_TRUE(TreeSitterHighlighter::lastParse().incremental);
        EXPECT_EQ(typed, highlight(text, ".cpp", "fresh.cpp", true));
        highlight(text, ".cpp", "typed.cpp", false); // the typed document again (parsed whole), then edited
    }
}

TEST_F(TreeSitterTest, QueryProblemsAndEmptyContentLeaveTheBufferAndAreLogged)
{
    KavLogCapture log;
    EXPECT_EQ(highlight("int x;", ".cpp", "missing.cpp"), std::vector<HighlightColor>(6, Untouched));
    EXPECT_TRUE(log.contains("Failed to open query file: ")) << log.text();

    // The cache is not cleared after the missing file, so the failed open must not be remembered,
    // or this query would never be read. The '(' is byte 0, so the unknown node name is reported
    // at offset 1.
    writeQuery("cpp.scm", "(no_such_node) @keyword\n");
    EXPECT_EQ(highlight("int x;", ".cpp", "broken.cpp"), std::vector<HighlightColor>(6, Untouched));
    EXPECT_TRUE(log.contains("Query error (2) at offset 1")) << log.text();

    std::vector<HighlightColor> none;
    TreeSitterHighlighter::highlight("", none, ".cpp", settings, "empty.cpp", true);
    EXPECT_TRUE(log.contains("3 [Editor] No content to parse!")) << log.text();
}

TEST_F(TreeSitterTest, EveryShippedQueryCompilesForItsGrammar)
{
    // Replaces the fixture's root with the shipped resources, so the real query files are compiled
    // here.
    setCustomKavResourceRoot(TV_KAV_RESOURCE_DIR);
    KavLogCapture log;
    for (const char* extension : { ".c", ".cpp", ".py", ".cs", ".json", ".sh", ".toml", ".yaml" }) {
        const std::vector<HighlightColor> colors = highlight("x", extension, std::string("shipped") + extension);
        // One byte is enough: a query that fails to open or compile leaves the fill in place, as
        // the test above shows, and the log says why.
        EXPECT_NE(colors[0], Untouched) << extension << "\n" << log.text();
    }
    EXPECT_FALSE(log.contains("Query error") || log.contains("Failed to open")) << log.text();
    // The macro has to expand to a string literal, since it is joined to the text before it by
    // standing next to it.
    EXPECT_TRUE(log.contains("1 [Editor] Using custom resource path: " TV_KAV_RESOURCE_DIR)) << log.text();
}

} // namespace
} // namespace Kav::Testing
