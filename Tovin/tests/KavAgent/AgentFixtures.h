#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Agent/Conversation.h"
#include "Files/DocumentState.h"
#include "KavFixtures.h"
#include "Shell/KavContext.h"
#include "Support/FakeServices.h"

namespace Kav::Testing {

// The hub account the process-wide hub callbacks answer from (they are copied once per process).
void SetHubAccount(bool signedIn, const std::string& token, const std::string& endpoint);

// An editor context on the calling thread with a project directory, a resource root and key directory of
// its own, and an agent over it.
class AgentFixture {
public:
    AgentFixture();
    ~AgentFixture();

    ResourceRootFixture resources;
    Tovin::Testing::TempDirectory projectParent;
    std::filesystem::path project;
    KavContext context;
    std::unique_ptr<AIAgent> agent;
    CursorState cursor;
    DocumentState document;
    EditorSignals signals;
    ScrollState scroll;

    // Writes the settings document and reads it into the context.
    void settings(const std::string& json);
    void ownKey(const std::string& key);
    void send(const std::string& text, bool hide = false);
    // Waits until the latest turn's worker ended; false after the limit.
    bool waitIdle(std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::vector<Message> messages();
    // A fresh agent over the same context, as after a restart.
    void restart();
};

// The chat service and the hub, HTTPS on 127.0.0.1, both CAs in the resource root's "ai/cacert.pem".
class ChatServices {
public:
    explicit ChatServices(const ResourceRootFixture& resources);

    Tovin::Testing::FakeServices chat;
    Tovin::Testing::FakeServices hub;

    std::string chatEndpoint() const { return chat.HubUrl() + ChatPath; }
    std::string hubEndpoint() const { return hub.HubUrl() + HubPath; }
    // The chat fake answers its endpoint with these replies in turn ({"status", "body"|"chunks"}).
    void scriptChat(const std::vector<nlohmann::json>& replies);
    nlohmann::json chatRequests() const { return nlohmann::json::parse(chat.Requests()); }
    nlohmann::json hubRequests() const { return nlohmann::json::parse(hub.Requests()); }

    static constexpr const char* ChatPath = "/api/v1/chat/completions";
    static constexpr const char* HubPath = "/hub/chat";

private:
    static std::filesystem::path caPath(const ResourceRootFixture& resources, const char* name);
};

// A server-sent event stream of the chunks, "data: [DONE]" last unless `done` is false.
std::string Sse(const std::vector<nlohmann::json>& chunks, bool done = true);
// A chunk with choice 0's delta (and finish reason, when not empty).
nlohmann::json Delta(const nlohmann::json& delta, const std::string& finish = "");
// A 200 event-stream reply.
nlohmann::json StreamReply(const std::string& body, int status = 200);

} // namespace Kav::Testing
