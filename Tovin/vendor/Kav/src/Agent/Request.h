#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "Agent/ChatConfig.h"

namespace Kav {

class AIAgent;
struct CursorState;
struct DocumentState;
struct EditorSignals;
struct ScrollState;

// One turn of the conversation with the chat service at a time: its worker streams the answer, runs the
// answer's tool calls through the agent's ToolRunner and appends their results. A superseded worker is
// cancelled and kept until it ends; the agent's destructor waits for every worker (joinAll).
class AgentRequest {
public:
    using StreamingCallback = std::function<void(const std::string&)>;
    using CompletionCallback = std::function<void(const std::string&, bool)>;

    AgentRequest();
    ~AgentRequest();
    AgentRequest(const AgentRequest&) = delete;
    AgentRequest& operator=(const AgentRequest&) = delete;

    // The worker is in its streaming phase.
    std::atomic<bool> inProgress { false };
    // The cancel flag of the current turn (each turn's transfer also watches a flag of its own).
    std::atomic<bool> cancelRequested { false };
    std::thread workerThread;
    AIAgent* owner = nullptr;

    // Returns at once; the turn runs on a new worker. `chat` is the key and endpoint chosen for this turn.
    void sendMessage(const std::string& payload, const ChatApiConfig& chat, StreamingCallback streaming,
                     CompletionCallback completion, CursorState& cursor, DocumentState& document,
                     EditorSignals& signals, ScrollState& scroll, uint64_t turn);
    // Stops the current turn's transfer; its worker is kept (not joined) until it ends.
    void cancel();
    // Cancels and waits for every worker, the superseded ones included.
    void joinAll();
    // The latest turn's worker has ended (called its completion callback), or none was started.
    bool isIdle();

    void logRequestStart(const std::string& payload);

private:
    struct Turn;
    struct ToolResultSlot {
        std::string text;
        bool success = false;
    };

    void runRequest(std::shared_ptr<Turn> turn);
    void updateAssistantMessageWithToolCalls(const Turn& turn, const nlohmann::json& choice);
    void runToolCall(Turn& turn, const nlohmann::json& call, ToolResultSlot& slot);
    void appendToolResult(const Turn& turn, const nlohmann::json& call, const std::string& result, bool success);
    void runTools(Turn& turn, const nlohmann::json& choice);
    // Joins the kept workers that have ended.
    void reapFinished();

    std::mutex workersMutex;
    std::shared_ptr<Turn> currentTurn;
    struct KeptWorker {
        std::thread thread;
        std::shared_ptr<Turn> turn;
    };
    std::vector<KeptWorker> keptWorkers;
};

} // namespace Kav
