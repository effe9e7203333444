#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Agent/Edits.h"
#include "Agent/History.h"
#include "Agent/Message.h"
#include "Agent/Panel.h"
#include "Agent/Request.h"
#include "Agent/ToolSeam.h"
#include "Agent/Worker.h"
#include "Shell/EditorAgent.h"

namespace Kav {

namespace MCP {
class Manager;
}

struct CursorState;
struct DocumentState;
struct EditorEvents;
struct EditorSignals;
struct KavCallbacks;
class FileExplorer;
class FileServices;
class LSPServices;
struct ScrollState;
class Settings;

// The editor's AI agent: the conversation (guarded by messagesMutex) and everything that works on it, the
// chat input and panel objects, the in-flight request and the history file. The panel drives it on the
// user-interface thread; each turn's worker calls back from its own thread. Every turn carries a number:
// callbacks of a turn that is no longer the current one change nothing.
class AIAgent : public EditorAgent {
public:
    static constexpr size_t InputBufferSize = 10000;
    static constexpr const char* NotLoggedInText = "Error: Not logged in. Please sign in to Mirel Hub to use the AI agent.";

    AIAgent(Settings& settings, FileServices& fileServices, LSPServices& lspServices, KavCallbacks& callbacks,
            EditorEvents& events);
    // Cancels every running turn and waits for its worker (a stream ends within about a second of the cancel;
    // a running tool call is waited for).
    ~AIAgent() override;
    AIAgent(const AIAgent&) = delete;
    AIAgent& operator=(const AIAgent&) = delete;

    std::vector<Message> messages;
    std::mutex messagesMutex;
    std::atomic<bool> continueRequested { false };
    std::chrono::steady_clock::time_point continueRequestedAt {};
    std::atomic<bool> messagesChanged { true };
    Settings& settings;
    FileServices& fileServices;
    LSPServices& lspServices;
    EditorEvents& editorEvents;
    AgentWorker worker;
    // The edits awaiting the user's approval.
    AgentEditTracker editTracker;
    // The tool table and the call runner, filled from `tools` by the constructor; empty, the model is offered
    // no tools.
    ToolTable toolTable;
    ToolRunner toolRunner;
    std::unique_ptr<MCP::Manager> tools;
    AgentChatInput chatInput;
    std::array<char, InputBufferSize> inputBuffer {};
    AgentRequest request;
    std::atomic<bool> hasApiKeyError { false };
    std::unique_ptr<AIAgentRender> render;
    AgentHistory history;
    std::string currentConversationId;
    std::map<std::string, uint64_t> viewState;
    std::chrono::system_clock::time_point conversationStartTime;
    // The number of the current turn; a turn's callbacks act only while it is theirs.
    std::atomic<uint64_t> currentTurn { 0 };

    void sendMessage(const char* text, bool hide, CursorState& cursor, DocumentState& document, EditorSignals& signals,
                     ScrollState& scroll);
    void addUserMessage(FileServices& services, const char* text, bool hide, const std::string& attachedImagePath);
    void beginAssistantMessage();
    // Nothing happens for a turn that is no longer current.
    void onRequestComplete(const std::string& text, bool toolsRan, uint64_t turn);
    bool handleRequestError(const std::string& text);
    bool reportMissingLoginOrKey();
    void resolvePendingEdit(const std::string& editId, bool accepted, const std::string& filePath, const std::string& detail);
    void restoreMessages(const std::vector<Message>& list, const std::string& id);
    void restoreFromTranscript(const std::vector<std::string>& lines, const std::string& id);
    // Removes the placeholder when it is still empty, for the current turn only.
    void removeEmptyStreamingMessage(uint64_t turn);
    bool isProcessing() const { return request.inProgress.load(); }
    // Whether `turn` is still current; callers that change the conversation hold messagesMutex.
    bool isCurrentTurn(uint64_t turn) const { return currentTurn.load() == turn; }
    void requestUpdate();

    nlohmann::json buildRequestPayload(Settings& settings, FileServices& fileServices);
    nlohmann::json buildMessagesJson(FileServices& fileServices);
    static nlohmann::json buildMessageContent(const Message& message);
    nlohmann::json buildToolsJson();
    static std::string buildSystemPrompt(FileServices& fileServices);

    // EditorAgent: the edit tracker answers.
    bool hasPendingEdits() override;
    bool hasPendingEdit(const std::string& path) override;
    void loadLatestConversation() override;

private:
    void resetConversation(const std::string& id);
    // The explorer, made once on the user-interface thread; workers only read through it.
    FileExplorer* explorer();

    FileExplorer* fileExplorer = nullptr;
    uint64_t noticeSubscription = 0;
};

// The turn's callbacks for AgentRequest::sendMessage: streamed text into the placeholder, and the end of the
// turn into AIAgent::onRequestComplete. Both do nothing once `turn` is no longer current.
std::function<void(const std::string&)> createStreamingCallback(AIAgent& agent, uint64_t turn);
std::function<void(const std::string&, bool)> createCompletionCallback(AIAgent& agent, uint64_t turn);

// Installs the editor context's agent factory: every context made afterwards holds an AIAgent.
void installAgentFactory();

} // namespace Kav
