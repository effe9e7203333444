/*
 * Checks the agent's editFile tool from the call to the written file, and the line diff shown for
 * approval. A test scripts the chat service's replies, runs the tool, then compares the returned
 * text, the tracker's pending edits and the bytes on disk. With autoaccept off, an edit is parked
 * under an id until acceptEdit or rejectEdit is called with that id; with it on, the file is
 * written within the call. Configure has to run before the first Edit, since it supplies the
 * endpoint, the key and the autoaccept choice.
 */
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../AgentFixtures.h"
#include "Agent/Edits.h"
#include "Files/FileExplorer.h"
#include "Highlight/Colours/SharedThemeColors.h"
#include "Highlight/TreeSitter/TreeSitterHighlighter.h"
#include "Shell/Services.h"

namespace Kav::Testing {

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path)
{
    // Binary mode keeps the line endings as they are on disk. A file that can't be opened gives an
    // empty string, not an error.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

json MergeReply(const std::string& content, const std::string& finish = "stop")
{
    // The service scripts a body as text, so this object is dumped to a string below. The doubled
    // braces make "choices" an array that holds one object.
    json reply = { { "choices", { { { "message", { { "role", "assistant" }, { "content", content } } },
                                    { "finish_reason", finish } } } } };
    return { { "status", 200 }, { "body", reply.dump() } };
}

class AgentEditsTest : public ::testing::Test {
protected:
    AgentEditsTest() : services(fixture.resources)
    {
        fs::create_directories(fixture.project / "src");
        std::ofstream(fixture.project / "src/a.cpp", std::ios::binary) << "int a;\nint b;\nint c;\n";
        // The tool reports resolved paths, so the expected path is resolved too; a symlink above
        // the temporary directory would otherwise break the comparisons.
        file = fs::weakly_canonical(fixture.project / "src/a.cpp").string();
    }

    void Configure(bool autoAccept)
    {
        fixture.settings(
            json { { "use_openrouter", true }, { "agent_endpoint", services.chatEndpoint() }, { "agent_autoaccept", autoAccept } }
                .dump());
        fixture.ownKey("sk-own");
    }

    // Runs the call on a worker thread, as the agent's request worker does.
    std::string Edit(const std::string& target = "src/a.cpp")
    {
        // get() waits for the worker, so the references captured by the lambda stay valid, and it
        // rethrows here whatever the tool lets escape on that thread.
        return std::async(std::launch::async, [&] {
                   return fixture.agent->toolRunner(
                       "editFile", { { "target_file", target }, { "instructions", "rename b" }, { "code_edit", "int B;" } },
                       fixture.cursor, fixture.document, fixture.signals, fixture.scroll);
               })
            .get();
    }

    void OpenInEditor()
    {
        fixture.context.getFileServices()->getFileExplorer()->openFile(file, fixture.cursor, fixture.document,
                                                                       fixture.signals, fixture.scroll, {}, true);
    }

    AgentFixture fixture;
    // Has to stay below fixture: members are built in declaration order, and this constructor
    // takes fixture.resources.
    ChatServices services;
    std::string file;
};

} // namespace

TEST(AgentDiffTest, LinesComeInOrderWithAddedBeforeTheLineTheyReplace)
{
    // Flattens each line to type:old:new:text. Type 0 is a kept line, 1 an added and 2 a removed
    // one; -1 marks the side on which the line doesn't exist. The text carries its own newline.
    const auto shape = [](const std::vector<DiffLine>& lines) {
        std::string text;
        for (const DiffLine& line : lines)
            text += std::to_string(line.type) + ":" + std::to_string(line.oldLine) + ":" + std::to_string(line.newLine) +
                    ":" + line.text;
        return text;
    };
    EXPECT_EQ(shape(generateDiffFromStrings("a\nb\nc", "a\nB\nc", "f.txt")), "0:1:1:a\n1:-1:2:B\n2:2:-1:b\n0:3:3:c\n");
    // A missing final newline doesn't count as a change: both lines come out as kept.
    EXPECT_EQ(shape(generateDiffFromStrings("a\nb\n", "a\nb", "f.txt")), "0:1:1:a\n0:2:2:b\n");
    EXPECT_EQ(shape(generateDiffFromStrings("", "x\ny\nz\n", "f.txt")), "1:-1:1:x\n1:-1:2:y\n1:-1:3:z\n");
    EXPECT_EQ(shape(generateDiffFromStrings("x\ny\n", "", "f.txt")), "2:1:-1:x\n2:2:-1:y\n");
    EXPECT_EQ(shape(generateDiffFromStrings("a\nb\n", "b\nc\n", "f.txt")), "2:1:-1:a\n0:2:1:b\n1:-1:2:c\n");
}

TEST_F(AgentEditsTest, AnEditWaitsForApprovalAndAcceptingWritesItAsOneUndoStep)
{
    if (!TreeSitterHighlighter::grammarsAvailable())
        GTEST_SKIP() << "the tree-sitter grammars were not fetched (scripts/setup)";
    fs::create_directories(fixture.resources.root() / "editor/queries");
    fs::copy_file(fs::path(TV_KAV_RESOURCE_DIR) / "editor/queries/cpp.scm", fixture.resources.root() / "editor/queries/cpp.scm");
    Configure(false);
    // The file is opened first so that accepting the edit has a document and an undo history to
    // update.
    OpenInEditor();
    services.scriptChat({ MergeReply("int a;\nint B;\nint c;\n") });
    const std::string result = Edit();
    std::smatch match;
    // Group 1 is the id, five digits without a leading zero after "edit_"; group 2 is the resolved
    // path of the edited file.
    ASSERT_TRUE(std::regex_match(result, match, std::regex("PENDING_APPROVAL:(edit_[1-9][0-9]{4}):(.*)"))) << result;
    EXPECT_EQ(match[2].str(), file);
    EXPECT_EQ(ReadText(file), "int a;\nint b;\nint c;\n");
    EXPECT_TRUE(fixture.agent->hasPendingEdits());
    EXPECT_TRUE(fixture.agent->hasPendingEdit(file));
    EXPECT_EQ(fixture.agent->editTracker.takePendingApprovalPath(), file);

    const std::string id = match[1].str();
    {
        // The map of pending edits is read under its mutex. The block ends the lock before the
        // tracker is called again below.
        std::lock_guard lock(fixture.agent->editTracker.pendingEditsMutex);
        const PendingEdit& edit = fixture.agent->editTracker.pendingEdits.at(id);
        EXPECT_EQ(edit.diffText, "int a;\nint B;\nint b;\nint c;\n");
        // Lines of the old text in its syntax colours ("int" a type, "a" a variable), added lines grey.
        ASSERT_EQ(edit.diffColours.size(), edit.diffText.size());
        // Each diff line is seven characters with its newline, so offset 0 starts the kept line, 7
        // the added one and 14 the deleted one. Offset 4 is the variable's name in the first line.
        EXPECT_EQ(edit.diffColours[0], SharedThemeColors::get(SharedThemeColors::Type));
        EXPECT_EQ(edit.diffColours[4], SharedThemeColors::get(SharedThemeColors::Variable));
        EXPECT_EQ(edit.diffColours[7], (HighlightColor { 0.7f, 0.7f, 0.7f, 1.0f }));
        EXPECT_EQ(edit.diffColours[14], SharedThemeColors::get(SharedThemeColors::Type)); // the deleted line
    }
    const json request = json::parse(services.chatRequests()[0]["body"].get<std::string>());
    EXPECT_EQ(request["model"], "morph/morph-v3-fast");
    EXPECT_EQ(request["messages"][0]["content"],
              "<instruction>rename b</instruction>\n<code>int a;\nint b;\nint c;\n</code>\n<update>int B;</update>");

    // While one edit waits, a second call is turned away before it reaches the chat service, so
    // the request count stays at one.
    EXPECT_TRUE(Edit().starts_with("WAITING: Previous edit pending approval."));
    EXPECT_EQ(services.chatRequests().size(), 1u);

    FileExplorer& explorer = *fixture.context.getFileServices()->getFileExplorer();
    // Taken before the accept, so that the check below proves exactly one new undo step, however
    // many opening the file had left.
    const size_t undoBefore = explorer.undoHistories[file].undoStack.size();
    std::string error;
    ASSERT_TRUE(fixture.agent->editTracker.acceptEdit(id, fixture.cursor, fixture.document, error)) << error;
    EXPECT_EQ(ReadText(file), "int a;\nint B;\nint c;\n");
    EXPECT_EQ(fixture.document.content, "int a;\nint B;\nint c;\n");
    EXPECT_EQ(explorer.undoHistories[file].undoStack.size(), undoBefore + 1);
    EXPECT_FALSE(fixture.agent->hasPendingEdits());
}

TEST_F(AgentEditsTest, RejectingLeavesTheFileAndAutoacceptWritesAtOnce)
{
    Configure(false);
    services.scriptChat({ MergeReply("changed\n"), MergeReply("auto\n") });
    const std::string result = Edit();
    ASSERT_TRUE(result.starts_with("PENDING_APPROVAL:edit_")) << result;
    // "PENDING_APPROVAL:" is 17 characters long, and "edit_" with five digits makes the 10 of the
    // id.
    EXPECT_TRUE(fixture.agent->editTracker.rejectEdit(result.substr(17, 10)));
    EXPECT_FALSE(fixture.agent->hasPendingEdits());
    EXPECT_EQ(ReadText(file), "int a;\nint b;\nint c;\n");

    // The second scripted reply is still unused here. Rejecting has cleared the pending edit, so
    // this call isn't answered with WAITING.
    Configure(true);
    EXPECT_EQ(Edit(), "SUCCESS: Successfully applied edit to src/a.cpp: rename b");
    EXPECT_EQ(ReadText(file), "auto\n");
    EXPECT_FALSE(fixture.agent->hasPendingEdits());
}

TEST_F(AgentEditsTest, AReplyCutShortOrFailedChangesNothing)
{
    const std::string cut = "ERROR: the merged file was cut short (finish_reason 'length'); nothing changed.";
    // A cut reply must be refused in both modes; with autoaccept on, a mistake would overwrite the
    // file with its first line.
    for (const bool autoAccept : { false, true }) {
        Configure(autoAccept);
        services.scriptChat({ MergeReply("int a;\n", "length") });
        EXPECT_EQ(Edit(), cut);
        EXPECT_EQ(ReadText(file), "int a;\nint b;\nint c;\n");
        EXPECT_FALSE(fixture.agent->hasPendingEdits());
    }
    // Autoaccept is still on from the loop's last pass, so any of these failures that wrote
    // something would show in the file at the end.
    services.scriptChat({ { { "status", 500 }, { "body", "down" } }, MergeReply("") });
    EXPECT_EQ(Edit(), "ERROR: HTTP request failed with status 500: down");
    EXPECT_EQ(Edit(), "ERROR: Empty response from OpenRouter Morph API.");
    EXPECT_EQ(Edit("src/none.cpp"), "ERROR: File '" + fs::weakly_canonical(fixture.project).string() +
                                        "/src/none.cpp' does not exist.");
    EXPECT_EQ(ReadText(file), "int a;\nint b;\nint c;\n");
}

} // namespace Kav::Testing
