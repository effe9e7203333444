/*
 * Drives the highlighter through whole documents: a file is opened, highlighted either before the
 * call returns or by a background task, and the document's colour buffer is then inspected. Themes
 * are swapped by replacing the context's settings document, and a red or blue keyword at byte 0
 * shows which theme and which result reached the buffer. Background results are read only after
 * waitForTask.
 */
#include <gtest/gtest.h>

#include "Highlight/Colours/SharedThemeColors.h"
#include "Highlight/TreeSitter/TreeSitterHighlighter.h"
#include "PipelineFixture.h"

namespace Kav::Testing {
namespace {

constexpr HighlightColor Red { 1, 0, 0, 1 };
constexpr HighlightColor Blue { 0, 0, 1, 1 };

nlohmann::json ThemeWithKeyword(HighlightColor keyword)
{
    return { { "treesitter", false }, { "theme", "t" },
             { "themes", { { "t", { { "keyword", { keyword.r, keyword.g, keyword.b, keyword.a } } } } } } };
}

using PipelineTest = PipelineFixture;

TEST_F(PipelineTest, AnOpenedFileIsColouredAtOnceByItsExactExtension)
{
    context.settings.document = ThemeWithKeyword(Red);
    open("a.cs", "class A {}");
    highlighter->highlightContent(document, false, true);
    EXPECT_EQ(document.colors.size(), document.content.size());
    EXPECT_EQ(document.colors[0], Red);

    // The same keyword stands at byte 0, but the upper-case extension matches no language, so it
    // gets the shared text colour instead of red.
    open("b.CS", "class B {}");
    highlighter->highlightContent(document, false, true);
    EXPECT_EQ(document.colors[0], SharedThemeColors::get(SharedThemeColors::Text));
}

TEST_F(PipelineTest, AnEditDuringATaskKeepsOnlyTheNewerResult)
{
    context.settings.document = ThemeWithKeyword(Red);
    std::string big;
    // At least 1 MiB of code makes it likely that the first task is still running when the edit
    // below arrives.
    while (big.size() < (1u << 20))
        big += "int value = Compute(1, \"text\"); // note\n";
    open("big.cs", big);
    highlighter->highlightContent(document, true, false);
    {
        // A running task may use the document, so text and colours are replaced together under its
        // mutex, keeping one colour per byte. The block releases the lock before the highlighter
        // is called again.
        std::lock_guard lock(document.mutex);
        document.content = "int x;";
        document.colors.assign(document.content.size(), HighlightColor {});
    }
    highlighter->cancelPendingHighlight();
    highlighter->highlightContent(document, true, false);
    waitForTask();
    std::lock_guard lock(document.mutex);
    // Six entries match "int x;"; a late result of the large text would show as a wrong size or
    // colour.
    ASSERT_EQ(document.colors.size(), 6u);
    EXPECT_EQ(document.colors[0], Red);
}

TEST_F(PipelineTest, AResultIsCopiedBackOnlyForTheSameFileAndText)
{
    open("a.cs", "class A {}");
    const std::vector<HighlightColor> before = document.colors;
    // Builds a task by hand so that it runs on the test's own thread, with path and content chosen
    // separately to make one of them stale at a time.
    auto task = [&](const std::string& path, const std::string& content) {
        HighlightTask made { highlighter.get(), content, before, path, {}, &document };
        made.request = { highlighter.get(), content, ".cs", path, false };
        return made;
    };
    // Set after opening, so the saved colours hold no red and an accepted result is
    // distinguishable from a rejected one.
    context.settings.document = ThemeWithKeyword(Red);
    highlighter->runHighlightTask(task(root.directory.Path().string() + "/other.cs", document.content));
    EXPECT_EQ(document.colors, before); // the file changed
    highlighter->runHighlightTask(task(explorer().getCurrentFilePath(), "class B {}"));
    EXPECT_EQ(document.colors, before); // the text changed
    highlighter->runHighlightTask(task(explorer().getCurrentFilePath(), document.content));
    EXPECT_EQ(document.colors[0], Red);
}

TEST_F(PipelineTest, RefusedBuffersAndEmptyDocumentsStartNoTask)
{
    KavLogCapture log;
    open("a.cs", "0123456789");
    // Ten bytes with nine colours: the call must log the mismatch and leave the buffer alone.
    document.colors.resize(9);
    const std::vector<HighlightColor> before = document.colors;
    highlighter->highlightContent(document, true, false);
    EXPECT_FALSE(highlighter->isHighlightInProgress());
    EXPECT_EQ(document.colors, before);
    EXPECT_TRUE(log.contains("3 [Editor] Mismatch between content and colors size in highlightContent")) << log.text();

    // Empty text is no mismatch: the nine leftover colours are dropped.
    document.content.clear();
    highlighter->highlightContent(document, true, false);
    EXPECT_TRUE(document.colors.empty());
    EXPECT_FALSE(highlighter->isHighlightInProgress());
}

// A settings change: every language re-reads its theme, the compiled queries are read again, and the open
// document is coloured again in the background.
TEST_F(PipelineTest, ForcedRehighlightTakesTheNewThemeAndQueries)
{
    context.settings.document = ThemeWithKeyword(Red);
    open("a.py", "def f");
    highlighter->highlightContent(document, false, true);
    EXPECT_EQ(document.colors[0], Red);
    context.settings.document = ThemeWithKeyword(Blue);
    highlighter->forceRehighlight(document);
    waitForTask();
    EXPECT_EQ(document.colors[0], Blue);

    // The theme half above needs no grammars and has already been checked when this skips.
    if (!TreeSitterHighlighter::grammarsAvailable())
        GTEST_SKIP() << "the tree-sitter grammars were not fetched (scripts/setup)";
    const std::filesystem::path queries = root.root() / "editor" / "queries";
    std::filesystem::create_directories(queries);
    // Byte 0 of "int x;" belongs to a primitive type, so the capture name in this file alone
    // decides its colour: first the type colour, then, once rewritten, the keyword colour.
    WriteBytes(queries / "cpp.scm", "(primitive_type) @type\n");
    context.settings.document = { { "treesitter", true } };
    open("b.cpp", "int x;");
    highlighter->forceRehighlight(document);
    waitForTask();
    EXPECT_EQ(document.colors[0], SharedThemeColors::get(SharedThemeColors::Type));
    WriteBytes(queries / "cpp.scm", "(primitive_type) @keyword\n");
    highlighter->forceRehighlight(document);
    waitForTask();
    EXPECT_EQ(document.colors[0], SharedThemeColors::get(SharedThemeColors::Keyword));
}

} // namespace
} // namespace Kav::Testing
