#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace Kav {

class AIAgent;
struct CursorState;
struct DocumentState;
struct EditorEvents;
struct EditorSignals;
class FileServices;
class LSPServices;
struct ScrollState;
class Settings;

// The state of the agent's message-entry area: the typed text and what the panel may ask of the agent.
class AgentChatInput {
public:
    using SendCallback = std::function<void(const char* text, bool hide, CursorState&, DocumentState&, EditorSignals&, ScrollState&)>;

    using HostCallback = std::function<std::string(const std::string&)>;

    AgentChatInput(Settings& settings, FileServices& fileServices, HostCallback hostCallback);

    char* buffer = nullptr;
    size_t bufferSize = 0;
    SendCallback onSend;
    std::function<bool()> isProcessing;
    std::function<void(const char* text, float seconds)> onStatusMessage;
    std::function<void()> onNewConversation;
    std::function<void()> onToggleHistory;
    std::function<void()> reservedSlot1;
    std::function<void()> onCancel;
    std::function<void()> reservedSlot2;
    std::function<bool()> hasPendingEdits;
    bool reservedFlag = false;
    bool externalRequest = false;
    // Attached to the next message; the send takes it and clears it.
    std::string attachedImagePath;
    Settings* settings;
    FileServices* fileServices;
    // A copy of the host hook that stands before the hub callbacks, kept for the drawing code.
    HostCallback hostCallback;

    void setBuffer(char* text, size_t size);
    void setOnSend(SendCallback callback);
    void setIsProcessing(std::function<bool()> callback);
    void setOnStatusMessage(std::function<void(const char*, float)> callback);
    void setOnNewConversation(std::function<void()> callback);
    void setOnToggleHistory(std::function<void()> callback);
    void setOnCancel(std::function<void()> callback);
    void setHasPendingEdits(std::function<bool()> callback);
};

// The agent panel object; the drawing code is the host's. Its handler of the agent-view refresh signal
// is removed when it is destroyed.
class AIAgentRender {
public:
    static constexpr size_t NoPosition = std::numeric_limits<size_t>::max();

    struct TextSelection {
        size_t startColumn = NoPosition;
        size_t startLine = NoPosition;
        size_t endColumn = NoPosition;
        size_t endLine = NoPosition;
        std::function<std::string_view(size_t line)> lineSource;
        std::function<size_t()> lineCount;
    };

    AIAgentRender(AIAgent* agent, Settings& settings, FileServices& fileServices, LSPServices& lspServices,
                  EditorEvents& events);
    ~AIAgentRender();
    AIAgentRender(const AIAgentRender&) = delete;
    AIAgentRender& operator=(const AIAgentRender&) = delete;

    AIAgent* agent;
    Settings& settings;
    FileServices& fileServices;
    LSPServices& lspServices;
    EditorEvents& events;
    TextSelection selection;
    // Raised whenever the conversation changed in a way the panel must show; read and cleared by the drawing.
    std::atomic<bool> updateRequested { false };
    bool resetOnSend = false;

private:
    uint64_t refreshSubscription = 0;
};

} // namespace Kav
