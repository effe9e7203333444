/*
 * Runs the agent's conversation: a sent text becomes a user message plus an empty streaming reply,
 * the request fills that reply through callbacks, and completion closes it, saves the history and
 * may ask for a continuation after tools ran. The message list is shared with those callbacks and
 * guarded by messagesMutex; messagesChanged and requestUpdate tell the view about changes. Each
 * send takes a new turn number, and callbacks carrying an older one are ignored. The constructor
 * wires the input, history and edit tracker to the agent with lambdas that capture it, so it must
 * outlive their use.
 */
#include "Agent/Conversation.h"
#include "Agent/Tools/ToolTable.h"

#include "Agent/ChatConfig.h"
#include "Core/EditorEvents.h"
#include "Core/KavLog.h"
#include "Files/FileExplorer.h"
#include "Settings/Settings.h"
#include "Shell/KavCallbacks.h"
#include "Shell/Services.h"

namespace Kav {

namespace {
    void Log(int level, const std::string& text)
    {
        if (KavLog::isEnabled())
            KavLog::write(level, "AI", text);
    }

    Message AssistantText(const std::string& text)
    {
        Message message;
        message.text = text;
        message.role = "assistant";
        message.timestamp = std::chrono::system_clock::now();
        return message;
    }

    // The form with a leading space comes from restoreFromTranscript, whose cut keeps the space
    // after the colon.
    bool IsErrorAnswer(const std::string& text) { return text.starts_with("Error:") || text.starts_with(" Error:"); }
}

AIAgent::AIAgent(Settings& settingsRef, FileServices& fileServicesRef, LSPServices& lsp, KavCallbacks& callbacks,
                 EditorEvents& events)
    : settings(settingsRef), fileServices(fileServicesRef), lspServices(lsp), editorEvents(events),
      worker(settingsRef, fileServicesRef), editTracker(fileServicesRef, lsp, events),
      chatInput(settingsRef, fileServicesRef, callbacks.removePointCloud), history(settingsRef, fileServicesRef),
      conversationStartTime(std::chrono::system_clock::now())
{
    noticeSubscription = editorEvents.agentNotice.subscribe([this](const std::string&) { chatInput.externalRequest = true; });
    request.owner = this;
    tools = std::make_unique<MCP::Manager>(settings, fileServices, callbacks, *this, editorEvents);
    MCP::installTools(*this, *tools);
    editTracker.onEditResolved = [this](const std::string& editId, bool accepted, const std::string& path,
                                        const std::string& detail) { resolvePendingEdit(editId, accepted, path, detail); };
    editTracker.onMessagesChanged = [this] {
        messagesChanged.exchange(true);
        requestUpdate();
    };
    render = std::make_unique<AIAgentRender>(this, settings, fileServices, lspServices, editorEvents);
    history.fileExplorer = explorer();

    history.onRestoreTranscript = [this](const std::vector<std::string>& lines, const std::string& id) {
        restoreFromTranscript(lines, id);
    };
    history.onRestoreMessages = [this](const std::vector<Message>& list, const std::string& id) { restoreMessages(list, id); };
    chatInput.setBuffer(inputBuffer.data(), inputBuffer.size());
    chatInput.setOnSend([this](const char* text, bool hide, CursorState& cursor, DocumentState& document,
                               EditorSignals& signals, ScrollState& scroll) {
        sendMessage(text, hide, cursor, document, signals, scroll);
    });
    chatInput.setIsProcessing([this] { return request.inProgress.load(); });
    chatInput.setOnStatusMessage([this](const char* text, float seconds) { settings.showStatusMessage(text ? text : "", seconds); });
    chatInput.setOnNewConversation([this] {
        hasApiKeyError = false;
        history.startNewConversation();
    });
    chatInput.setOnToggleHistory([this] { history.togglePanel(); });
    chatInput.setOnCancel([this] { request.cancel(); });
    chatInput.setHasPendingEdits([this] { return hasPendingEdits(); });
    // Hands out a copy taken under the lock, so the history can work on it while a reply is still
    // streaming in.
    history.getMessages = [this] {
        std::lock_guard lock(messagesMutex);
        return messages;
    };
    history.setMessages = [this](const std::vector<Message>& list) {
        std::lock_guard lock(messagesMutex);
        messages = list;
    };
    history.onMessagesChanged = [this] {
        messagesChanged.exchange(true);
        requestUpdate();
    };
    history.currentIdPtr = &currentConversationId;
}

AIAgent::~AIAgent()
{
    // Every worker ends before the objects it uses go: the transfers are cancelled, then each is waited for.
    request.joinAll();
    // Released only after the join, because callbacks still running would reach it through
    // requestUpdate.
    render.reset();
    // The subscription's lambda captures this and would touch a destroyed chatInput if a later
    // notice came.
    editorEvents.agentNotice.unsubscribe(noticeSubscription);
}

FileExplorer* AIAgent::explorer()
{
    if (!fileExplorer)
        fileExplorer = fileServices.getFileExplorer();
    return fileExplorer;
}

void AIAgent::requestUpdate()
{
    // Null while the constructor has not built the view yet, and again after the destructor has
    // reset it; requests are then dropped.
    if (render)
        render->updateRequested.store(true);
}

void AIAgent::sendMessage(const char* text, bool hide, CursorState& cursor, DocumentState& document,
                          EditorSignals& signals, ScrollState& scroll)
{
    requestUpdate();
    if (render)
        render->resetOnSend = false;
    hasApiKeyError = false;
    // Key and endpoint are chosen together, here, and travel to the worker as one.
    const ChatApiConfig chat = getChatApiConfig();
    // Checked before the cancel below, so a send without credentials leaves a running request
    // alone.
    if (!chat.valid) {
        reportMissingLoginOrKey();
        return;
    }
    // A request still in progress after the cancel makes this send give up before the conversation
    // is touched: no message is added, and the attached image stays for the next try.
    request.cancel();
    if (request.inProgress.load())
        return;
    const std::string attached = std::exchange(chatInput.attachedImagePath, std::string());
    uint64_t turn = 0;
    {
        // The superseded turn's callbacks stop acting before anything of the new turn exists.
        std::lock_guard lock(messagesMutex);
        // fetch_add returns the old value: with currentTurn at 4 this turn is 5, and callbacks
        // created with 4 no longer pass isCurrentTurn.
        turn = currentTurn.fetch_add(1) + 1;
    }
    addUserMessage(fileServices, text, hide, attached);
    history.saveConversation();
    if (const std::string notice = history.takeNotice(); !notice.empty())
        settings.showStatusMessage(notice, 6.0f);
    // Must come before the request starts: fragments are appended only to a last message that is
    // streaming, and without this placeholder they would be dropped.
    beginAssistantMessage();
    requestUpdate();
    // With the replace handler, invalid UTF-8 in the payload's strings becomes U+FFFD; the
    // library's default would throw, and the send would end with the placeholder left open.
    const std::string payload =
        buildRequestPayload(settings, fileServices).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    request.sendMessage(payload, chat, createStreamingCallback(*this, turn), createCompletionCallback(*this, turn), cursor,
                        document, signals, scroll, turn);
}

void AIAgent::addUserMessage(FileServices& services, const char* text, bool hide, const std::string& attachedImagePath)
{
    Message message;
    message.text = text ? text : "";
    message.role = "user";
    message.hide_message = hide;
    message.attachedImagePath = attachedImagePath;
    message.timestamp = std::chrono::system_clock::now();
    FileExplorer* files = &services == &fileServices ? explorer() : services.getFileExplorer();
    if (files) {
        const std::string path = files->getCurrentFilePath();
        if (!path.empty()) {
            // Records the newest undo entry at the moment of sending, 0 when the file has none: a
            // stack with ids 3 and 7 gives 7.
            const UndoRedoManager& undo = files->undoHistories[path];
            message.undo_state_id = undo.undoStack.empty() ? 0 : undo.undoStack.back().id;
        }
    }
    std::lock_guard lock(messagesMutex);
    messages.push_back(std::move(message));
    messagesChanged.exchange(true);
}

void AIAgent::beginAssistantMessage()
{
    Message message = AssistantText("");
    message.isStreaming = true;
    std::lock_guard lock(messagesMutex);
    messages.push_back(std::move(message));
    messagesChanged.exchange(true);
}

void AIAgent::onRequestComplete(const std::string& text, bool toolsRan, uint64_t turn)
{
    if (!isCurrentTurn(turn))
        return;
    if (handleRequestError(text))
        return;
    {
        std::lock_guard lock(messagesMutex);
        // Tested again under the lock: sendMessage raises the turn under the same mutex, so a new
        // turn begun since the first test is caught here, before its placeholder could be
        // overwritten.
        if (!isCurrentTurn(turn))
            return;
        if (!messages.empty() && messages.back().isStreaming) {
            Message& last = messages.back();
            // When tools ran, the text streamed so far stays and only the streaming mark goes;
            // otherwise the complete answer replaces the collected fragments.
            if (toolsRan) {
                if (last.role == "assistant")
                    last.isStreaming = false;
                messagesChanged.exchange(true);
            } else {
                last.text = text;
                last.isStreaming = false;
                last.role = "assistant";
                messagesChanged.exchange(true);
            }
        }
        requestUpdate();
    }
    history.saveConversation();
    if (!toolsRan)
        return;
    {
        // One edit still awaiting a decision ends the turn here without a continuation.
        std::lock_guard lock(messagesMutex);
        for (const Message& message : messages)
            if (message.hasPendingEdit)
                return;
        continueRequestedAt = std::chrono::steady_clock::now();
    }
    continueRequested = true;
}

bool AIAgent::handleRequestError(const std::string& text)
{
    // Failures arrive as answer text and are told apart by this prefix alone. "Error: timeout" is
    // handled here, while "Error:timeout", without the space, completes as a normal answer.
    if (text.size() < 7 || !text.starts_with("Error: "))
        return false;
    Log(3, "Processing error: " + text);
    {
        std::lock_guard lock(messagesMutex);
        if (!messages.empty() && messages.back().isStreaming) {
            Message& last = messages.back();
            last.text = text;
            last.isStreaming = false;
            last.role = "assistant";
        } else {
            messages.push_back(AssistantText(text));
            if (text.find("Invalid or expired API key") != std::string::npos ||
                text.find("No OpenRouter API key configured") != std::string::npos)
                hasApiKeyError = true;
        }
        messagesChanged.exchange(true);
    }
    requestUpdate();
    // Called with the lock released, since the history's getMessages callback takes messagesMutex
    // itself.
    history.saveConversation();
    return true;
}

bool AIAgent::reportMissingLoginOrKey()
{
    {
        std::lock_guard lock(messagesMutex);
        messages.push_back(AssistantText(NotLoggedInText));
        // Stays set until the next send, a new conversation or a restore clears it.
        hasApiKeyError = true;
        Log(3, "hasApiKeyError: 1");
        messagesChanged.exchange(true);
    }
    return false;
}

void AIAgent::resolvePendingEdit(const std::string& editId, bool accepted, const std::string& filePath, const std::string& detail)
{
    std::lock_guard lock(messagesMutex);
    for (Message& message : messages) {
        // An edit that was already resolved is passed over, so a second report cannot rewrite the
        // outcome text.
        if (message.pendingEditId != editId || !message.hasPendingEdit)
            continue;
        message.hasPendingEdit = false;
        if (accepted) {
            message.text = "SUCCESS: Successfully applied edit to " + filePath + ": " + detail;
            message.hide_message = true;
        } else {
            message.text = "REJECTED: Edit to " + filePath + " was rejected by user and reverted";
        }
        return;
    }
}

// The caller must hold messagesMutex: both restore methods take it first, so that clearing and
// refilling the list look like one step to other threads.
void AIAgent::resetConversation(const std::string& id)
{
    currentConversationId = id;
    messages.clear();
    hasApiKeyError = false;
    continueRequested = false;
    viewState.clear();
    conversationStartTime = std::chrono::system_clock::now();
}

void AIAgent::restoreMessages(const std::vector<Message>& list, const std::string& id)
{
    {
        std::lock_guard lock(messagesMutex);
        resetConversation(id);
        // Old failures are left out so they do not come back as replies; a user message starting
        // with "Error:" is kept.
        for (const Message& message : list)
            if (!(message.role == "assistant" && IsErrorAnswer(message.text)))
                messages.push_back(message);
        messagesChanged.exchange(true);
    }
    requestUpdate();
}

void AIAgent::restoreFromTranscript(const std::vector<std::string>& lines, const std::string& id)
{
    {
        std::lock_guard lock(messagesMutex);
        resetConversation(id);
        for (const std::string& line : lines) {
            Message message;
            message.timestamp = std::chrono::system_clock::now();
            // The prefix is 13 characters but the cut is at 12, so the text keeps its leading
            // space: "##### Agent: Hi" gives " Hi". The user cut (11 of 12) and the tool cut (18
            // of 19) work the same way.
            if (line.starts_with("##### Agent: ")) {
                message.role = "assistant";
                message.text = line.substr(12);
                if (IsErrorAnswer(message.text))
                    continue;
            } else if (line.starts_with("##### User: ")) {
                message.role = "user";
                message.text = line.substr(11);
            } else if (line.starts_with("##### Tool Result: ")) {
                message.role = "tool";
                message.text = line.substr(18);
            } else {
                message.role = "user";
                message.text = line;
            }
            messages.push_back(std::move(message));
        }
        messagesChanged.exchange(true);
    }
    requestUpdate();
}

void AIAgent::removeEmptyStreamingMessage(uint64_t turn)
{
    std::lock_guard lock(messagesMutex);
    // The turn test keeps a late cleanup of an old request from removing the placeholder of a
    // newer one.
    if (!isCurrentTurn(turn) || messages.empty())
        return;
    const Message& last = messages.back();
    if (last.role == "assistant" && last.isStreaming && last.text.empty()) {
        messages.pop_back();
        messagesChanged.exchange(true);
    }
}

bool AIAgent::hasPendingEdits() { return editTracker.hasPendingEdits(); }
bool AIAgent::hasPendingEdit(const std::string& path) { return editTracker.hasPendingEdit(path); }

void AIAgent::loadLatestConversation()
{
    history.loadLatestConversation();
    if (const std::string notice = history.takeNotice(); !notice.empty())
        settings.showStatusMessage(notice, 6.0f);
}

std::function<void(const std::string&)> createStreamingCallback(AIAgent& agent, uint64_t turn)
{
    // The agent is captured by reference, which holds because its destructor joins the requests
    // before its members go.
    return [&agent, turn](const std::string& fragment) {
        {
            std::lock_guard lock(agent.messagesMutex);
            if (!agent.isCurrentTurn(turn))
                return;
            if (!agent.messages.empty() && agent.messages.back().isStreaming) {
                agent.messages.back().text += fragment;
                agent.messagesChanged.exchange(true);
            }
        }
        agent.requestUpdate();
    };
}

std::function<void(const std::string&, bool)> createCompletionCallback(AIAgent& agent, uint64_t turn)
{
    return [&agent, turn](const std::string& text, bool toolsRan) { agent.onRequestComplete(text, toolsRan, turn); };
}

void installAgentFactory()
{
    // Only registers the maker; an AIAgent is built when the factory is called, and the caller
    // owns it.
    EditorAgent::setFactory([](Settings& settings, FileServices& fileServices, LSPServices& lspServices,
                               KavCallbacks& callbacks, EditorEvents& events) -> std::unique_ptr<EditorAgent> {
        return std::make_unique<AIAgent>(settings, fileServices, lspServices, callbacks, events);
    });
}

} // namespace Kav
