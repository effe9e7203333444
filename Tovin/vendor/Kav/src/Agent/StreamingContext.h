#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace Kav {

// The state of one streamed chat completion: the callbacks, the completion object rebuilt from the chunks,
// the tool calls of choice 0 keyed by id (or "index_<n>") for the "TOOL_CALL:" texts, and the unfinished
// last line of the previous write. Owned by one call of OpenRouter::jsonPayloadStreamWithResponse.
struct StreamingContext {
    using TextCallback = std::function<void(const std::string&)>;
    using CompletionCallback = std::function<void(const nlohmann::json&)>;

    // Tool-call indexes outside 0..MaxToolCallIndex are dropped: a stream cannot make the array grow without bound.
    static constexpr int MaxToolCallIndex = 63;

    StreamingContext();
    ~StreamingContext();
    StreamingContext(const StreamingContext&) = delete;
    StreamingContext& operator=(const StreamingContext&) = delete;

    TextCallback onContent;
    TextCallback onReasoning;
    CompletionCallback onComplete;
    std::map<std::string, nlohmann::json> toolCallsByKey;
    nlohmann::json completion;
    std::string pendingLine;
    // Not recursive: every callback runs with it held and must not call back into the context.
    std::mutex mutex;
    // The caller's cancel flag (may be null), read by the write and progress callbacks besides requestCancelFlag.
    const std::atomic<bool>* cancelFlag = nullptr;
    // The out-of-range index line is written once per stream.
    bool indexWarningLogged = false;

    void ensureToolCall(const std::string& key);
    void applyToolCallDelta(const std::string& key, const nlohmann::json& delta);
};

namespace OpenRouter {

    void initCompletionObject(StreamingContext& context, const nlohmann::json& chunk);
    void processStreamChunk(StreamingContext& context, const nlohmann::json& chunk);
    void forwardTextDeltas(StreamingContext& context, const nlohmann::json& choice);
    void accumulateToolCallDeltas(StreamingContext& context, const nlohmann::json& choice);
    void handleFinishReason(StreamingContext& context, const nlohmann::json& choice);
    void appendContentDelta(StreamingContext& context, nlohmann::json& choice, const nlohmann::json& delta);
    void appendToolCalls(StreamingContext& context, nlohmann::json& choice, const nlohmann::json& delta);
    void mergeToolCallDelta(nlohmann::json& call, const nlohmann::json& delta);

    // One decoded "data:" value: the steps above in their order. JSON errors reach the caller, the changes
    // made before them stay.
    void applyChunk(StreamingContext& context, const nlohmann::json& chunk);
    // The end-of-stream marker: the completion object, when there is one, goes to onComplete.
    void finishStream(StreamingContext& context);

} // namespace OpenRouter

} // namespace Kav
