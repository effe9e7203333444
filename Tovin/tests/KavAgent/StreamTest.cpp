#include <gtest/gtest.h>

#include "Agent/Stream.h"
#include "Agent/StreamingContext.h"
#include "AgentFixtures.h"

namespace Kav::Testing {
namespace {

    using json = nlohmann::json;

    // What one stream handed to the callbacks.
    struct Recorded {
        std::vector<std::string> content;
        std::vector<std::string> reasoning;
        json completion;
        int completions = 0;
    };

    // Feeds the bytes to the write callback in pieces of the given sizes (the rest in one last piece).
    Recorded Feed(const std::string& bytes, const std::vector<size_t>& pieces = {})
    {
        // Each feed is a new request's stream, so it starts with the request-cancel flag cleared, as a request
        // does: an agent torn down earlier in the process leaves it raised.
        OpenRouter::requestCancelFlag.store(false);
        Recorded recorded;
        StreamingContext context;
        context.onContent = [&](const std::string& text) { recorded.content.push_back(text); };
        context.onReasoning = [&](const std::string& text) { recorded.reasoning.push_back(text); };
        context.onComplete = [&](const json& completion) {
            recorded.completion = completion;
            ++recorded.completions;
        };
        size_t at = 0;
        for (size_t piece : pieces) {
            piece = std::min(piece, bytes.size() - at);
            EXPECT_EQ(OpenRouter::WriteDataStreamWithResponse(bytes.data() + at, 1, piece, &context), piece);
            at += piece;
        }
        EXPECT_EQ(OpenRouter::WriteDataStreamWithResponse(bytes.data() + at, 1, bytes.size() - at, &context), bytes.size() - at);
        return recorded;
    }

    json ToolDelta(int index, const json& fields) { json call = fields; call["index"] = index; return Delta({ { "tool_calls", { call } } }); }

    std::string ContentStream()
    {
        return Sse({ Delta({ { "content", "Hel" } }), Delta({ { "content", "lo " } }), Delta({ { "content", "wö" } }),
                     Delta({ { "content", "rl" } }), Delta({ { "content", "d" } }, "stop") });
    }

    TEST(AgentStreamTest, FramingVariantsGiveTheSameResult)
    {
        const std::string plain = ContentStream();
        std::string crlf;
        for (char c : plain)
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        std::string noSpace = plain;
        noSpace.replace(noSpace.find("data: [DONE]"), 12, "data:[DONE]");
        const std::string withNoise = ": keep-alive\nevent: message\nid: 7\n\n" + plain;

        const Recorded expected = Feed(plain);
        EXPECT_EQ(expected.content, (std::vector<std::string> { "Hel", "lo ", "wö", "rl", "d" }));
        EXPECT_EQ(expected.completion["choices"][0]["message"]["content"], "Hello wörld");
        EXPECT_EQ(expected.completions, 2); // at the finish and at [DONE]

        struct Case {
            const char* name;
            std::string bytes;
            std::vector<size_t> pieces;
        };
        std::vector<Case> cases = { { "CRLF lines", crlf, {} },
                                    { "data:[DONE] without the space", noSpace, {} },
                                    { "comment, event and id lines", withNoise, {} },
                                    { "split inside \"data:\"", plain, { 3 } },
                                    { "split inside a two-byte character", plain, { plain.find("ö") + 1 } } };
        for (size_t split = 1; split < plain.size(); split += 7)
            cases.push_back({ "split at a byte", plain, { split } });
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const Recorded got = Feed(c.bytes, c.pieces);
            EXPECT_EQ(got.content, expected.content);
            EXPECT_EQ(got.completion, expected.completion);
            EXPECT_EQ(got.completions, expected.completions);
        }
    }

    TEST(AgentStreamTest, LinesAfterDoneAndAnUnfinishedLastLineAreNotApplied)
    {
        const Recorded afterDone = Feed(Sse({ Delta({ { "content", "a" } }) }) + Sse({ Delta({ { "content", "b" } }) }, false));
        EXPECT_EQ(afterDone.content, std::vector<std::string> { "a" });
        const Recorded unfinished = Feed("data: " + Delta({ { "content", "a" } }).dump() + "\ndata: " +
                                         Delta({ { "content", "b" } }).dump());
        EXPECT_EQ(unfinished.content, std::vector<std::string> { "a" });
        const Recorded malformed = Feed("data: {not json\n" + Sse({ Delta({ { "content", "ok" } }) }));
        EXPECT_EQ(malformed.content, std::vector<std::string> { "ok" });
    }

    TEST(AgentStreamTest, ReasoningIsKeptApartFromContent)
    {
        const Recorded got = Feed(Sse({
            Delta({ { "reasoning", "plain" } }),
            Delta({ { "reasoning", "ignored" },
                    { "reasoning_details", { { { "type", "reasoning.text" }, { "text", "detail" } },
                                             { { "type", "reasoning.encrypted" }, { "data", "x" } } } } }),
            Delta({ { "reasoning", "used" }, { "reasoning_details", { { { "type", "reasoning.encrypted" } } } } }),
            Delta({ { "content", "answer" } }, "stop"),
        }));
        EXPECT_EQ(got.reasoning, (std::vector<std::string> { "plain", "detail", "used" }));
        EXPECT_EQ(got.content, std::vector<std::string> { "answer" });
    }

    TEST(AgentStreamTest, ToolCallsSplitByIndexAreAssembled)
    {
        const Recorded got = Feed(Sse({
            ToolDelta(0, { { "id", "call_a" }, { "type", "function" }, { "function", { { "name", "readFile" }, { "arguments", "{\"pa" } } } }),
            ToolDelta(1, { { "id", "call_b" }, { "type", "function" }, { "function", { { "name", "listEntities" }, { "arguments", "" } } } }),
            ToolDelta(0, { { "function", { { "arguments", "th\":\"a.cs\"}" } } } }),
            ToolDelta(1, { { "function", { { "arguments", "{}" } } } }),
            Delta({ { "content", nullptr } }, "tool_calls"),
        }));
        const json& calls = got.completion["choices"][0]["message"]["tool_calls"];
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0]["id"], "call_a");
        EXPECT_EQ(calls[0]["function"]["arguments"], "{\"path\":\"a.cs\"}");
        EXPECT_EQ(calls[1]["function"]["name"], "listEntities");
        EXPECT_EQ(calls[1]["function"]["arguments"], "{}");
        EXPECT_TRUE(got.completion["choices"][0]["message"]["content"].is_null());
    }

    TEST(AgentStreamTest, IdThenIndexStreamGivesTwoToolCallTexts)
    {
        const Recorded got = Feed(Sse({
            ToolDelta(0, { { "id", "call_1" }, { "type", "function" }, { "function", { { "name", "readFile" }, { "arguments", "{\"p\":" } } } }),
            ToolDelta(0, { { "function", { { "arguments", "1}" } } } }),
            Delta(json::object(), "tool_calls"),
        }));
        EXPECT_EQ(got.content,
                  (std::vector<std::string> {
                      R"(TOOL_CALL:{"function":{"arguments":"{\"p\":","name":"readFile"},"id":"call_1","index":0,"type":"function"})",
                      R"(TOOL_CALL:{"function":{"arguments":"1}"},"id":"index_0","index":0,"type":"function"})" }));
        EXPECT_EQ(got.completion["choices"][0]["message"]["tool_calls"][0]["function"]["arguments"], "{\"p\":1}");
    }

    TEST(AgentStreamTest, ToolCallIndexOutOfRangeIsDroppedWithOneLine)
    {
        KavLogCapture log;
        const Recorded got = Feed(Sse({
            ToolDelta(2147483647, { { "id", "huge" }, { "function", { { "name", "a" } } } }),
            ToolDelta(-1, { { "function", { { "name", "b" } } } }),
            ToolDelta(1, { { "id", "kept" }, { "function", { { "name", "c" }, { "arguments", "{}" } } } }),
            Delta(json::object(), "tool_calls"),
        }));
        const json& calls = got.completion["choices"][0]["message"]["tool_calls"];
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0], json::object());
        EXPECT_EQ(calls[1]["id"], "kept");
        EXPECT_EQ(log.count("out of range 0..63; ignored"), 1u);
        EXPECT_TRUE(log.contains("Agent: tool call index 2147483647 out of range 0..63; ignored"));
        ASSERT_EQ(got.content.size(), 1u);
        EXPECT_NE(got.content[0].find("\"kept\""), std::string::npos);
    }

    TEST(AgentStreamTest, ChunksOfUnexpectedTypesChangeOnlyWhatTheyReached)
    {
        const Recorded got = Feed(Sse({
            json::array({ 1, 2 }),
            Delta({ { "content", 5 } }),
            ToolDelta(0, { { "function", { { "arguments", 7 } } } }),
            Delta({ { "content", "fine" } }, "stop"),
        }));
        EXPECT_EQ(got.content, std::vector<std::string> { "fine" });
        EXPECT_FALSE(got.completion.contains("id")); // the first chunk was not an object
        EXPECT_EQ(got.completion["choices"][0]["message"]["content"], "fine");
    }

} // namespace
} // namespace Kav::Testing
