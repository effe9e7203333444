#include <gtest/gtest.h>

#include "AgentFixtures.h"
#include "Files/FileExplorer.h"
#include "Shell/Services.h"

namespace Kav::Testing {
namespace {

    using json = nlohmann::json;

    void Add(AIAgent& agent, Message message)
    {
        std::lock_guard lock(agent.messagesMutex);
        agent.messages.push_back(std::move(message));
    }

    Message Make(const std::string& role, const std::string& text, bool hidden = false)
    {
        Message message;
        message.role = role;
        message.text = text;
        message.hide_message = hidden;
        return message;
    }

    TEST(AgentPayloadTest, ReasoningFollowsTheModelFamily)
    {
        AgentFixture fixture;
        const struct {
            const char* model;
            json reasoning;
        } cases[] = {
            { nullptr, { { "max_tokens", 8000 } } }, // the default model
            { "google/gemini-2.5-pro", { { "max_tokens", 8000 } } },
            { "google/gemma-3", nullptr },
            { "openai/gpt-5", { { "effort", "medium" } } },
            { "x-ai/grok-4", { { "effort", "medium" } } },
            { "meta/openai/x", nullptr },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.model ? c.model : "default");
            fixture.settings(c.model ? json { { "agent_model", c.model } }.dump() : "{}");
            const json payload = fixture.agent->buildRequestPayload(fixture.context.settings, *fixture.context.getFileServices());
            EXPECT_EQ(payload.value("reasoning", json()), c.reasoning);
            EXPECT_EQ(payload["max_tokens"], 16000);
            EXPECT_EQ(payload["temperature"], 0.7);
        }
    }

    TEST(AgentPayloadTest, MessagesFollowTheHiddenAndImageRules)
    {
        AgentFixture fixture;
        AIAgent& agent = *fixture.agent;
        Add(agent, Make("user", "hidden question", true));
        Message attached = Make("user", "look");
        attached.attachedImagePath = "/tmp/shot.png";
        Add(agent, attached);
        Message calling = Make("assistant", "");
        calling.tool_calls = json::array({ { { "id", "c1" }, { "type", "function" } } });
        calling.reasoning = "thought";
        Add(agent, calling);
        Message tool = Make("tool", "result", true);
        tool.tool_call_id = "c1";
        Add(agent, tool);
        Message image = Make("user", "iVBORw0KGgoAAAA", true);
        image.isImage = true;
        image.tool_call_id = "SCREENSHOT_PROMPT:What is there?";
        Add(agent, image);

        const json messages = agent.buildMessagesJson(*fixture.context.getFileServices());
        ASSERT_EQ(messages.size(), 5u);
        EXPECT_EQ(messages[0]["role"], "system");
        EXPECT_EQ(messages[1]["content"], "look\n[attached_image_path: /tmp/shot.png]");
        EXPECT_EQ(messages[2]["tool_calls"], calling.tool_calls);
        EXPECT_EQ(messages[2]["reasoning"], "thought");
        EXPECT_EQ(messages[3], (json { { "role", "tool" }, { "content", "result" }, { "tool_call_id", "c1" } }));
        EXPECT_EQ(messages[4]["content"],
                  json::parse(R"([{"type":"text","text":"What is there?"},
                                  {"type":"image_url","image_url":{"url":"data:image/png;base64,iVBORw0KGgoAAAA"}}])"));

        image.tool_call_id.clear();
        EXPECT_EQ(AIAgent::buildMessageContent(image)["content"].size(), 1u);
    }

    TEST(AgentPayloadTest, ToolsComeFromTheToolTableAndAreAbsentWithoutOne)
    {
        AgentFixture fixture;
        Settings& settings = fixture.context.settings;
        FileServices& services = *fixture.context.getFileServices();
        fixture.agent->toolTable = nullptr;
        const json bare = fixture.agent->buildRequestPayload(settings, services);
        EXPECT_FALSE(bare.contains("tools"));
        EXPECT_FALSE(bare.contains("tool_choice"));

        fixture.agent->toolTable = [] {
            return std::vector<ToolDefinition> {
                { "readFile", "Reads a file", { { "path", "string", "The path", true }, { "limit", "integer", "Lines", false } } },
                { "listEntities", "Lists entities", {} },
            };
        };
        const json payload = fixture.agent->buildRequestPayload(settings, services);
        EXPECT_EQ(payload["tool_choice"], "auto");
        EXPECT_EQ(payload["tools"], json::parse(R"([
            {"type":"function","function":{"name":"readFile","description":"Reads a file","parameters":{"type":"object",
              "properties":{"path":{"type":"string","description":"The path"},"limit":{"type":"integer","description":"Lines"}},
              "required":["path"]}}},
            {"type":"function","function":{"name":"listEntities","description":"Lists entities","parameters":{"type":"object",
              "properties":{},"required":[]}}}])"));
    }

    TEST(AgentPayloadTest, ProjectRulesAreReadBesideTheProjectDirectory)
    {
        AgentFixture fixture;
        FileServices& services = *fixture.context.getFileServices();
        FileExplorer& explorer = *services.getFileExplorer();
        WriteBytes(fixture.projectParent.Path() / "agent-rules.txt", "Use tabs.");
        WriteBytes(fixture.project / "agent-rules.txt", "Inside rules.");

        std::string prompt = AIAgent::buildSystemPrompt(services);
        EXPECT_TRUE(prompt.starts_with("You are Mirel Agent"));
        EXPECT_NE(prompt.find("Current project directory: " + fixture.project.string() + "\n"), std::string::npos);
        EXPECT_NE(prompt.find("\nPROJECT-SPECIFIC RULES:\nUse tabs.\n"), std::string::npos);
        EXPECT_EQ(prompt.find("Inside rules."), std::string::npos);
        EXPECT_TRUE(prompt.ends_with("'edit the open file'.\n\n"));

        explorer.setWorkspaceRoot(fixture.project.string() + "/");
        prompt = AIAgent::buildSystemPrompt(services);
        EXPECT_NE(prompt.find("\nPROJECT-SPECIFIC RULES:\nInside rules.\n"), std::string::npos);

        explorer.setWorkspaceRoot("");
        prompt = AIAgent::buildSystemPrompt(services);
        EXPECT_EQ(prompt.find("Current project directory"), std::string::npos);
        EXPECT_EQ(prompt.find("PROJECT-SPECIFIC"), std::string::npos);
    }

} // namespace
} // namespace Kav::Testing
