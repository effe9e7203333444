/*
 * Stores the callbacks and references the agent panel works with, and ties the panel object to the
 * agent-view refresh signal. The constructor subscribes a handler that raises the agent's
 * messagesChanged flag, and the destructor removes it by the stored id, so the event bus must
 * outlive the panel object.
 */
#include "Agent/Panel.h"

#include "Agent/Conversation.h"
#include "Core/EditorEvents.h"

namespace Kav {

AgentChatInput::AgentChatInput(Settings& settingsRef, FileServices& fileServicesRef, HostCallback host)
    : settings(&settingsRef), fileServices(&fileServicesRef), hostCallback(std::move(host))
{
}

void AgentChatInput::setBuffer(char* text, size_t size)
{
    // Only the pointer is kept, so the caller's memory must outlive its use here.
    buffer = text;
    bufferSize = size;
}

void AgentChatInput::setOnSend(SendCallback callback) { onSend = std::move(callback); }
void AgentChatInput::setIsProcessing(std::function<bool()> callback) { isProcessing = std::move(callback); }
void AgentChatInput::setOnStatusMessage(std::function<void(const char*, float)> callback) { onStatusMessage = std::move(callback); }
void AgentChatInput::setOnNewConversation(std::function<void()> callback) { onNewConversation = std::move(callback); }
void AgentChatInput::setOnToggleHistory(std::function<void()> callback) { onToggleHistory = std::move(callback); }
void AgentChatInput::setOnCancel(std::function<void()> callback) { onCancel = std::move(callback); }
void AgentChatInput::setHasPendingEdits(std::function<bool()> callback) { hasPendingEdits = std::move(callback); }

AIAgentRender::AIAgentRender(AIAgent* owner, Settings& settingsRef, FileServices& fileServicesRef, LSPServices& lsp,
                             EditorEvents& eventBus)
    : agent(owner), settings(settingsRef), fileServices(fileServicesRef), lspServices(lsp), events(eventBus)
{
    selection.lineSource = [](size_t) { return std::string_view(); };
    selection.lineCount = [] { return size_t(0); };
    // The handler captures this, so it must not stay subscribed after destruction.
    refreshSubscription = events.agentViewRefresh.subscribe([this](float) {
        if (agent)
            agent->messagesChanged.exchange(true);
    });
}

AIAgentRender::~AIAgentRender() { events.agentViewRefresh.unsubscribe(refreshSubscription); }

} // namespace Kav
