/*
 * Times five pieces of the agent's work in pairs: a Baseline that does the bare library or
 * hand-written work, and a Subject that runs the agent's own code on matching data. Texts, files
 * and hosts are prepared before the timed loop, so the loop holds the work being compared.
 * Subjects that need an agent build an AgentHost, which owns a scratch directory, a context and
 * the agent, and sets the process's current context for as long as it lives. A Subject's "limit="
 * label is the largest multiple of its Baseline's time it may take.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <git2.h>
#include <nlohmann/json.hpp>

#include "Agent/Conversation.h"
#include "Agent/Stream.h"
#include "Agent/StreamingContext.h"
#include "Agent/Tools/FileTools.h"
#include "Core/CurrentContext.h"
#include "Core/ResourceRoot.h"
#include "Files/FileExplorer.h"
#include "Highlight/TreeSitter/TreeSitterHighlighter.h"
#include "Settings/Settings.h"
#include "Shell/KavContext.h"
#include "Shell/Services.h"

namespace {

using json = nlohmann::json;

// A scratch directory for one benchmark, removed after.
struct AgentScratch {
    std::filesystem::path path;
    AgentScratch()
    {
        // mkdtemp writes the chosen name over the six X's in the buffer it is given, so the
        // pattern must be a modifiable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "agent-bench-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~AgentScratch()
    {
        // The overload taking an error_code reports a failed removal there instead of throwing, as
        // an exception leaving a destructor would end the program.
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

// About 2 MB of a streamed answer: content deltas of a few words, a reasoning delta now and then and a tool
// call streamed in argument fragments, as a service sends them.
std::string RecordedStream()
{
    std::string stream;
    // The size is tested before a chunk is added, so the stream ends with the first chunk that
    // brings it to 2,000,000 bytes or more, never in the middle of one.
    for (int i = 0; stream.size() < 2'000'000; ++i) {
        json delta;
        // Of each 50 chunks one is reasoning (7, 57, 107), one a tool call (13, 63, 113) and the
        // other 48 are content.
        if (i % 50 == 7)
            delta = { { "reasoning", "considering step " + std::to_string(i) } };
        else if (i % 50 == 13)
            delta = { { "tool_calls", { { { "index", 0 }, { "function", { { "arguments", "{\\\"k" + std::to_string(i) + "\\\":1}" } } } } } } };
        else
            delta = { { "content", "word" + std::to_string(i) + " and more words " } };
        // The extra pair of braces around the index and delta makes "choices" an array holding one
        // object, not an object.
        const json chunk = { { "id", "gen-1" }, { "object", "chat.completion.chunk" }, { "created", 1700000000 },
                             { "model", "test/model" }, { "choices", { { { "index", 0 }, { "delta", delta } } } } };
        // dump() without an indent escapes line feeds inside strings, so a chunk stays on one
        // line, and the empty line after it ends the event.
        stream += "data: " + chunk.dump() + "\n\n";
    }
    return stream + "data: [DONE]\n\n";
}

// Gives the JSON text of each data line with the six characters of "data: " cut off. The closing
// [DONE] is left out because it is not JSON and would make json::parse throw in the baseline; the
// empty lines between events fail the prefix test.
std::vector<std::string> DataValues(const std::string& stream)
{
    std::vector<std::string> values;
    std::istringstream lines(stream);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("data: ") && line != "data: [DONE]")
            values.push_back(line.substr(6));
    return values;
}

// An agent over an editor context with a project directory.
struct AgentHost {
    // Members are destroyed in reverse order, so the directory, declared first, is removed after
    // the agent and the context are gone.
    AgentScratch scratch;
    Kav::KavContext context;
    std::unique_ptr<Kav::AIAgent> agent;
    AgentHost()
    {
        Kav::SetCurrentContext(&context);
        context.ensureServicesInitialized();
        context.getFileServices()->getFileExplorer()->setWorkspaceRoot((scratch.path / "project").string());
        std::filesystem::create_directories(scratch.path / "project");
        // The agent is given references into the context and its services, so the services are
        // initialised before this and the context has to outlive the agent.
        agent = std::make_unique<Kav::AIAgent>(context.settings, *context.getFileServices(), *context.getLspServices(),
                                               context.callbacks, context.events);
    }
    ~AgentHost()
    {
        // Without this reset the agent would be destroyed after the destructor's body, when there
        // is no current context any more.
        agent.reset();
        Kav::SetCurrentContext(nullptr);
    }
};

// Makes messages that alternate from "user" at index 0, each filled with one letter that moves on
// by one per message and returns to 'a' at index 26. Conversation(500, 400) holds 200,000 bytes of
// text.
std::vector<Kav::Message> Conversation(size_t count, size_t textBytes)
{
    std::vector<Kav::Message> messages(count);
    for (size_t i = 0; i < count; ++i) {
        messages[i].role = i % 2 ? "assistant" : "user";
        messages[i].text = std::string(textBytes, char('a' + i % 26));
        messages[i].timestamp = std::chrono::system_clock::now();
    }
    return messages;
}

} // namespace

// The JSON parse of the stream's data lines alone.
static void AgentStreamAssembly_Baseline(benchmark::State& state)
{
    const std::vector<std::string> values = DataValues(RecordedStream());
    for (auto _ : state)
        for (const std::string& value : values)
            benchmark::DoNotOptimize(json::parse(value));
}
BENCHMARK(AgentStreamAssembly_Baseline)->Name("AgentStreamAssembly/Baseline")->Unit(benchmark::kMillisecond);

// The same stream through the write callback in 1 KiB writes: framing, parsing and assembly.
static void AgentStreamAssembly_Subject(benchmark::State& state)
{
    const std::string stream = RecordedStream();
    for (auto _ : state) {
        // A new context for each pass keeps the text and any partial line of the last pass out of
        // this one.
        Kav::StreamingContext context;
        size_t delivered = 0;
        context.onContent = [&](const std::string& text) { delivered += text.size(); };
        context.onReasoning = [&](const std::string& text) { delivered += text.size(); };
        for (size_t at = 0; at < stream.size(); at += 1024) {
            // The writes cut lines at arbitrary places, so a line's start and end can arrive in
            // different calls. The last write is the remainder: a stream of 2,000,100 bytes ends
            // with one of 228 bytes at offset 1,999,872.
            const size_t length = std::min<size_t>(1024, stream.size() - at);
            // The arguments follow libcurl's write callback: data, item size, item count and user
            // pointer. With an item size of 1 the count is the length in bytes.
            Kav::OpenRouter::WriteDataStreamWithResponse(stream.data() + at, 1, length, &context);
        }
        benchmark::DoNotOptimize(delivered);
    }
    state.SetLabel("limit=2");
}
BENCHMARK(AgentStreamAssembly_Subject)->Name("AgentStreamAssembly/Subject")->Unit(benchmark::kMillisecond);

// A raw dump of 500 messages as role and content.
static void AgentPayload500_Baseline(benchmark::State& state)
{
    const std::vector<Kav::Message> messages = Conversation(500, 400);
    for (auto _ : state) {
        json list = json::array();
        for (const Kav::Message& message : messages)
            list.push_back({ { "role", message.role }, { "content", message.text } });
        benchmark::DoNotOptimize(list.dump());
    }
}
BENCHMARK(AgentPayload500_Baseline)->Name("AgentPayload500/Baseline")->Unit(benchmark::kMicrosecond);

// The request of a 500-message conversation: the system prompt, the message rules and the dump.
static void AgentPayload500_Subject(benchmark::State& state)
{
    AgentHost host;
    // The messages are put straight into the agent, so no request is sent to build up the
    // conversation.
    host.agent->messages = Conversation(500, 400);
    for (auto _ : state) {
        const json payload = host.agent->buildRequestPayload(host.context.settings, *host.context.getFileServices());
        // The -1 asks for output without indentation, as in the baseline. The replace handler
        // turns invalid UTF-8 into the replacement character, where the baseline's default handler
        // would throw.
        benchmark::DoNotOptimize(payload.dump(-1, ' ', false, json::error_handler_t::replace));
    }
    state.SetLabel("limit=1.5");
}
BENCHMARK(AgentPayload500_Subject)->Name("AgentPayload500/Subject")->Unit(benchmark::kMicrosecond);

namespace {
// A 5 MB history file: one conversation the agent saved, repeated under 50 ids, then the current one saved.
void WriteLargeHistory(AgentHost& host)
{
    host.agent->messages = Conversation(130, 500);
    // Saving through the agent first gives the file the layout its own writer uses, and the copies
    // below inherit it.
    host.agent->history.saveConversation();
    const std::filesystem::path path = host.agent->history.getHistoryFilePath();
    json document = json::parse(std::ifstream(path, std::ios::binary));
    // This is a copy and not a reference, since push_back on the array can move its elements while
    // the loop runs.
    const json saved = document["conversations"][0];
    // Entry 0 is the saved conversation itself, so counting from 1 to 49 adds 49 copies and makes
    // 50. Their timestamps end in 1 to 49 and so differ from each other.
    for (int conversation = 1; conversation < 50; ++conversation) {
        json copy = saved;
        copy["timestamp"] = "2025-01-01 00:00:" + std::to_string(conversation);
        document["conversations"].push_back(std::move(copy));
    }
    // The temporary stream is closed at the end of the statement, so the whole file is written
    // before a benchmark reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << document.dump(2);
}

std::string ReadAll(const std::filesystem::path& path)
{
    // Binary mode and the stream-buffer iterators pass on each byte, white space included, where
    // formatted input would skip it.
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}
} // namespace

// A raw parse and dump of the history file.
static void AgentHistorySave_Baseline(benchmark::State& state)
{
    AgentHost host;
    WriteLargeHistory(host);
    const std::filesystem::path path = host.agent->history.getHistoryFilePath();
    for (auto _ : state) {
        // The read is inside the loop because a save has to read the file too; nothing is written
        // back here.
        const json document = json::parse(ReadAll(path));
        benchmark::DoNotOptimize(document.dump(2));
    }
    state.SetLabel("bytes=" + std::to_string(std::filesystem::file_size(path)));
}
BENCHMARK(AgentHistorySave_Baseline)->Name("AgentHistorySave/Baseline")->Unit(benchmark::kMillisecond);

// One save of the current conversation into that file: read, parse, replace, dump, write and rename.
static void AgentHistorySave_Subject(benchmark::State& state)
{
    AgentHost host;
    WriteLargeHistory(host);
    // The agent still holds the 130 messages from WriteLargeHistory, and each pass reads the file
    // the pass before it left.
    for (auto _ : state)
        host.agent->history.saveConversation();
    state.SetLabel("limit=1.3");
}
BENCHMARK(AgentHistorySave_Subject)->Name("AgentHistorySave/Subject")->Unit(benchmark::kMillisecond);

// A 100,000-line file of the project for the read-window pair.
std::filesystem::path WriteNumberedFile(const AgentHost& host)
{
    const std::filesystem::path path = host.scratch.path / "project" / "big.txt";
    // The stream is local, so it is flushed and closed on return, before a benchmark opens the
    // file.
    std::ofstream file(path, std::ios::binary);
    for (int line = 1; line <= 100000; ++line)
        file << "line " << line << " of the file, with some text after its number\n";
    return path;
}

// Lines 90,000 to 90,200 by a hand loop of std::getline.
static void AgentReadFileWindow_Baseline(benchmark::State& state)
{
    AgentHost host;
    const std::filesystem::path path = WriteNumberedFile(host);
    for (auto _ : state) {
        std::ifstream file(path, std::ios::binary);
        std::string line;
        std::string window;
        for (int number = 1; number < 90000 && std::getline(file, line); ++number) {
        }
        for (int number = 0; number < 201 && std::getline(file, line); ++number)
            window += line + "\n";
        benchmark::DoNotOptimize(window);
    }
}
BENCHMARK(AgentReadFileWindow_Baseline)->Name("AgentReadFileWindow/Baseline")->Unit(benchmark::kMillisecond);

// The same window through the readFile tool.
static void AgentReadFileWindow_Subject(benchmark::State& state)
{
    AgentHost host;
    WriteNumberedFile(host);
    // The tools are built on the host's objects, so the host is declared first and destroyed last.
    Kav::MCP::FileTools files(host.context.settings, *host.context.getFileServices(), *host.agent, host.context.events,
                              (host.scratch.path / "project").string());
    for (auto _ : state)
        benchmark::DoNotOptimize(files.readFile("big.txt", 90000, 201));
    state.SetLabel("limit=1.2");
}
BENCHMARK(AgentReadFileWindow_Subject)->Name("AgentReadFileWindow/Subject")->Unit(benchmark::kMillisecond);

// A 5,000-line file and the same file with 50 lines changed.
std::pair<std::string, std::string> EditedTexts()
{
    std::string before;
    std::string after;
    for (int line = 1; line <= 5000; ++line) {
        const std::string text = "    int value" + std::to_string(line) + " = compute(" + std::to_string(line) + ");\n";
        before += text;
        after += line % 100 == 0 ? "    int changed" + std::to_string(line) + " = 0;\n" : text;
    }
    return { before, after };
}

// The raw patch of the two texts and one tree-sitter highlight of the new text, the edit's file already
// highlighted once (as the editor has its open document).
static void AgentPendingEdit5k_Baseline(benchmark::State& state)
{
    const auto [before, after] = EditedTexts();
    // The resource root is shared by the whole process, so it is set before the first highlight
    // and set again at the end for the benchmarks that follow.
    Kav::setCustomKavResourceRoot(TV_KAV_RESOURCE_DIR);
    Kav::Settings settings;
    // There is one colour for each byte of the text, so the vector is sized from the very text
    // that is highlighted.
    std::vector<Kav::HighlightColor> colours(after.size());
    Kav::TreeSitterHighlighter::highlight(after, colours, ".cpp", settings, "baseline/a.cpp", false);
    // libgit2 must be initialised before its other functions are called, and each init is paired
    // with a shutdown.
    git_libgit2_init();
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    // With no context lines, a hunk holds just the changed line's removal and addition instead of
    // three equal lines on either side as well.
    options.context_lines = 0;
    for (auto _ : state) {
        git_patch* patch = nullptr;
        git_patch_from_buffers(&patch, before.data(), before.size(), "a.cpp", after.data(), after.size(), "a.cpp", &options);
        benchmark::DoNotOptimize(patch);
        // The patch belongs to the caller, so each pass frees its own before the next one
        // overwrites the pointer.
        git_patch_free(patch);
        Kav::TreeSitterHighlighter::highlight(after, colours, ".cpp", settings, "baseline/a.cpp", false);
        benchmark::DoNotOptimize(colours.data());
    }
    git_libgit2_shutdown();
    Kav::setCustomKavResourceRoot("");
}
BENCHMARK(AgentPendingEdit5k_Baseline)->Name("AgentPendingEdit5k/Baseline")->Unit(benchmark::kMillisecond);

// Keeping the edit for approval: the diff lines, their text and colours, and the record.
static void AgentPendingEdit5k_Subject(benchmark::State& state)
{
    AgentHost host;
    const auto [before, after] = EditedTexts();
    const std::string path = (host.scratch.path / "project" / "a.cpp").string();
    Kav::MCP::FileTools files(host.context.settings, *host.context.getFileServices(), *host.agent, host.context.events,
                              (host.scratch.path / "project").string());
    Kav::setCustomKavResourceRoot(TV_KAV_RESOURCE_DIR);
    // This first highlight uses the old text, which is what an open document shows before the
    // edit, so the vector is sized from before.
    std::vector<Kav::HighlightColor> colours(before.size());
    Kav::TreeSitterHighlighter::highlight(before, colours, ".cpp", host.context.settings, path, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(files.handlePendingApprovalEdit(path, before, after, "rename"));
        // The list of pending edits is guarded by this mutex. Clearing it after each pass keeps
        // the records from piling up and making later passes dearer; the lock is released at the
        // end of the loop's body.
        std::lock_guard lock(host.agent->editTracker.pendingEditsMutex);
        host.agent->editTracker.pendingEdits.clear();
    }
    Kav::setCustomKavResourceRoot("");
    state.SetLabel("limit=1.3");
}
BENCHMARK(AgentPendingEdit5k_Subject)->Name("AgentPendingEdit5k/Subject")->Unit(benchmark::kMillisecond);
