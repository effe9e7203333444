/*
 * Builds what an agent test runs against: an editor context made current on the calling thread, an
 * agent over it, and two fake servers for the chat service and the hub. The JSON helpers fit
 * together: Delta makes a chunk, Sse joins chunks into a stream body, StreamReply wraps the body
 * in a reply, and scriptChat hands replies to the chat fake.
 */
#include "AgentFixtures.h"

#include <cstdlib>
#include <mutex>
#include <thread>

#include "Core/CurrentContext.h"
#include "Files/FileExplorer.h"
#include "Shell/Services.h"

namespace Kav::Testing {

namespace {
    // Guards the account values below, which the hub callbacks may read from other threads.
    std::mutex s_HubMutex;
    bool s_SignedIn = false;
    std::string s_Token;
    std::string s_Endpoint;
}

void SetHubAccount(bool signedIn, const std::string& token, const std::string& endpoint)
{
    std::lock_guard lock(s_HubMutex);
    s_SignedIn = signedIn;
    s_Token = token;
    s_Endpoint = endpoint;
}

AgentFixture::AgentFixture() : project(projectParent.Path() / "Project")
{
    unsetenv("TV_KAV_CHAT");
    std::filesystem::create_directories(project);
    SetHubAccount(false, "", "");
    // The hub callbacks capture nothing and read file-level state, so a copy that outlives this
    // fixture still works.
    context.callbacks.hubIsSignedIn = [] {
        std::lock_guard lock(s_HubMutex);
        return s_SignedIn;
    };
    context.callbacks.hubGetToken = [] {
        std::lock_guard lock(s_HubMutex);
        return s_Token;
    };
    context.callbacks.hubGetEndpoint = [] {
        std::lock_guard lock(s_HubMutex);
        return s_Endpoint;
    };
    // The order matters: callbacks first, then the current context, then the services, which the
    // explorer call and restart() dereference.
    SetCurrentContext(&context);
    context.ensureServicesInitialized();
    context.getFileServices()->getFileExplorer()->setWorkspaceRoot(project.string());
    restart();
}

AgentFixture::~AgentFixture()
{
    // The agent refers to the context's services, so it goes first. The thread's context pointer
    // is then cleared before the context itself is destroyed.
    agent.reset();
    SetCurrentContext(nullptr);
}

void AgentFixture::restart()
{
    // Ends the old agent first; the assignment alone would build the new one while the old one
    // still lives.
    agent.reset();
    agent = std::make_unique<AIAgent>(context.settings, *context.getFileServices(), *context.getLspServices(),
                                      context.callbacks, context.events);
}

void AgentFixture::settings(const std::string& json)
{
    resources.writeSettings(json);
    context.settings.loadDocument();
}

void AgentFixture::ownKey(const std::string& key)
{
    // Mode 0600, because a key file that others can read is not used.
    resources.writeKeyFile("open_router_key.json", nlohmann::json { { "key", key } }.dump(), 0600);
}

void AgentFixture::send(const std::string& text, bool hide) { agent->sendMessage(text.c_str(), hide, cursor, document, signals, scroll); }

bool AgentFixture::waitIdle(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    // Idle is tested before the limit, so an agent already idle gives true even with a limit of
    // zero.
    while (!agent->request.isIdle()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::vector<Message> AgentFixture::messages()
{
    // The copy is made under the lock, so callers can read it while a worker changes the list.
    std::lock_guard lock(agent->messagesMutex);
    return agent->messages;
}

std::filesystem::path ChatServices::caPath(const ResourceRootFixture& resources, const char* name)
{
    return resources.directory.Path() / name;
}

ChatServices::ChatServices(const ResourceRootFixture& resources)
    : chat(caPath(resources, "chat-ca.pem")), hub(caPath(resources, "hub-ca.pem"))
{
    // Both CA files must exist once the fakes are constructed, since they are read back here and
    // joined into one bundle.
    std::filesystem::create_directories(resources.root() / "ai");
    WriteBytes(resources.root() / "ai" / "cacert.pem",
               ReadBytes(caPath(resources, "chat-ca.pem")) + ReadBytes(caPath(resources, "hub-ca.pem")));
}

void ChatServices::scriptChat(const std::vector<nlohmann::json>& replies)
{
    chat.Script(nlohmann::json::array({ { { "method", "POST" }, { "path", ChatPath }, { "replies", nlohmann::json(replies) } } }).dump());
}

std::string Sse(const std::vector<nlohmann::json>& chunks, bool done)
{
    std::string text;
    for (const nlohmann::json& chunk : chunks)
        text += "data: " + chunk.dump() + "\n\n";
    if (done)
        text += "data: [DONE]\n\n";
    return text;
}

nlohmann::json Delta(const nlohmann::json& delta, const std::string& finish)
{
    // The finish reason is left out, not sent empty, while the answer is still running.
    nlohmann::json choice = { { "index", 0 }, { "delta", delta } };
    if (!finish.empty())
        choice["finish_reason"] = finish;
    return { { "id", "gen-1" }, { "object", "chat.completion.chunk" }, { "model", "test/model" }, { "choices", { choice } } };
}

nlohmann::json StreamReply(const std::string& body, int status)
{
    return { { "status", status }, { "headers", { { "Content-Type", "text/event-stream" } } }, { "body", body } };
}

} // namespace Kav::Testing
