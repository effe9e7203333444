/*
 * Folds the chunks of a streamed answer into one StreamingContext and passes their text on as it
 * comes. applyChunk drives each chunk: the completion object is created once, the deltas of all
 * choices are merged into it, and then the first choice alone is forwarded to the callbacks. Tool
 * calls are gathered twice, by index inside the completion's message and by key in toolCallsByKey,
 * which is sent out as text at the finish reason. The context's mutex guards this state and is
 * held while callbacks run. Values of an unexpected type leave as JSON exceptions for the caller
 * to catch.
 */
#include "Agent/StreamingContext.h"

#include <cmath>
#include <limits>

#include "Core/KavLog.h"

namespace Kav {

namespace {
    using json = nlohmann::json;

    // Asked before reading a key of a const value: there operator[] has no defined result for a
    // missing key, and it raises on anything but an object.
    bool Has(const json& value, const char* key) { return value.is_object() && value.contains(key); }

    // A string as it stands, null as the empty text; any other type raises the library's type error.
    std::string TextOf(const json& value) { return value.is_null() ? std::string() : value.get<std::string>(); }

    // A number as the library reads it (integer, float truncated, boolean as 0 or 1), kept wide and clamped so
    // that no value wraps or overflows in the conversion.
    int64_t ReadWide(const json& value)
    {
        // Tested first because the library also counts unsigned values as integers; 2^63, one
        // above the int64_t maximum, would otherwise turn negative.
        if (value.is_number_unsigned())
            return value.get<uint64_t>() > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                                        : int64_t(value.get<uint64_t>());
        if (value.is_number_integer())
            return value.get<int64_t>();
        if (value.is_number_float()) {
            const double number = value.get<double>();
            // Converting a double beyond the int64_t range is undefined, and NaN has no integer
            // value. Both signs go to the maximum, so -2e18 as an index is rejected like 2e18,
            // while 2.9 simply becomes 2.
            if (std::isnan(number) || std::fabs(number) > 1e18)
                return std::numeric_limits<int64_t>::max();
            return int64_t(number);
        }
        return value.get<int>(); // booleans; other types raise "type must be number"
    }

    // False (and the line, once per stream) when the index of the delta lies outside the array's bound.
    bool IndexInRange(StreamingContext& context, int64_t index)
    {
        if (index >= 0 && index <= StreamingContext::MaxToolCallIndex)
            return true;
        // Both tool call accumulators see the same delta and share this flag, so a bad index is
        // logged once and not twice per chunk. Their callers hold the mutex that guards it.
        if (!context.indexWarningLogged) {
            context.indexWarningLogged = true;
            if (KavLog::isEnabled())
                KavLog::write(2, "AI", "Agent: tool call index " + std::to_string(index) + " out of range 0.." +
                                           std::to_string(StreamingContext::MaxToolCallIndex) + "; ignored");
        }
        return false;
    }

    // Appends in place: a string grows, null (or a missing value) becomes the fragment; any other type raises.
    void AppendText(json& target, const std::string& fragment)
    {
        // Growing the stored string by reference avoids copying the whole text for each fragment.
        if (target.is_string())
            target.get_ref<std::string&>() += fragment;
        else if (target.is_null())
            target = fragment;
        else
            (void)target.get<std::string>();
    }

    std::string Compact(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::strict); }
}

StreamingContext::StreamingContext() = default;
StreamingContext::~StreamingContext() = default;

void StreamingContext::ensureToolCall(const std::string& key)
{
    // An existing entry must stay, as it holds the fragments gathered so far. A new one starts
    // with empty arguments for applyToolCallDelta to extend.
    if (toolCallsByKey.count(key))
        return;
    toolCallsByKey[key] = json { { "id", key }, { "type", "function" }, { "function", { { "arguments", "" } } } };
}

void StreamingContext::applyToolCallDelta(const std::string& key, const json& delta)
{
    // Expects ensureToolCall to have run for this key; without it, operator[] would create an
    // entry lacking the id. Name, index and type are replaced by the latest value, while arguments
    // are appended.
    json& entry = toolCallsByKey[key];
    if (Has(delta, "function")) {
        const json& function = delta["function"];
        if (Has(function, "name"))
            entry["function"]["name"] = function["name"];
        if (Has(function, "arguments")) {
            const std::string fragment = TextOf(function["arguments"]);
            if (!fragment.empty())
                AppendText(entry["function"]["arguments"], fragment);
        }
    }
    if (Has(delta, "index"))
        entry["index"] = delta["index"];
    if (Has(delta, "type"))
        entry["type"] = delta["type"];
}

namespace OpenRouter {

    void initCompletionObject(StreamingContext& context, const json& chunk)
    {
        std::lock_guard lock(context.mutex);
        // The identifying fields come from the first chunk; later chunks only add choices and
        // replace usage.
        if (!context.completion.is_null())
            return;
        json& completion = context.completion;
        completion = json::object();
        completion["id"] = chunk.value("id", std::string());
        completion["object"] = chunk.value("object", std::string());
        const auto created = chunk.find("created");
        // A missing time becomes 0 and a number goes through ReadWide, so 1.7e9 is stored as
        // 1700000000. A string raises.
        completion["created"] = created == chunk.end() ? int64_t(0) : created->is_number() ? ReadWide(*created) : created->get<int64_t>();
        completion["model"] = chunk.value("model", std::string());
        completion["choices"] = json::array();
        completion["usage"] = chunk.value("usage", json::object());
    }

    void processStreamChunk(StreamingContext& context, const json& chunk)
    {
        std::lock_guard lock(context.mutex);
        json& completion = context.completion;
        if (Has(chunk, "choices") && chunk["choices"].is_array()) {
            const json& choices = chunk["choices"];
            for (size_t i = 0; i < choices.size(); ++i) {
                json& accumulated = completion["choices"];
                // One push is enough, since the loop visits positions in order and the array is
                // never more than one short. An incoming entry that is no object still takes its
                // slot, which keeps later positions aligned.
                if (accumulated.size() <= i)
                    accumulated.push_back(json::object());
                json& choice = accumulated[i];
                const json& incoming = choices[i];
                if (!incoming.is_object())
                    continue;
                if (incoming.contains("delta")) {
                    // Runs before the tool calls, so a delta with both starts its message with
                    // text content; one with tool calls alone starts with null content. Neither
                    // helper locks, as the mutex is already held here.
                    appendContentDelta(context, choice, incoming["delta"]);
                    appendToolCalls(context, choice, incoming["delta"]);
                }
                if (incoming.contains("finish_reason"))
                    choice["finish_reason"] = incoming["finish_reason"];
            }
        }
        // Outside the choices block because a chunk may carry usage with an empty choices array.
        if (Has(chunk, "usage"))
            completion["usage"] = chunk["usage"];
    }

    void appendContentDelta(StreamingContext&, json& choice, const json& delta)
    {
        if (!Has(delta, "content") || delta["content"].is_null())
            return;
        if (!Has(choice, "message"))
            choice["message"] = json { { "role", "assistant" }, { "content", "" } };
        // May be null if tool calls created the message; AppendText then replaces the null with
        // the first fragment.
        json& content = choice["message"]["content"];
        const std::string fragment = TextOf(delta["content"]);
        AppendText(content, fragment);
    }

    void appendToolCalls(StreamingContext& context, json& choice, const json& delta)
    {
        if (!Has(delta, "tool_calls"))
            return;
        if (!Has(choice, "message"))
            choice["message"] = json { { "role", "assistant" }, { "content", nullptr } };
        json& message = choice["message"];
        if (!Has(message, "tool_calls"))
            message["tool_calls"] = json::array();
        for (const json& call : delta["tool_calls"]) {
            // Without an index there is no slot to merge into.
            if (!Has(call, "index"))
                continue;
            const int64_t index = ReadWide(call["index"]);
            if (!IndexInRange(context, index))
                continue;
            json& calls = message["tool_calls"];
            // Calls may arrive out of order: if index 2 comes first, slots 0 and 1 are filled with
            // empty objects until their own deltas arrive. The range check above limits this
            // padding.
            while (calls.size() <= size_t(index))
                calls.push_back(json::object());
            mergeToolCallDelta(calls[size_t(index)], call);
        }
    }

    void mergeToolCallDelta(json& call, const json& delta)
    {
        // Id, type and name arrive whole and are replaced, whereas arguments come in pieces and
        // are joined: `{"pa` followed by `th":1}` gives `{"path":1}`. The joined text need not be
        // valid JSON before the last piece.
        if (Has(delta, "id"))
            call["id"] = delta["id"];
        if (Has(delta, "type"))
            call["type"] = delta["type"];
        if (!Has(delta, "function"))
            return;
        if (!Has(call, "function"))
            call["function"] = json { { "arguments", "" } };
        const json& function = delta["function"];
        if (Has(function, "name"))
            call["function"]["name"] = function["name"];
        if (Has(function, "arguments")) {
            const std::string fragment = TextOf(function["arguments"]);
            if (!fragment.empty())
                AppendText(call["function"]["arguments"], fragment);
        }
    }

    void forwardTextDeltas(StreamingContext& context, const json& choice)
    {
        if (!Has(choice, "delta"))
            return;
        const json& delta = choice["delta"];
        if (Has(delta, "content") && !delta["content"].is_null()) {
            const std::string content = delta["content"].get<std::string>();
            // An opening delta that carries only the role and an empty content produces no
            // callback.
            if (!content.empty()) {
                std::lock_guard lock(context.mutex);
                if (context.onContent)
                    context.onContent(content);
            }
        }
        bool reasoningSent = false;
        if (Has(delta, "reasoning_details") && delta["reasoning_details"].is_array()) {
            for (const json& item : delta["reasoning_details"]) {
                std::string text;
                if (Has(item, "type")) {
                    const std::string type = item["type"].get<std::string>();
                    if (type == "reasoning.text" && item.contains("text"))
                        text = item["text"].get<std::string>();
                    else if (type == "reasoning.summary" && item.contains("summary"))
                        text = item["summary"].get<std::string>();
                }
                if (text.empty())
                    continue;
                std::lock_guard lock(context.mutex);
                if (context.onReasoning)
                    context.onReasoning(text);
                reasoningSent = true;
            }
        }
        // Plain reasoning is a fallback: when a detail item of this delta had text, sending this
        // field as well could repeat the same words.
        if (reasoningSent || !Has(delta, "reasoning") || delta["reasoning"].is_null())
            return;
        const std::string reasoning = delta["reasoning"].get<std::string>();
        if (reasoning.empty())
            return;
        std::lock_guard lock(context.mutex);
        if (context.onReasoning)
            context.onReasoning(reasoning);
    }

    void accumulateToolCallDeltas(StreamingContext& context, const json& choice)
    {
        if (!Has(choice, "delta") || !Has(choice["delta"], "tool_calls"))
            return;
        std::lock_guard lock(context.mutex);
        for (const json& call : choice["delta"]["tool_calls"]) {
            std::string key;
            if (Has(call, "index")) {
                // A delta labelled by index 3 alone is filed under "index_3"; an index outside the
                // range drops the delta.
                const int64_t index = ReadWide(call["index"]);
                if (!IndexInRange(context, index))
                    continue;
                key = "index_" + std::to_string(index);
            }
            if (Has(call, "id"))
                key = TextOf(call["id"]);
            if (key.empty())
                continue;
            context.ensureToolCall(key);
            context.applyToolCallDelta(key, call);
        }
    }

    void handleFinishReason(StreamingContext& context, const json& choice)
    {
        if (!Has(choice, "finish_reason"))
            return;
        const std::string reason = TextOf(choice["finish_reason"]);
        if (reason == "tool_calls") {
            // The gathered calls go out before the completion below. Clearing them keeps a
            // repeated finish reason from sending them twice; without a content callback they
            // stay. The block ends the lock before the mutex is taken again.
            std::lock_guard lock(context.mutex);
            if (context.onContent) {
                for (const auto& [key, entry] : context.toolCallsByKey)
                    context.onContent("TOOL_CALL:" + Compact(entry));
                context.toolCallsByKey.clear();
            }
        }
        // Chunks in mid-answer usually carry a null reason, which TextOf turns into empty text;
        // they must not complete the answer.
        if (reason.empty() || reason == "null")
            return;
        std::lock_guard lock(context.mutex);
        if (context.onComplete && !context.completion.is_null())
            context.onComplete(context.completion);
    }

    void applyChunk(StreamingContext& context, const json& chunk)
    {
        // The order matters: the completion must exist before deltas are merged, and this chunk
        // must be merged before handleFinishReason hands the completion out.
        initCompletionObject(context, chunk);
        processStreamChunk(context, chunk);
        // A chunk with usage alone ends here, already recorded.
        if (!Has(chunk, "choices") || !chunk["choices"].is_array() || chunk["choices"].empty())
            return;
        const json& first = chunk["choices"][0];
        forwardTextDeltas(context, first);
        accumulateToolCallDeltas(context, first);
        handleFinishReason(context, first);
    }

    void finishStream(StreamingContext& context)
    {
        // Delivers the completion at the end marker even if a finish reason already did, so the
        // callback can run more than once per stream. The later call includes usage that arrived
        // in between. A marker before any chunk finds a null completion and calls nothing.
        std::lock_guard lock(context.mutex);
        if (context.onComplete && !context.completion.is_null())
            context.onComplete(context.completion);
    }

} // namespace OpenRouter

} // namespace Kav
