// kavprobe: runs the embedded code editor headless and prints what it found.
//   kavprobe workspace [--resources <dir>] <dir>
// opens <dir> as the editor's workspace and prints the resource root, the settings, the changed files of its
// repository ("git: not a repository" without one) and the two editor fonts in a font atlas built without a
// renderer. The editor's log goes to standard error through the engine's log.
//   kavprobe lsp [--resources <dir>] <dir>
// opens the first file of <dir> (by name) that a language server of the settings serves, prints the
// client's log lines and the errors the server reports for the file ("<file>:<line>:<column>: error: ..."),
// then shuts the server down. Exits 1 when no server became ready.
//   kavprobe highlight (--dump [--write-golden] | --treesitter) [--as <.ext>] [--resources <dir>] <file>
// prints the tokens of the hand-written tokenizer of the file's extension (or <.ext>), one "kind start length"
// line each; --write-golden writes them to <file> with ".in" replaced by ".tokens" instead. --treesitter prints
// the runs of the tree-sitter colouring as "start length colour" lines.
//   kavprobe agent [--resources <dir>] <project> <message>
// sends <message> as a new conversation of <project> to the agent's chat service (the key and endpoint of the
// settings; TV_KAV_CHAT overrides the endpoint), prints the streamed answer, then the conversations of the
// project's history file. No hub account: without an own key the agent answers that nobody is signed in.
//   kavprobe tool [--resources <dir>] <project> <tool> <arguments JSON>
// runs one agent tool call on <project> and prints its result; the scene hooks are the probe's own, which
// answer with fixed entities.
// The editor's log goes to standard error through the engine's log.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include "Agent/Conversation.h"
#include "Core/CurrentContext.h"
#include "Core/KavLog.h"
#include "Core/ResourceRoot.h"
#include "Files/FileExplorer.h"
#include "Highlight/Pipeline/EditorHighlight.h"
#include "Lsp/LSPClient.h"
#include "Shell/Editor.h"
#include "Shell/KavContext.h"
#include "Shell/KavFont.h"
#include "Shell/Services.h"
#include "Tovin/Core/Log.h"

namespace {

int Usage()
{
    std::cerr << "usage: kavprobe workspace [--resources <dir>] <dir>\n"
                 "       kavprobe highlight (--dump [--write-golden] | --treesitter) [--as <.ext>] [--resources <dir>] <file>\n"
                 "       kavprobe lsp [--resources <dir>] <dir>\n"
                 "       kavprobe agent [--resources <dir>] <project> <message>\n"
                 "       kavprobe tool [--resources <dir>] <project> <tool> <arguments JSON>\n";
    return 2;
}

// The engine's log on standard error, which the editor's log sink writes into.
void LogToStandardError()
{
    auto logger = std::make_shared<spdlog::logger>("kavprobe", std::make_shared<spdlog::sinks::stderr_sink_mt>());
    logger->set_pattern("%v");
    logger->set_level(spdlog::level::info);
    Tovin::Log::GetCoreLogger() = logger;
    Kav::installEngineLogSink();
}

const char* YesNo(bool value) { return value ? "true" : "false"; }

void PrintSettings(const Kav::Settings& settings)
{
    std::cout << "settings: theme=" << settings.getTheme() << " font=" << settings.getFont()
              << " agent_model=" << settings.getAgentModel() << " treesitter=" << YesNo(settings.isTreesitterEnabled())
              << " use_openrouter=" << YesNo(settings.getUseOpenRouter())
              << " lsp_diagnostics=" << YesNo(settings.getLspDiagnostics()) << "\n";
}

void PrintGit(Kav::Editor& editor)
{
    if (!editor.gitTracker.isRunning()) {
        std::cout << "git: not a repository\n";
        return;
    }
    const std::set<std::string> files = editor.gitTracker.getChangedFiles();
    const auto lines = editor.gitTracker.getChangedLines();
    std::cout << "git: " << files.size() << " changed file(s)\n";
    for (const std::string& file : files) {
        auto added = lines.find(file);
        std::cout << "  " << file << " +" << (added == lines.end() ? 0 : added->second.size()) << "\n";
    }
}

void PrintFonts(Kav::Settings& settings, const std::string& root)
{
    ImGui::CreateContext();
    Kav::KavFont font;
    font.addFonts(root, settings.fontSize, settings.getFont());
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    font.retrieveFontsFromAtlas();
    std::cout << "fonts: " << atlas.Fonts.Size << " in atlas (" << width << "x" << height << ")\n";
    for (const auto& [name, face] : { std::pair { "text", font.currentFont }, std::pair { "large", font.largeFont } })
        if (face)
            std::cout << "  " << name << ": " << face->GetDebugName() << "\n";
    ImGui::DestroyContext();
}

// The project directory as the editor keeps it: absolute, without a trailing separator; "" when it is none.
std::string ProjectDirectory(const std::string& directory)
{
    std::error_code error;
    if (!std::filesystem::is_directory(directory, error)) {
        std::cerr << "kavprobe: workspace '" << directory << "' is not a directory\n";
        return {};
    }
    const std::string root = std::filesystem::absolute(directory).lexically_normal().string();
    return root.size() > 1 && root.back() == '/' ? root.substr(0, root.size() - 1) : root;
}

// The workspace directory of the arguments, absolute and without a trailing slash; "" after a usage or
// directory error, which `code` then holds.
std::string WorkspaceArgument(const std::vector<std::string>& args, int& code)
{
    std::string directory;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--resources" && i + 1 < args.size())
            Kav::setCustomKavResourceRoot(args[++i]);
        else if (directory.empty() && !args[i].starts_with("--"))
            directory = args[i];
        else
            directory = "--";
    }
    if (directory.empty() || directory == "--") {
        code = Usage();
        return "";
    }
    const std::string root = ProjectDirectory(directory);
    if (root.empty())
        code = 1;
    return root;
}

int Workspace(const std::vector<std::string>& args)
{
    int code = 0;
    const std::string workspace = WorkspaceArgument(args, code);
    if (workspace.empty())
        return code;

    Kav::KavContext context;
    Kav::SetCurrentContext(&context);
    context.workspacePath = workspace;
    context.settings.loadDocument();
    const std::string resources = Kav::getKavResourceRoot();
    std::cout << "resource root: " << resources << "\n";
    PrintSettings(context.settings);

    Kav::Editor& editor = context.getEditor();
    context.getFileServices()->getFileExplorer()->setWorkspaceRoot(workspace);
    context.events.workspaceOpened.emit(workspace);
    PrintGit(editor);
    PrintFonts(context.settings, resources);
    Kav::SetCurrentContext(nullptr);
    return 0;
}

// Waits at most `timeout` for `done`.
template <typename Done>
bool WaitFor(Done done, std::chrono::seconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

int RunLanguageServer(Kav::KavContext& context, const std::string& workspace)
{
    auto* client = dynamic_cast<Kav::LSPClient*>(context.getLspServices()->getClient());
    if (!client) {
        std::cerr << "kavprobe: no language-server client\n";
        return 1;
    }
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(workspace)) {
        if (entry.is_regular_file() && !client->getLanguageId(entry.path().string()).empty())
            files.push_back(entry.path());
    }
    if (files.empty()) {
        std::cerr << "kavprobe: no file in '" << workspace << "' that a configured language server serves\n";
        return 1;
    }
    const std::filesystem::path file = *std::min_element(files.begin(), files.end());
    std::ifstream stream(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());

    client->initializeForFile(file.string());
    client->didOpen(file.string(), text);
    if (!WaitFor([&] { return client->isServerReady(); }, std::chrono::seconds(30))) {
        std::cerr << "kavprobe: the language server did not become ready: " << client->getLastError() << "\n";
        return 1;
    }
    const std::string key = Kav::LSPClient::pathToUri(file.string());
    const bool published = WaitFor(
        [&] {
            std::lock_guard lock(client->diagnosticsMutex);
            return client->diagnostics.count(key) > 0;
        },
        std::chrono::seconds(60));
    if (!published)
        std::cout << "no diagnostics for " << file.filename().string() << " within 60 s\n";
    for (const Kav::DiagnosticEntry& entry : client->getDiagnostics(key)) {
        std::cout << file.filename().string() << ":" << entry.startLine + 1 << ":" << entry.startCharacter + 1
                  << ": error: " << entry.message << "\n";
    }
    std::cout.flush();
    return 0;
}

// The client's own lines (info and above) go to standard output, everything else to standard error.
int Lsp(const std::vector<std::string>& args)
{
    int code = 0;
    const std::string workspace = WorkspaceArgument(args, code);
    if (workspace.empty())
        return code;
    Kav::KavLog::setSink([](int level, const char* tag, const std::string& text) {
        if (level >= 1 && std::string_view(tag ? tag : "") == "LSP")
            std::cout << text << std::endl;
        else
            std::cerr << "[" << (tag ? tag : "") << "] " << text << "\n";
    });
    Kav::KavLog::setEnabled(true);
    Kav::LSPClient::installFactory();
    {
        Kav::KavContext context;
        Kav::SetCurrentContext(&context);
        context.workspacePath = workspace;
        context.settings.loadDocument();
        context.getEditor();
        code = RunLanguageServer(context, workspace);
        Kav::SetCurrentContext(nullptr);
    } // the services end the server
    Kav::KavLog::setEnabled(false);
    Kav::KavLog::setSink({});
    return code;
}

// An editor context over `project` with the agent, no hub account and the probe's scene hooks: a placeholder
// or model spawned answers with a fixed entity, a removed placeholder with its place "0,0,0,1".
class ProbeContext {
public:
    explicit ProbeContext(const std::string& project)
    {
        Kav::SetCurrentContext(&context);
        context.callbacks.hubIsSignedIn = [] { return false; };
        context.callbacks.hubGetToken = [] { return std::string(); };
        context.callbacks.hubGetEndpoint = [] { return std::string(); };
        context.callbacks.spawnPointCloud = [](const std::string&, const std::string& label, float, float, float, float,
                                               int32_t) { return "Point cloud '" + label + "'\nParent Entity UUID: 1001"; };
        context.callbacks.removePointCloud = [](const std::string&) { return std::string("0,0,0,1"); };
        context.callbacks.spawnModel = [](const std::string& path, const std::string&, float, float, float, float) {
            return "Spawned " + path + "\nEntity UUID: 1002";
        };
        context.workspacePath = project;
        context.settings.loadDocument();
        Kav::installAgentFactory();
        context.ensureServicesInitialized();
        context.getFileServices()->getFileExplorer()->setWorkspaceRoot(project);
        agent = static_cast<Kav::AIAgent*>(context.getAgent());
    }
    ~ProbeContext() { Kav::SetCurrentContext(nullptr); }

    Kav::KavContext context;
    Kav::AIAgent* agent = nullptr;
    Kav::CursorState cursor;
    Kav::DocumentState document;
    Kav::EditorSignals signals;
    Kav::ScrollState scroll;
};

// The positional arguments after taking "--resources <dir>".
std::vector<std::string> Positional(const std::vector<std::string>& args)
{
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--resources" && i + 1 < args.size())
            Kav::setCustomKavResourceRoot(args[++i]);
        else
            positional.push_back(args[i]);
    }
    return positional;
}

int Agent(const std::vector<std::string>& args)
{
    const std::vector<std::string> positional = Positional(args);
    if (positional.size() != 2)
        return Usage();
    const std::string project = ProjectDirectory(positional[0]);
    if (project.empty())
        return 1;

    ProbeContext probe(project);
    Kav::AIAgent* agent = probe.agent;
    agent->sendMessage(positional[1].c_str(), false, probe.cursor, probe.document, probe.signals, probe.scroll);
    while (!agent->request.isIdle())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string answer;
    {
        std::lock_guard lock(agent->messagesMutex);
        answer = agent->messages.empty() ? std::string() : agent->messages.back().text;
    }
    std::cout << "agent: " << answer << "\n";
    agent->history.loadConversationList();
    std::cout << "conversations: " << agent->history.conversations.size() << "\n";
    for (const Kav::ConversationSummary& summary : agent->history.conversations)
        std::cout << "  " << summary.timestamp << " " << summary.messageCount << " message(s): " << summary.firstMessage << "\n";
    return answer.starts_with("Error:") ? 1 : 0;
}

// Runs one tool call as the model would send it and prints its result; the result's own failure is not the
// probe's: it exits 0 once the call ran.
int Tool(const std::vector<std::string>& args)
{
    const std::vector<std::string> positional = Positional(args);
    if (positional.size() != 3)
        return Usage();
    const std::string project = ProjectDirectory(positional[0]);
    if (project.empty())
        return 1;
    const nlohmann::json parsed = nlohmann::json::parse(positional[2], nullptr, false);
    if (!parsed.is_object()) {
        std::cerr << "kavprobe: the arguments '" << positional[2] << "' are not a JSON object\n";
        return 2;
    }
    std::map<std::string, std::string> arguments;
    for (const auto& [key, value] : parsed.items())
        arguments[key] = value.is_string() ? value.get<std::string>() : value.dump();

    ProbeContext probe(project);
    std::cout << probe.agent->toolRunner(positional[1], arguments, probe.cursor, probe.document, probe.signals,
                                         probe.scroll)
              << "\n";
    return 0;
}

} // namespace

int Highlight(const std::vector<std::string>& args);

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    LogToStandardError();
    Kav::installEditorHighlight();
    const std::map<std::string, std::function<int(const std::vector<std::string>&)>> commands = {
        { "workspace", Workspace },
        { "highlight", Highlight },
        { "lsp", Lsp },
        { "agent", Agent },
        { "tool", Tool },
    };
    auto command = commands.find(argv[1]);
    if (command == commands.end())
        return Usage();
    try {
        return command->second(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "kavprobe: " << error.what() << "\n";
        return 1;
    }
}
