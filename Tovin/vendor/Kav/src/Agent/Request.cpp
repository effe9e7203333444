/*
 * Runs an agent turn on a worker thread: it streams the model's answer, runs the tools the answer
 * asks for and appends their results to the conversation. sendMessage cancels the previous turn,
 * packs what the worker needs into a shared Turn and starts runRequest, which reports through the
 * completion callback. workersMutex guards the current turn and the thread handles, while
 * owner->messagesMutex guards the conversation. A cancelled thread is not waited for but kept
 * aside until it has finished or the object is destroyed, so a late worker checks its turn number
 * before it edits messages here.
 */
#include "Agent/Request.h"

#include <cstdio>
#include <future>
#include <map>

#include "Agent/Conversation.h"
#include "Agent/Stream.h"
#include "Core/KavLog.h"

namespace Kav {

namespace {
    using json = nlohmann::json;

    void Log(int level, const std::string& text)
    {
        if (KavLog::isEnabled())
            KavLog::write(level, "AI", text);
    }

    // Guards the const operator[] lookups below, where a missing key would be undefined behaviour.
    bool Has(const json& value, const char* key) { return value.is_object() && value.contains(key); }

    // Invalid UTF-8 is replaced rather than thrown on, so text can be made from whatever the model
    // sent.
    std::string Compact(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

    // A content fragment that is the model leaking its tool-call JSON as text.
    bool IsLeakedToolCall(const std::string& fragment)
    {
        if (fragment.empty() || fragment.front() != '{')
            return false;
        // Each fragment is judged alone: one such as {"tool_calls": [ is recognised by its opening
        // brace and the key name.
        return (fragment.size() >= 8 && fragment.find("function") != std::string::npos) ||
               (fragment.size() >= 10 && fragment.find("tool_calls") != std::string::npos);
    }

    // Choice 0's message of a completion object, when it has "tool_calls"; null otherwise.
    const json* ToolCallingChoice(const json& completion)
    {
        if (!Has(completion, "choices") || !completion["choices"].is_array() || completion["choices"].empty())
            return nullptr;
        const json& choice = completion["choices"][0];
        if (!Has(choice, "message") || !Has(choice["message"], "tool_calls"))
            return nullptr;
        // The pointer leads into the completion, so it is valid only while that object lives
        // unchanged. An empty "tool_calls" passes too; a caller that needs at least one call must
        // test for it.
        return &choice;
    }

    std::string ArgumentText(const json& value)
    {
        // The tool runner takes its arguments as strings. Strings lose their JSON quotes, null
        // becomes "", and arrays and objects stay JSON, so [1, 2] becomes "[1,2]".
        switch (value.type()) {
        case json::value_t::string: return value.get<std::string>();
        case json::value_t::null: return {};
        case json::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case json::value_t::number_integer: return std::to_string(int32_t(value.get<int64_t>()));
        case json::value_t::number_unsigned: return std::to_string(int32_t(value.get<uint64_t>()));
        case json::value_t::number_float: {
            const double number = value.get<double>();
            // The first call only measures. The second may write size() + 1 characters because the
            // string has room for its terminator; 0.5 becomes "0.500000".
            const int length = std::snprintf(nullptr, 0, "%f", number);
            std::string text(size_t(length > 0 ? length : 0), '\0');
            std::snprintf(text.data(), text.size() + 1, "%f", number);
            return text;
        }
        default: return Compact(value);
        }
    }

    std::string ToolName(const json& call)
    {
        // A malformed call gives "", which runTools treats as an ordinary tool, so that
        // runToolCall can record the error.
        if (Has(call, "function") && Has(call["function"], "name") && call["function"]["name"].is_string())
            return call["function"]["name"].get<std::string>();
        return {};
    }
}

// Owned jointly by the request object and the worker, so a cancelled thread can still use its turn
// after a newer one has replaced it. The four editor objects are held by reference and must
// outlive the worker.
struct AgentRequest::Turn {
    Turn(uint64_t turnNumber, CursorState& cursorRef, DocumentState& documentRef, EditorSignals& signalsRef,
         ScrollState& scrollRef)
        : number(turnNumber), cursor(cursorRef), document(documentRef), signals(signalsRef), scroll(scrollRef)
    {
    }

    uint64_t number;
    std::string payload;
    ChatApiConfig chat;
    StreamingCallback streaming;
    CompletionCallback completion;
    CursorState& cursor;
    DocumentState& document;
    EditorSignals& signals;
    ScrollState& scroll;
    // This turn's own transfer flag: it stays raised when the next turn clears the shared ones.
    std::atomic<bool> cancelled { false };
    // Raised by the worker as its last step; reapFinished joins only threads whose turn has it
    // set.
    std::atomic<bool> finished { false };

    void complete(const std::string& text, bool toolsRan) const
    {
        // Calling an empty std::function would throw.
        if (completion)
            completion(text, toolsRan);
    }
};

AgentRequest::AgentRequest() = default;

// The workers use this object, and destroying a std::thread that is still joinable would terminate
// the program.
AgentRequest::~AgentRequest() { joinAll(); }

void AgentRequest::logRequestStart(const std::string& payload)
{
    Log(1, "Starting agent request, payload: " + std::to_string(payload.size()) + " bytes");
}

// Does not wait for the worker. It raises the flags and moves the thread, together with its turn,
// into keptWorkers.
void AgentRequest::cancel()
{
    std::lock_guard lock(workersMutex);
    // inProgress covers only the streaming phase, so a cancel during the tool phase leaves the
    // shared flags alone and raises just the turn's own.
    if (inProgress.load()) {
        cancelRequested.exchange(true);
        inProgress.exchange(false);
        OpenRouter::requestCancelFlag.exchange(true);
    }
    if (currentTurn)
        currentTurn->cancelled.exchange(true);
    // The move leaves workerThread empty, which sendMessage relies on: assigning to a joinable
    // std::thread would terminate the program.
    if (workerThread.joinable())
        keptWorkers.push_back({ std::move(workerThread), currentTurn });
}

// Called on each send, so it must not block on a running request. A worker that sends from its own
// completion callback is not joined here either, since its finished flag is still down.
void AgentRequest::reapFinished()
{
    std::vector<KeptWorker> ended;
    {
        std::lock_guard lock(workersMutex);
        for (auto it = keptWorkers.begin(); it != keptWorkers.end();) {
            if (it->turn && it->turn->finished.load()) {
                ended.push_back(std::move(*it));
                it = keptWorkers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (KeptWorker& worker : ended)
        worker.thread.join();
}

void AgentRequest::joinAll()
{
    // Also moves the live worker into keptWorkers, so that one list holds all threads to join.
    // This must not run on a worker, which would then try to join itself.
    cancel();
    std::vector<KeptWorker> workers;
    {
        // The lock covers only the hand-over. A running worker takes workersMutex in endStreaming,
        // so joining while holding it would deadlock.
        std::lock_guard lock(workersMutex);
        workers = std::move(keptWorkers);
        keptWorkers.clear();
    }
    for (KeptWorker& worker : workers)
        if (worker.thread.joinable())
            worker.thread.join();
}

bool AgentRequest::isIdle()
{
    std::lock_guard lock(workersMutex);
    // Finished includes the tools and the completion callback, unlike inProgress, which falls when
    // streaming ends. Older cancelled workers that still run do not count.
    return !currentTurn || currentTurn->finished.load();
}

void AgentRequest::sendMessage(const std::string& payload, const ChatApiConfig& chat, StreamingCallback streaming,
                               CompletionCallback completion, CursorState& cursor, DocumentState& document,
                               EditorSignals& signals, ScrollState& scroll, uint64_t turnNumber)
{
    logRequestStart(payload);
    cancel();
    // cancel() has just lowered the flag, so this holds only if it was raised again in between;
    // neither callback is called then.
    if (inProgress.load()) {
        Log(2, "Request already in progress, aborting");
        return;
    }
    reapFinished();
    auto turn = std::make_shared<Turn>(turnNumber, cursor, document, signals, scroll);
    turn->payload = payload;
    turn->chat = chat;
    turn->streaming = std::move(streaming);
    turn->completion = std::move(completion);

    // Held until the thread is stored, so a concurrent cancel() sees either the old state or a
    // currentTurn and workerThread that belong together.
    std::lock_guard lock(workersMutex);
    inProgress.exchange(true);
    cancelRequested.exchange(false);
    OpenRouter::requestCancelFlag.exchange(false);
    currentTurn = turn;
    // The lambda copies the shared pointer, which keeps the turn alive until the worker ends.
    workerThread = std::thread([this, turn] {
        runRequest(turn);
        turn->finished.store(true);
    });
}

void AgentRequest::runRequest(std::shared_ptr<Turn> turnPointer)
{
    Turn& turn = *turnPointer;
    // The streaming phase of this turn is over; a later turn's flag is left alone.
    auto endStreaming = [this, &turn] {
        std::lock_guard lock(workersMutex);
        if (currentTurn.get() == &turn)
            inProgress.exchange(false);
    };
    // An exception that left the thread function would terminate the program, so failures are
    // turned into an error text for the completion callback.
    try {
        json parsed;
        try {
            // The arguments mean no parser callback, exceptions on and comments refused. The inner
            // try gives a bad payload its own message instead of the general streaming error.
            parsed = json::parse(turn.payload, nullptr, true, false);
        } catch (const json::parse_error& error) {
            Log(3, std::string("Failed to parse JSON payload: ") + error.what());
            endStreaming();
            turn.complete("Error: Invalid JSON payload", false);
            return;
        }

        std::string contentText;
        std::string reasoningText;
        json completionObject;
        // contentText collects every fragment; only the live view is spared the leaked tool calls.
        auto onContent = [&](const std::string& fragment) {
            contentText += fragment;
            if (!IsLeakedToolCall(fragment) && turn.streaming)
                turn.streaming(fragment);
        };
        // Reasoning shares the live view's callback with the content but is collected apart, so it
        // does not end up in the final text.
        auto onReasoning = [&](const std::string& fragment) {
            reasoningText += fragment;
            if (turn.streaming)
                turn.streaming(fragment);
        };
        auto onComplete = [&](const json& completion) { completionObject = completion; };

        const StreamResult result = OpenRouter::jsonPayloadStreamWithResponse(
            parsed.dump(-1, ' ', false, json::error_handler_t::strict), turn.chat, onContent, onComplete, &turn.cancelled,
            onReasoning);
        if (result.success) {
            Log(0, "Streaming completed successfully, processing response...");
        } else {
            // A stream can break after the tool calls have arrived. With at least one call the
            // turn goes on; otherwise the empty placeholder is removed and the error reported.
            const json* choice = ToolCallingChoice(completionObject);
            if (!choice || (*choice)["message"]["tool_calls"].empty()) {
                endStreaming();
                owner->removeEmptyStreamingMessage(turn.number);
                turn.complete("Error: " + result.error, false);
                return;
            }
            Log(0, "Stream failed but found tool calls in response, processing them...");
            Log(0, "Continuing despite stream error to process tool calls...");
        }
        // Lowered before the tools run, so inProgress does not cover the tool phase.
        endStreaming();

        if (!reasoningText.empty()) {
            std::lock_guard lock(owner->messagesMutex);
            // Without these checks the reasoning could land on a message of a newer turn or on a
            // user's entry.
            if (owner->isCurrentTurn(turn.number) && !owner->messages.empty() && owner->messages.back().role == "assistant")
                owner->messages.back().reasoning = reasoningText;
        }
        const json* choice = ToolCallingChoice(completionObject);
        if (!choice) {
            turn.complete(contentText, false);
            return;
        }
        // Has to precede runTools: it edits the last message, which must still be the assistant's,
        // and the calls must stand before their results in the conversation.
        updateAssistantMessageWithToolCalls(turn, *choice);
        runTools(turn, *choice);
        turn.complete("", true);
    } catch (const std::exception& error) {
        Log(3, std::string("Exception in streaming thread: ") + error.what());
        endStreaming();
        owner->removeEmptyStreamingMessage(turn.number);
        turn.complete("Error: Exception occurred during streaming", false);
    } catch (...) {
        Log(3, "Unknown exception in streaming thread");
        endStreaming();
        owner->removeEmptyStreamingMessage(turn.number);
        turn.complete("Error: Unknown error occurred during streaming", false);
    }
}

// Results are appended in the order of the calls, whatever order they ran in. For generateModel A,
// createScene B, generateModel C, B runs first, then A and C together, and the conversation
// receives A, B, C.
void AgentRequest::runTools(Turn& turn, const json& choice)
{
    const json& calls = choice["message"]["tool_calls"];
    std::vector<json> entries;
    for (const json& call : calls)
        entries.push_back(call);
    // Sized once and not resized later, so the parallel tasks can each write their own element
    // without a lock.
    std::vector<ToolResultSlot> slots(entries.size());
    std::vector<size_t> generateModel;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (ToolName(entries[i]) == "generateModel")
            generateModel.push_back(i);
    }
    if (generateModel.size() > 1)
        Log(0, "=== PARALLEL EXECUTION: " + std::to_string(generateModel.size()) + " generateModel calls ===");
    for (size_t i = 0; i < entries.size(); ++i) {
        if (ToolName(entries[i]) != "generateModel")
            runToolCall(turn, entries[i], slots[i]);
    }
    // Model generation is slow: those calls run together, after every other call of the answer.
    std::vector<std::future<void>> tasks;
    // launch::async gives each call its own thread, so the tool runner must cope with concurrent
    // generateModel calls. The index is captured by value because the loop variable changes.
    for (size_t index : generateModel)
        tasks.push_back(std::async(std::launch::async, [&, index] { runToolCall(turn, entries[index], slots[index]); }));
    // All tasks are collected before the first failure is rethrown, because they refer to this
    // function's locals. runToolCall already handles std::exception, so only other exception types
    // get this far; no result is appended then.
    std::exception_ptr failure;
    for (std::future<void>& task : tasks) {
        try {
            task.get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    for (size_t i = 0; i < entries.size(); ++i)
        appendToolResult(turn, entries[i], slots[i].text, slots[i].success);
}

void AgentRequest::updateAssistantMessageWithToolCalls(const Turn& turn, const json& choice)
{
    std::lock_guard lock(owner->messagesMutex);
    // A newer turn may own the conversation by now, and then its messages stay untouched.
    if (!owner->isCurrentTurn(turn.number) || owner->messages.empty() || owner->messages.back().role != "assistant")
        return;
    Message& last = owner->messages.back();
    const json& message = choice["message"];
    last.tool_calls = message["tool_calls"];
    if (last.tool_calls.is_array()) {
        for (json& call : last.tool_calls) {
            // These calls are sent back to the model with the next request, and "" is not valid
            // JSON whereas "{}" is. runToolCall makes the same substitution for the execution.
            if (Has(call, "function") && Has(call["function"], "arguments") && call["function"]["arguments"].is_string() &&
                call["function"]["arguments"].get<std::string>().empty())
                call["function"]["arguments"] = "{}";
        }
    }
    last.isStreaming = false;
    // Replaces the streamed text with the completion's own content, which drops any fragments that
    // should not stay; null or missing content becomes "".
    last.text = Has(message, "content") && message["content"].is_string() ? message["content"].get<std::string>() : std::string();
    owner->messagesChanged.exchange(true);
    Log(1, "Updated assistant message with " + std::to_string(last.tool_calls.size()) + " tool calls");
}

// Failures become an error text in the slot rather than an exception, so the model still gets an
// answer to the call and can react to it.
void AgentRequest::runToolCall(Turn& turn, const json& call, ToolResultSlot& slot)
{
    if (!Has(call, "function") || !Has(call["function"], "name") || call["function"]["name"].is_null()) {
        slot = { "ERROR: Invalid tool call structure", false };
        return;
    }
    try {
        const json& function = call["function"];
        const std::string name = function["name"].is_string() ? function["name"].get<std::string>() : Compact(function["name"]);
        std::string arguments;
        // Arguments may arrive as a string holding JSON or as JSON itself; both "{\"x\":1}" and
        // {"x":1} end up as x mapped to "1".
        if (Has(function, "arguments") && !function["arguments"].is_null())
            arguments = function["arguments"].is_string() ? function["arguments"].get<std::string>() : Compact(function["arguments"]);
        if (arguments.empty())
            arguments = "{}";
        Log(1, "Executing tool: " + name);
        const json parsed = json::parse(arguments);
        std::map<std::string, std::string> texts;
        // Valid JSON that is not an object, such as [1], leaves the map empty, and the tool still
        // runs.
        if (parsed.is_object()) {
            for (const auto& [key, value] : parsed.items())
                texts[key] = ArgumentText(value);
        }
        if (!owner->toolRunner)
            throw std::runtime_error("no tool runner is installed");
        // Success means only that the runner returned. Its text may still start with "ERROR:",
        // which appendToolResult checks separately.
        slot = { owner->toolRunner(name, texts, turn.cursor, turn.document, turn.signals, turn.scroll), true };
    } catch (const json::parse_error& error) {
        // This handler must stay ahead of the next one, because parse_error derives from
        // std::exception and would otherwise be reported as a failed execution.
        Log(3, std::string("Error parsing tool call arguments: ") + error.what());
        slot = { std::string("ERROR: Failed to parse tool call arguments: ") + error.what(), false };
    } catch (const std::exception& error) {
        Log(3, std::string("Error executing tool call: ") + error.what());
        slot = { std::string("ERROR: Tool execution failed: ") + error.what(), false };
    }
}

void AgentRequest::appendToolResult(const Turn& turn, const json& call, const std::string& result, bool success)
{
    constexpr std::string_view PngPrefix = "iVBORw0KGgo";
    constexpr std::string_view Pending = "PENDING_APPROVAL:";
    constexpr std::string_view CompileErrors = "ERROR: The code edit produced compilation errors";
    {
        // One lock spans the turn check and the appending, so no newer turn can slip in between
        // and the two screenshot messages stay adjacent.
        std::lock_guard lock(owner->messagesMutex);
        if (!owner->isCurrentTurn(turn.number))
            return;
        Message message;
        message.role = "tool";
        message.hide_message = true;
        message.timestamp = std::chrono::system_clock::now();
        if (Has(call, "id") && !call["id"].is_null())
            message.tool_call_id = call["id"].is_string() ? call["id"].get<std::string>() : Compact(call["id"]);
        const std::string_view text(result);
        // A tool message carries text only, so the picture follows as a separate user message with
        // its question in tool_call_id, where buildMessageContent finds it. The length test keeps
        // a short text with the same beginning from counting as an image.
        if (text.size() > 100 && text.starts_with(PngPrefix)) {
            Log(1, "Detected base64 PNG image in tool result (" + std::to_string(text.size()) + " chars)");
            message.text = "Screenshot captured successfully";
            message.hide_message = false;
            owner->messages.push_back(message);
            Message image;
            image.role = "user";
            image.text = result;
            image.hide_message = true;
            image.isImage = true;
            image.timestamp = std::chrono::system_clock::now();
            image.tool_call_id = "SCREENSHOT_PROMPT:What do you see in this screenshot of the viewport?";
            owner->messages.push_back(std::move(image));
        } else if (text.starts_with(Pending)) {
            // In "PENDING_APPROVAL:42:Change x" the colons are at 16 and 19, so the id is "42" and
            // the text "Pending edit: Change x". Later colons stay in the text.
            const size_t first = text.find(':');
            const size_t second = text.find(':', first + 1);
            message.hide_message = false;
            if (second != std::string_view::npos) {
                message.pendingEditId = result.substr(first + 1, second - first - 1);
                message.hasPendingEdit = true;
                message.text = "Pending edit: " + result.substr(second + 1);
            } else {
                Log(3, "Malformed PENDING_APPROVAL result: " + result);
                message.text = result;
            }
            owner->messages.push_back(std::move(message));
        } else {
            message.text = result;
            // Ordinary results keep the hidden flag set above. Errors are shown to the user,
            // except compilation errors of a code edit, which stay hidden; the model receives them
            // all the same.
            if (!success || text.starts_with("ERROR:"))
                message.hide_message = text.starts_with(CompileErrors);
            owner->messages.push_back(std::move(message));
        }
        owner->messagesChanged.exchange(true);
    }
    if (!success) {
        const std::string name = ToolName(call);
        Log(3, "Tool call failed: " + (name.empty() ? std::string("unknown") : name));
    }
}

} // namespace Kav
