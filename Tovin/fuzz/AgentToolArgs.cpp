// The agent's tool calls as the model sends them: any tool name and any argument object, run on a scratch
// project with hooks that answer at once and the services' transfers answered without a socket. No call may
// reach the network or touch a file outside the project (the model generation writes only into the
// "Meshes" folder beside it). The input is the tool name, a line feed, then the arguments' JSON.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "Agent/Conversation.h"
#include "Core/CurrentContext.h"
#include "Core/ResourceRoot.h"
#include "Files/DocumentState.h"
#include "Files/FileExplorer.h"
#include "Services/ServiceTransfer.h"
#include "Shell/KavContext.h"
#include "Shell/Services.h"
#include "Support/FuzzTarget.h"

namespace Tovin::Fuzzing {

namespace {
    std::unique_ptr<Kav::KavContext> s_Context;
    std::unique_ptr<Kav::AIAgent> s_Agent;

    std::filesystem::path Project() { return ScratchDirectory() / "project"; }
    std::filesystem::path Outside() { return ScratchDirectory() / "outside.txt"; }
    std::filesystem::path Meshes() { return ScratchDirectory() / "Meshes"; }

    // The model service as it answers a generation that succeeds at once; the chat service is never asked
    // (no key is configured).
    Kav::Services::TransferReply AnswerTransfer(const Kav::Services::Transfer& transfer)
    {
        using Kind = Kav::Services::Transfer::Kind;
        Kav::Services::TransferReply reply;
        reply.status = 200;
        if (transfer.kind == Kind::PostMultipart)
            reply.body = R"({"code":0,"data":{"image_token":"tok"}})";
        else if (transfer.kind == Kind::PostJson)
            reply.body = R"({"code":0,"data":{"task_id":"t-1"}})";
        else if (transfer.kind == Kind::Download)
            reply.body = "glTF";
        else
            reply.body = R"({"code":0,"data":{"status":"success","output":{"model":"https://model.invalid/m.glb"}}})";
        return reply;
    }

    size_t EntriesBesideTheProject()
    {
        size_t count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(ScratchDirectory()))
            ++count;
        return count;
    }
}

void Setup()
{
    std::filesystem::create_directories(ScratchDirectory() / "kav" / "fonts");
    std::filesystem::create_directories(ScratchDirectory() / "kav" / "settings");
    Kav::setCustomKavResourceRoot((ScratchDirectory() / "kav").string());
    Kav::Services::setTransferHook(&AnswerTransfer);
    // No key of the user's is read: the key directory is the scratch folder's, and empty.
    setenv("XDG_CONFIG_HOME", (ScratchDirectory() / "config").c_str(), 1);
    std::filesystem::create_directories(Meshes());
    std::ofstream(Outside()) << "outside";
    s_Context = std::make_unique<Kav::KavContext>();
    Kav::SetCurrentContext(s_Context.get());
    s_Context->ensureServicesInitialized();
    s_Context->getFileServices()->getFileExplorer()->setWorkspaceRoot(Project().string());
    Kav::KavCallbacks& hooks = s_Context->callbacks;
    hooks.listEntities = [] { return std::string("none"); };
    hooks.createGameObject = [](auto&&...) { return std::string("made"); };
    hooks.createEntity = [](auto&&...) { return std::string("made"); };
    hooks.spawnModel = [](auto&&...) { return std::string("Entity UUID: 1"); };
    hooks.spawnPointCloud = [](auto&&...) { return std::string("Parent Entity UUID: 2"); };
    hooks.removePointCloud = [](auto&&...) { return std::string("0,0,0,1"); };
    s_Agent = std::make_unique<Kav::AIAgent>(s_Context->settings, *s_Context->getFileServices(),
                                             *s_Context->getLspServices(), hooks, s_Context->events);
}

void Run(std::span<const uint8_t> input)
{
    const std::string_view text = AsText(input);
    const size_t split = text.find('\n');
    if (split == std::string_view::npos)
        return;
    std::filesystem::remove_all(Project());
    std::filesystem::create_directories(Project() / "src");
    std::ofstream(Project() / "src" / "a.txt") << "a\nb\n";

    std::map<std::string, std::string> arguments;
    const nlohmann::json parsed = nlohmann::json::parse(text.substr(split + 1), nullptr, false);
    if (parsed.is_object())
        for (const auto& [key, value] : parsed.items())
            arguments[key] = value.is_string() ? value.get<std::string>() : value.dump();

    const size_t before = EntriesBesideTheProject();
    Kav::CursorState cursor;
    Kav::DocumentState document;
    Kav::EditorSignals signals;
    Kav::ScrollState scroll;
    s_Agent->toolRunner(std::string(text.substr(0, split)), arguments, cursor, document, signals, scroll);
    {
        std::lock_guard lock(s_Agent->editTracker.pendingEditsMutex);
        s_Agent->editTracker.pendingEdits.clear();
    }
    std::filesystem::remove_all(Meshes());
    std::filesystem::create_directories(Meshes());
    std::ifstream outside(Outside());
    std::string kept;
    std::getline(outside, kept);
    if (kept != "outside" || EntriesBesideTheProject() != before)
        std::abort(); // a file outside the project was touched
}

void WriteSeeds(SeedWriter& seeds)
{
    seeds.Add("read.txt", "readFile\n{\"path\":\"src/a.txt\",\"start_line\":\"1\"}");
    seeds.Add("list.txt", "listFiles\n{\"path\":\"..\"}");
    seeds.Add("create.txt", "createFile\n{\"path\":\"src/b/c.txt\"}");
    seeds.Add("generate.txt", "generateModel\n{\"prompt\":\"A Red Car\",\"x\":\"1.5\"}");
    seeds.Add("generate-image.txt", "generateModel\n{\"image_path\":\"src/a.txt\"}");
    seeds.Add("edit-image.txt", "editImage\n{\"image_path\":\"src/a.txt\",\"prompt\":\"red\"}");
    seeds.Add("edit.txt", "editFile\n{\"target_file\":\"src/a.txt\",\"instructions\":\"i\",\"code_edit\":\"c\"}");
}

} // namespace Tovin::Fuzzing
