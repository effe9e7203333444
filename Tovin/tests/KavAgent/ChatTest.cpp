/*
 * Sends messages through the agent and checks what comes of them: the message list, the requests
 * the fake servers received and the tool calls that ran. A turn runs on a worker thread, so tests
 * script the replies first, send, and wait for idle before they judge the result. Delayed chunks
 * hold a stream open for the tests that cancel, replace or destroy a running turn. The choice of
 * key and endpoint and the streaming function are also called directly, without a turn.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Agent/Stream.h"
#include "AgentFixtures.h"

namespace Kav::Testing {
namespace {

    using json = nlohmann::json;
    using namespace std::chrono_literals;

    // The agent with the user's own key pointed at the chat fake, and the hub fake beside it.
    class AgentChatTest : public ::testing::Test {
    protected:
        AgentChatTest() : services(fixture.resources)
        {
            // Written here because the endpoint is known only once the chat fake is constructed.
            fixture.settings(json { { "use_openrouter", true }, { "agent_endpoint", services.chatEndpoint() } }.dump());
            fixture.ownKey("sk-own");
        }

        void SetUp() override
        {
            // These stand in SetUp because a fatal assertion returns from its function, which a
            // constructor does not allow.
            ASSERT_TRUE(services.chat.IsRunning());
            ASSERT_TRUE(services.hub.IsRunning());
        }

        // The request bodies the chat fake received.
        std::vector<json> chatBodies() const
        {
            std::vector<json> bodies;
            // The fake reports a request as JSON with the body as a string, so the body is parsed
            // a second time.
            for (const json& request : services.chatRequests())
                bodies.push_back(json::parse(request["body"].get<std::string>()));
            return bodies;
        }

        // Must be declared before the services, which write their CA bundle into its resource
        // root.
        AgentFixture fixture;
        ChatServices services;
    };

    // Compares whole header lines, so name, spacing and value must all match.
    bool HeaderSeen(const json& requests, const std::string& header)
    {
        for (const json& request : requests)
            for (const json& line : request["headers"])
                if (line == header)
                    return true;
        return false;
    }

    // One streamed piece of a tool call. With an id it opens the call and carries the name; with
    // an empty id it carries just the index and more argument text, which the reader must append
    // to the call of that index.
    json ToolCall(int index, const std::string& id, const std::string& name, const std::string& arguments)
    {
        json call = { { "index", index }, { "function", { { "arguments", arguments } } } };
        if (!id.empty()) {
            call["id"] = id;
            call["type"] = "function";
            call["function"]["name"] = name;
        }
        return Delta({ { "tool_calls", { call } } });
    }

    TEST(AgentChatConfigTest, KeyAndEndpointAreChosenTogether)
    {
        AgentFixture fixture;
        // Signed in for all the cases, so the rows with an own key show that the hub account is
        // passed over. Nothing is contacted; only the choice is tested.
        SetHubAccount(true, "hub-t", "https://127.0.0.1:1/hub");
        // The environment replaces the endpoint from the settings, but not the key. An empty own
        // key gives no valid configuration instead of falling back to the hub. The hub row has an
        // own key and an agent endpoint set as well, and must use neither.
        const struct {
            const char* name;
            bool useOwnKey;
            const char* key;
            const char* environment;
            ChatApiConfig expected;
        } cases[] = {
            { "own key", true, "sk-own", nullptr, { "sk-own", "https://127.0.0.1:2/chat", true } },
            { "own key, endpoint from the environment", true, "sk-own", "https://127.0.0.1:3/env", { "sk-own", "https://127.0.0.1:3/env", true } },
            { "empty own key: the hub is not asked", true, "", nullptr, { "", "", false } },
            { "hub account", false, "sk-own", nullptr, { "hub-t", "https://127.0.0.1:1/hub", true } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            fixture.settings(json { { "use_openrouter", c.useOwnKey }, { "agent_endpoint", "https://127.0.0.1:2/chat" } }.dump());
            fixture.ownKey(c.key);
            if (c.environment)
                setenv("TV_KAV_CHAT", c.environment, 1);
            const ChatApiConfig config = getChatApiConfig();
            // Cleared right after the call, so the next case does not see it.
            unsetenv("TV_KAV_CHAT");
            EXPECT_EQ(config.valid, c.expected.valid);
            EXPECT_EQ(config.apiKey, c.expected.apiKey);
            EXPECT_EQ(config.endpoint, c.expected.endpoint);
        }
        // A thread without an editor context takes the hub branch.
        fixture.settings(R"({"use_openrouter": true})");
        fixture.ownKey("sk-own");
        // The settings just written ask for the own key, so getting "hub-t" shows that this thread
        // did not use them. The join comes before the result is read.
        ChatApiConfig onWorker;
        std::thread([&] { onWorker = getChatApiConfig(); }).join();
        EXPECT_EQ(onWorker.apiKey, "hub-t");
        SetHubAccount(false, "", "");
        // The same route with the account signed out must give no valid configuration.
        std::thread([&] { onWorker = getChatApiConfig(); }).join();
        EXPECT_FALSE(onWorker.valid);
    }

    TEST_F(AgentChatTest, WithoutKeyOrSignInNothingIsSent)
    {
        // Replaces the settings from the constructor, so the own key is no longer chosen although
        // its file is still there. The hub account is signed out by AgentFixture.
        fixture.settings("{}");
        fixture.send("hello");
        // Read without waiting first: the notice must be in the list when send returns, and it is
        // the sole message, so "hello" is not kept.
        const std::vector<Message> messages = fixture.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, AIAgent::NotLoggedInText);
        EXPECT_TRUE(fixture.agent->hasApiKeyError);
        EXPECT_TRUE(fixture.waitIdle());
        EXPECT_TRUE(services.chatRequests().empty());
        EXPECT_TRUE(services.hubRequests().empty());
        EXPECT_FALSE(std::filesystem::exists(fixture.project / AgentHistory::FileName));
    }

    TEST_F(AgentChatTest, EachCredentialReachesOnlyItsOwnEndpoint)
    {
        // Both servers give the same answer, so the text cannot tell which one was asked; the
        // recorded requests do.
        const std::string answer = Sse({ Delta({ { "content", "hi" } }, "stop") });
        for (bool ownKey : { true, false }) {
            SCOPED_TRACE(ownKey ? "own key" : "hub");
            services.scriptChat({ StreamReply(answer) });
            services.hub.Script(json::array({ { { "method", "POST" }, { "path", ChatServices::HubPath }, { "replies", json::array({ StreamReply(answer) }) } } }).dump());
            fixture.settings(json { { "use_openrouter", ownKey }, { "agent_endpoint", services.chatEndpoint() } }.dump());
            // The hub account is signed in during both rounds, so in the first one its token must
            // stay unused.
            SetHubAccount(true, "hub-t", services.hubEndpoint());
            fixture.send("hello");
            ASSERT_TRUE(fixture.waitIdle());
            EXPECT_EQ(fixture.messages().back().text, "hi");
            const json chat = services.chatRequests();
            const json hub = services.hubRequests();
            EXPECT_EQ(HeaderSeen(chat, "Authorization: Bearer sk-own"), ownKey);
            EXPECT_EQ(HeaderSeen(hub, "Authorization: Bearer hub-t"), !ownKey);
            EXPECT_FALSE(HeaderSeen(hub, "Authorization: Bearer sk-own"));
            EXPECT_FALSE(HeaderSeen(chat, "Authorization: Bearer hub-t"));
            // The counts are per round: the chat fake got a request in the first round and must
            // show none in the second, so Script has to start the record anew.
            EXPECT_EQ((ownKey ? chat : hub).size(), 1u);
            EXPECT_EQ((ownKey ? hub : chat).size(), 0u);
        }
    }

    TEST_F(AgentChatTest, StreamedAnswerFillsThePlaceholderAndKeepsReasoningApart)
    {
        KavLogCapture log;
        // The first chunk carries reasoning in two forms. Only the text from reasoning_details may
        // arrive, so the result is "think" without "ignored".
        std::vector<json> chunks = { Delta({ { "reasoning_details", { { { "type", "reasoning.text" }, { "text", "think" } } } },
                                            { "reasoning", "ignored" } }) };
        for (const char* part : { "The ", "answer ", "comes ", "in five ", "parts." })
            chunks.push_back(Delta({ { "content", part } }));
        chunks.push_back(Delta(json::object(), "stop"));
        services.scriptChat({ StreamReply(Sse(chunks)) });
        fixture.send("question");
        ASSERT_TRUE(fixture.waitIdle());
        const std::vector<Message> messages = fixture.messages();
        // The user's message and the placeholder, which the five parts filled in place; no message
        // is added per part.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[1].role, "assistant");
        EXPECT_EQ(messages[1].text, "The answer comes in five parts.");
        EXPECT_EQ(messages[1].reasoning, "think");
        EXPECT_FALSE(messages[1].isStreaming);
        EXPECT_FALSE(log.contains("sk-own")); // the key is in no log line

        const std::vector<json> bodies = chatBodies();
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies[0]["stream"], true);
        // The empty placeholder is already in the list when the request is built, and goes out as
        // its last message.
        EXPECT_EQ(bodies[0]["messages"].back(), (json { { "role", "assistant" }, { "content", "" } }));
    }

    TEST_F(AgentChatTest, ToolCallsRunInOrderAndTheirResultsGoOutInTheNextRound)
    {
        std::vector<std::pair<std::string, std::map<std::string, std::string>>> ran;
        // Stands in for the real tools and records what it is given. `ran` has no lock, so it must
        // not be read before waitIdle has returned true.
        fixture.agent->toolRunner = [&](const std::string& name, const std::map<std::string, std::string>& arguments,
                                        CursorState&, DocumentState&, EditorSignals&, ScrollState&) {
            ran.emplace_back(name, arguments);
            return "result of " + name;
        };
        // The pieces of the two calls alternate and are joined by index: call 0 becomes
        // {"path":"a.cs"} and call 1 becomes {"value":0.5,"n":[1,2]}.
        services.scriptChat({ StreamReply(Sse({ ToolCall(0, "call_a", "readFile", "{\"path\":"),
                                                ToolCall(1, "call_b", "setEntityProperty", "{\"value\":0.5,"),
                                                ToolCall(0, "", "", "\"a.cs\"}"), ToolCall(1, "", "", "\"n\":[1,2]}"),
                                                Delta(json::object(), "tool_calls") })),
                              StreamReply(Sse({ Delta({ { "content", "done" } }, "stop") })) });
        fixture.send("edit it");
        ASSERT_TRUE(fixture.waitIdle());
        ASSERT_EQ(ran.size(), 2u);
        EXPECT_EQ(ran[0].first, "readFile");
        EXPECT_EQ(ran[0].second, (std::map<std::string, std::string> { { "path", "a.cs" } }));
        // The runner gets all values as strings: the number 0.5 arrives as "0.500000" and the
        // array as its JSON text.
        EXPECT_EQ(ran[1].second, (std::map<std::string, std::string> { { "value", "0.500000" }, { "n", "[1,2]" } }));
        std::vector<Message> messages = fixture.messages();
        // The user's message, the assistant's with both calls, and one result for each call.
        ASSERT_EQ(messages.size(), 4u);
        EXPECT_EQ(messages[1].tool_calls.size(), 2u);
        EXPECT_EQ(messages[2].tool_call_id, "call_a");
        EXPECT_EQ(messages[3].text, "result of setEntityProperty");
        // The turn ends here with the second reply still unused; the agent asks to be continued
        // instead of starting the next round itself.
        EXPECT_TRUE(fixture.agent->continueRequested);

        // The panel continues the chain with a hidden message.
        fixture.send("continue", true);
        ASSERT_TRUE(fixture.waitIdle());
        EXPECT_EQ(fixture.messages().back().text, "done");
        const std::vector<json> bodies = chatBodies();
        ASSERT_EQ(bodies.size(), 2u);
        const json& sent = bodies[1]["messages"];
        ASSERT_EQ(sent.size(), 6u); // system, user, assistant with calls, two results, the new placeholder
        // The model gets its own argument text back, with 0.5, not the converted "0.500000" that
        // the runner saw.
        EXPECT_EQ(sent[2]["tool_calls"][1]["function"]["arguments"], "{\"value\":0.5,\"n\":[1,2]}");
        EXPECT_EQ(sent[3], (json { { "role", "tool" }, { "content", "result of readFile" }, { "tool_call_id", "call_a" } }));
    }

    TEST_F(AgentChatTest, HttpFailuresBecomeTheirAnswers)
    {
        const struct {
            int status;
            const char* text;
        } cases[] = {
            { 401, "Invalid or expired API key. Please check your OpenRouter API key in Settings." },
            { 402, "OpenRouter insufficient credits." },
            { 429, "Rate limit exceeded. Please wait a moment before trying again." },
            { 500, "Server error. Please try again later." },
            { 418, "HTTP error 418 (Unknown)" },
            { 503, "HTTP error 503 (Service Unavailable)" },
        };
        // The agent is shared by the cases and its list grows, so messages are looked up from the
        // end.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.status);
            services.scriptChat({ { { "status", c.status }, { "body", "{\"error\":{\"message\":\"no\"}}" } } });
            fixture.send("hello");
            ASSERT_TRUE(fixture.waitIdle());
            const std::vector<Message> messages = fixture.messages();
            // An exact match, so the "no" from the reply's body must not show up in the answer.
            EXPECT_EQ(messages.back().text, std::string("Error: ") + c.text);
            EXPECT_EQ(messages[messages.size() - 2].role, "user"); // the empty placeholder went
            // 401 comes first and sets the flag, so the 402 case also shows that a later failure
            // of another kind clears it.
            EXPECT_EQ(fixture.agent->hasApiKeyError.load(), c.status == 401);
        }
    }

    TEST_F(AgentChatTest, CancelEndsAStalledStreamAndRemovesTheEmptyPlaceholder)
    {
        // The chunk is held back for longer than the 10 second wait below, so the turn can end in
        // time only through the cancel.
        services.scriptChat({ { { "status", 200 }, { "chunks", { { { "delay", 30 }, { "body", "data: [DONE]\n\n" } } } } } });
        fixture.send("hello");
        // Gives the request time to get under way, so that the cancel meets a running transfer.
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(fixture.agent->isProcessing());
        fixture.agent->chatInput.onCancel();
        ASSERT_TRUE(fixture.waitIdle(10s));
        const std::vector<Message> messages = fixture.messages();
        // The user's message and the error; the placeholder had received no text and is gone.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_TRUE(messages[1].text.starts_with("Error: CURL request failed: ")) << messages[1].text;
        EXPECT_FALSE(messages[1].isStreaming);
    }

    TEST_F(AgentChatTest, ToolCallsStillRunWhenTheStreamFailsAfterThem)
    {
        std::atomic<int> ran { 0 };
        fixture.agent->toolRunner = [&](const std::string&, const std::map<std::string, std::string>&, CursorState&,
                                        DocumentState&, EditorSignals&, ScrollState&) {
            ++ran;
            return std::string("ok");
        };
        // The body holds a complete tool call, but the status is 500, so the turn has both a call
        // to run and a failure to report.
        services.scriptChat({ StreamReply(Sse({ ToolCall(0, "call_a", "listEntities", "{}"), Delta(json::object(), "tool_calls") }), 500) });
        fixture.send("list");
        ASSERT_TRUE(fixture.waitIdle());
        EXPECT_EQ(ran.load(), 1);
        const std::vector<Message> messages = fixture.messages();
        // The user's message, the assistant's with the call, and the result. No error message is
        // added when there were calls to run.
        ASSERT_EQ(messages.size(), 3u);
        EXPECT_EQ(messages[2].role, "tool");
        EXPECT_TRUE(fixture.agent->continueRequested);
    }

    TEST_F(AgentChatTest, ModelGenerationCallsRunTogetherAfterTheOthers)
    {
        std::mutex mutex;
        std::vector<std::string> started;
        std::atomic<int> running { 0 };
        std::atomic<int> mostAtOnce { 0 };
        fixture.agent->toolRunner = [&](const std::string& name, const std::map<std::string, std::string>& arguments,
                                        CursorState&, DocumentState&, EditorSignals&, ScrollState&) {
            {
                std::lock_guard lock(mutex);
                started.push_back(name);
            }
            // Other tools return at once and are not counted as running.
            if (name != "generateModel")
                return std::string("read");
            const int now = ++running;
            // Raises the maximum without a lock. A failed exchange reloads `seen`, and the loop
            // ends once the stored value is at least `now`: if 3 is already stored, the call that
            // counted 2 stops without writing.
            for (int seen = mostAtOnce.load(); now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
            }
            // Each call waits until all three are in, or a second has passed.
            for (int i = 0; i < 200 && mostAtOnce.load() < 3; ++i)
                std::this_thread::sleep_for(5ms);
            // Counted down after the wait. If the calls ran one after another, each would wait out
            // its second and leave before the next came in, and the maximum would stay at 1.
            --running;
            return "model " + arguments.at("prompt");
        };
        // readFile stands third among the calls, between the model generations, so running it
        // first is a change of order.
        services.scriptChat({ StreamReply(Sse({ ToolCall(0, "g1", "generateModel", "{\"prompt\":\"a\"}"),
                                                ToolCall(1, "g2", "generateModel", "{\"prompt\":\"b\"}"),
                                                ToolCall(2, "r1", "readFile", "{}"),
                                                ToolCall(3, "g3", "generateModel", "{\"prompt\":\"c\"}"),
                                                Delta(json::object(), "tool_calls") })) });
        fixture.send("make three");
        ASSERT_TRUE(fixture.waitIdle());
        ASSERT_EQ(started.size(), 4u);
        // Only the first place is checked, since the three model calls may start in any order.
        EXPECT_EQ(started[0], "readFile");
        EXPECT_EQ(mostAtOnce.load(), 3);
        const std::vector<Message> messages = fixture.messages();
        ASSERT_EQ(messages.size(), 6u);
        // The results keep the order of the calls, not the order in which they ran, so "read"
        // stands between "model b" and "model c".
        EXPECT_EQ(messages[2].text, "model a");
        EXPECT_EQ(messages[3].text, "model b");
        EXPECT_EQ(messages[4].text, "read");
        EXPECT_EQ(messages[5].text, "model c");
    }

    TEST_F(AgentChatTest, ASupersededTurnLeavesTheNewPlaceholderAlone)
    {
        // The first reply sends "old" at once and " late" after a pause, and its first part has no
        // end mark, so that stream is still open when the second message goes out.
        services.scriptChat({ { { "status", 200 },
                                { "chunks", { { { "delay", 0 }, { "body", Sse({ Delta({ { "content", "old" } }) }, false) } },
                                              { { "delay", 1.0 }, { "body", Sse({ Delta({ { "content", " late" } }, "stop") }) } } } } },
                              StreamReply(Sse({ Delta({ { "content", "new" } }, "stop") })) });
        fixture.send("first");
        // Waits up to about two seconds for the first delta. The size is tested first, because
        // index 1 does not exist until the placeholder is added.
        for (int i = 0; i < 400 && (fixture.messages().size() < 2 || fixture.messages()[1].text != "old"); ++i)
            std::this_thread::sleep_for(5ms);
        ASSERT_EQ(fixture.messages()[1].text, "old");
        // Sent while the first turn is still streaming, which this message supersedes; waitIdle
        // then follows the newer turn.
        fixture.send("second");
        ASSERT_TRUE(fixture.waitIdle());
        std::this_thread::sleep_for(1500ms); // past the old stream's late delta
        const std::vector<Message> messages = fixture.messages();
        ASSERT_EQ(messages.size(), 4u);
        // The late delta must be dropped: it is neither appended to "old" nor written into the new
        // answer.
        EXPECT_EQ(messages[1].text, "old");
        EXPECT_EQ(messages[3].text, "new");
        EXPECT_FALSE(messages[3].isStreaming);
    }

    TEST_F(AgentChatTest, DestroyingTheAgentStopsItsWorker)
    {
        // The reply is held back far beyond the 5 second limit below, so the destructor passes
        // only if it breaks off the transfer instead of waiting for the stream to end.
        services.scriptChat({ { { "status", 200 }, { "chunks", { { { "delay", 30 }, { "body", "data: [DONE]\n\n" } } } } } });
        fixture.send("hello");
        std::this_thread::sleep_for(200ms);
        const auto start = std::chrono::steady_clock::now();
        // Destroyed here so that it can be timed; the reset in the fixture's destructor then finds
        // nothing to do.
        fixture.agent.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    }

    TEST_F(AgentChatTest, OnlyHttpsIsSpoken)
    {
        // The configuration is marked valid and has a key, so the failure must come from the plain
        // address. The empty request list below shows that the key was not sent there.
        ChatApiConfig plain { "sk-own", services.chat.PlainUrl() + "/requests", true };
        const StreamResult result = OpenRouter::jsonPayloadStreamWithResponse("{}", plain, {}, {}, nullptr, {});
        EXPECT_FALSE(result.success);
        EXPECT_TRUE(result.error.starts_with("CURL request failed: ")) << result.error;
        EXPECT_TRUE(services.chatRequests().empty());

        // The flag is set before the call and the endpoint is a working one, so the fixed text
        // must come from the cancel check, not from a failed transfer with its "CURL request
        // failed: " prefix.
        std::atomic<bool> cancelled { true };
        ChatApiConfig chat { "sk-own", services.chatEndpoint(), true };
        EXPECT_EQ(OpenRouter::jsonPayloadStreamWithResponse("{}", chat, {}, {}, &cancelled, {}).error, "Request cancelled");
    }

} // namespace
} // namespace Kav::Testing
