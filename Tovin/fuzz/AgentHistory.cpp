// The agent's history file ".kav-agent-history.json" of a project, read when a project opens and when the
// history panel lists its conversations. Whatever the bytes, the loader changes nothing on disk: an unreadable
// file is only renamed aside, its bytes kept.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "Agent/History.h"
#include "Core/CurrentContext.h"
#include "Core/ResourceRoot.h"
#include "Files/FileExplorer.h"
#include "Shell/KavContext.h"
#include "Shell/Services.h"
#include "Support/FuzzTarget.h"

namespace Tovin::Fuzzing {

namespace {
    std::unique_ptr<Kav::KavContext> s_Context;

    std::filesystem::path Project() { return ScratchDirectory() / "project"; }
}

void Setup()
{
    std::filesystem::create_directories(ScratchDirectory() / "kav" / "fonts");
    std::filesystem::create_directories(ScratchDirectory() / "kav" / "settings");
    Kav::setCustomKavResourceRoot((ScratchDirectory() / "kav").string());
    s_Context = std::make_unique<Kav::KavContext>();
    Kav::SetCurrentContext(s_Context.get());
    s_Context->ensureServicesInitialized();
    s_Context->getFileServices()->getFileExplorer()->setWorkspaceRoot(Project().string());
}

void Run(std::span<const uint8_t> input)
{
    std::filesystem::remove_all(Project());
    std::filesystem::create_directories(Project());
    const std::filesystem::path file = WriteScratchFile(std::string("project/") + Kav::AgentHistory::FileName, input);

    Kav::AgentHistory history(s_Context->settings, *s_Context->getFileServices());
    std::vector<Kav::Message> restored;
    std::string id;
    history.setMessages = [&](const std::vector<Kav::Message>& messages) { restored = messages; };
    history.currentIdPtr = &id;
    history.loadConversationList();
    history.loadLatestConversation();
    history.loadConversationList();
    for (const Kav::ConversationSummary& summary : history.conversations)
        if (summary.firstMessage.size() > Kav::AgentHistory::FirstMessageBytes)
            std::abort();

    // The bytes are still there, in the file or in the one file it was renamed to, and nothing else was written.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(Project()))
        files.push_back(entry.path());
    if (files.size() != 1)
        std::abort();
    std::ifstream stream(files[0], std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    if (kept != AsText(input))
        std::abort();
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("history.json",
              R"({"conversations":[{"timestamp":"2025-01-31 14:05:09","firstMessage":"hi","messageCount":2,"messages":[)"
              R"({"role":"user","text":"hi","timestamp":"2025-01-31 14:05:09","undo_state_id":-1,"hide_message":false,)"
              R"("isStreaming":false,"tool_call_id":"","tool_calls":null},{"role":"assistant","text":"hello","tool_calls":[{"id":"c"}]}]}],"other":1})");
    seeds.Add("empty-conversation.json", R"({"conversations":[{"timestamp":"x","messages":[]}]})");
    seeds.Add("array.json", "[1,2]");
    seeds.Add("broken.json", R"({"conversations":[{"messages":[{"text":)");
    seeds.Add("wrong-types.json", R"({"conversations":[{"messages":[{"role":5,"undo_state_id":"x"}, 3]}]})");
}

} // namespace Tovin::Fuzzing
