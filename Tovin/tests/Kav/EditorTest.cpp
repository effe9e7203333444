/*
 * Exercises the editor through a headless context: file tabs, jumps to a location, byte order mark
 * detection and the wiring of services. The tests build real files in temporary directories and a
 * KavContext, then act by calling a component directly or by emitting an event, and read the
 * resulting public state. Services exist once ensureServicesInitialized or getEditor has run. The
 * last test swaps in its own agent through a factory shared by the whole process, so it has to put
 * the empty factory back before it ends.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Core/EditorEvents.h"
#include "Files/EditorTabs.h"
#include "Files/FileExplorer.h"
#include "Files/FileTree.h"
#include "KavFixtures.h"
#include "Shell/Editor.h"
#include "Shell/EditorAgent.h"
#include "Shell/KavContext.h"
#include "Shell/Services.h"

namespace Kav {
namespace {

TEST(KavEditorTabsTest, SpellingsOfOneFileShareATab)
{
    Tovin::Testing::TempDirectory directory;
    // Gives the "a/../b.cpp" spelling below a real directory to pass through.
    std::filesystem::create_directory(directory.Path() / "a");
    Testing::WriteBytes(directory.Path() / "b.cpp", "b");
    std::filesystem::create_symlink(directory.Path() / "b.cpp", directory.Path() / "link.cpp");
    KavContext context;
    context.ensureServicesInitialized();
    EditorTabs tabs(*context.getFileServices(), nullptr, context.settings);
    EditorViewState view;
    view.scrollX = 4.0f;
    tabs.activateTab((directory.Path() / "b.cpp").string(), 0, view);
    // Neither "Terminal" nor the empty path gets a tab, so the count checked below stays at one.
    tabs.activateTab("Terminal", 0, view);
    tabs.activateTab("", 0, view);
    ASSERT_EQ(tabs.tabs.size(), 1u);
    EXPECT_EQ(tabs.findTab((directory.Path() / "a" / ".." / "b.cpp").string()), 0);
    EXPECT_EQ(tabs.findTab((directory.Path() / "link.cpp").string()), 0);
    // A path that merely ends in "terminal" is an ordinary file name, here one without a tab,
    // hence -1.
    EXPECT_EQ(tabs.findTab((directory.Path() / "terminal").string()), -1);

    // The caret and view passed in belong to the tab being left: 7 and scrollX 4 are stored in tab
    // 0 while c.cpp becomes active.
    tabs.activateTab((directory.Path() / "c.cpp").string(), 7, view);
    EXPECT_EQ(tabs.tabs[0].cursorPosition, 7);
    EXPECT_FLOAT_EQ(tabs.tabs[0].savedView[0], 4.0f);
    EXPECT_FALSE(tabs.tabs[0].isActive);
    // Cleared so that the check below proves the return to tab 0 raised the flag again.
    tabs.selectionChanged = false;
    tabs.activateTab((directory.Path() / "link.cpp").string(), 2, view);
    EXPECT_EQ(tabs.activeIndex, 0);
    EXPECT_EQ(tabs.requestedIndex, 0);
    EXPECT_TRUE(tabs.selectionChanged);
    EXPECT_EQ(tabs.tabs[0].cursorPosition, 7); // not reset by coming back
}

TEST(KavEditorTest, OpenAtLocationOnTheCurrentFileMovesTheCaret)
{
    Tovin::Testing::TempDirectory directory;
    const std::string path = (directory.Path() / "loc.txt").string();
    Testing::WriteBytes(path, "a\nbc\nde");
    KavContext context;
    Editor& editor = context.getEditor();
    context.events.openAtLocation.emit(path, 1, 1); // another file: opens it, the jump pending
    EXPECT_TRUE(editor.scroll.pendingJump.active);
    // The event counts lines from 1 and the pending jump from 0.
    EXPECT_EQ(editor.scroll.pendingJump.line, 0);

    const std::tuple<int, int, int32_t> cases[] = { { 3, 2, 6 }, { 1, 1, 0 }, { 0, -5, 0 }, { 9, 1, 7 }, { 2, 40, 7 } };
    for (const auto& [line, column, position] : cases) {
        // Reset in each round, otherwise the flag left by the previous case would satisfy the
        // check.
        editor.scroll.scrollToCursor = false;
        context.events.openAtLocation.emit(path, line, column);
        EXPECT_EQ(editor.cursor.position, position) << line << ":" << column;
        EXPECT_EQ(editor.cursor.selectionStart, position);
        EXPECT_TRUE(editor.scroll.scrollToCursor);
    }
    context.events.toggleEditorFlag.emit();
    context.events.toggleEditorFlag.emit();
    EXPECT_FALSE(editor.viewToggle);
}

TEST(KavEditorTest, ByteOrderMarkLength)
{
    // The mark counts when its three bytes are complete: two bytes or a wrong third one give 0,
    // and text after the mark does not change the 3.
    const std::pair<std::string, int32_t> cases[] = {
        { "\xEF\xBB\xBF", 3 }, { "\xEF\xBB", 0 }, { "\xEF\xBB\xBE", 0 }, { "", 0 }, { "\xEF\xBB\xBFx", 3 }
    };
    for (const auto& [content, length] : cases) {
        DocumentState document;
        document.content = content;
        EXPECT_EQ(detectUtf8BomLength(document), length);
    }
}

// An agent holding one pending edit, counting conversation loads.
class PendingAgent : public EditorAgent {
public:
    explicit PendingAgent(int& loads) : loads(loads) {}
    bool hasPendingEdits() override { return true; }
    bool hasPendingEdit(const std::string& path) override { return path == "pending.cpp"; }
    void loadLatestConversation() override { ++loads; }
    // A reference to the test's own counter, so the count can be read after the context is gone;
    // the counter must outlive the agent.
    int& loads;
};

TEST(KavContextTest, ServicesAreMadeOnceAndWired)
{
    int loads = 0;
    // Has to be installed before the context makes its editor, since that is where the agent is
    // put to use.
    EditorAgent::setFactory([&](Settings&, FileServices&, LSPServices&, KavCallbacks&, EditorEvents&) {
        return std::make_unique<PendingAgent>(loads);
    });
    {
        KavContext context;
        EXPECT_EQ(context.getFileServices(), nullptr);
        context.ensureServicesInitialized();
        FileServices* files = context.getFileServices();
        AppServices* app = context.getAppServices();
        // A second call must keep the existing objects, because other parts already hold raw
        // pointers to them, as the settings do below.
        context.ensureServicesInitialized();
        EXPECT_EQ(context.getFileServices(), files);
        EXPECT_EQ(context.getAppServices(), app);
        EXPECT_EQ(app->getFont(), app->getFont());
        EXPECT_EQ(app->getKeyBindings()->fileName, "keybinds.json");
        EXPECT_EQ(context.getLspServices()->keyBindings, app->getKeyBindings());
        EXPECT_EQ(context.getLspServices()->getClient(), nullptr); // no language-server library installed
        EXPECT_EQ(context.settings.font, app->getFont());
        EXPECT_EQ(context.settings.fileExplorer, files->getFileExplorer());

        Editor& editor = context.getEditor();
        EXPECT_EQ(&context.getEditor(), &editor);
        // The explorer answers from the agent, so "pending.cpp" is reported although no such file
        // exists.
        EXPECT_TRUE(files->getFileExplorer()->hasPendingEdit("pending.cpp"));
        EXPECT_FALSE(files->getFileExplorer()->hasPendingEdit("other.cpp"));
        EXPECT_TRUE(editor.viewState.hasPendingAgentEdits());
        EXPECT_TRUE(files->getFileTree()->changedFilesSupplier().empty());

        // One workspace subscription of the context and one of the editor.
        EXPECT_EQ(context.events.workspaceOpened.subscriberCount(), 2u);
        // Two subscribers receive the event, yet the conversation is loaded once.
        context.events.workspaceOpened.emit("");
        EXPECT_EQ(loads, 1);
    }
    // The factory captured loads by reference, so leaving it in place would let a later context
    // write to a dead local.
    EditorAgent::setFactory({});
}

} // namespace
} // namespace Kav
