#include <gtest/gtest.h>

#include <sys/stat.h>

#include "AgentFixtures.h"

namespace Kav::Testing {
namespace {

    using json = nlohmann::json;
    namespace fs = std::filesystem;

    void Say(AIAgent& agent, const std::string& role, const std::string& text)
    {
        Message message;
        message.role = role;
        message.text = text;
        message.timestamp = std::chrono::system_clock::now();
        std::lock_guard lock(agent.messagesMutex);
        agent.messages.push_back(message);
    }

    json ReadHistory(const fs::path& project) { return json::parse(ReadBytes(project / AgentHistory::FileName)); }

    std::vector<fs::path> SetAside(const fs::path& project)
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(project))
            if (entry.path().filename().string().starts_with(".kav-agent-history.json.bad-"))
                found.push_back(entry.path());
        return found;
    }

    TEST(AgentHistoryTest, ConversationsBegunInOneSecondKeepTheirOwnIds)
    {
        AgentFixture fixture;
        AIAgent& agent = *fixture.agent;
        Say(agent, "user", "first");
        agent.history.saveConversation();
        const std::string firstId = agent.currentConversationId;
        Say(agent, "assistant", "answer");
        agent.history.saveConversation();
        agent.history.startNewConversation();
        Say(agent, "user", "second");
        agent.history.saveConversation();

        const json history = ReadHistory(fixture.project);
        ASSERT_EQ(history["conversations"].size(), 2u);
        EXPECT_EQ(history["conversations"][0]["timestamp"], firstId);
        EXPECT_EQ(history["conversations"][0]["messageCount"], 2);
        EXPECT_NE(agent.currentConversationId, firstId);
        EXPECT_EQ(history["conversations"][1]["timestamp"], agent.currentConversationId);
        struct stat status {};
        ASSERT_EQ(::stat((fixture.project / AgentHistory::FileName).c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        EXPECT_FALSE(fs::exists(fixture.project / ".kav-agent-history.json.tmp"));
    }

    TEST(AgentHistoryTest, UnreadableFilesAreSetAsideNeverLost)
    {
        const struct {
            const char* name;
            std::string bytes;
            const char* reason;
        } cases[] = {
            { "broken JSON", "{\"conversations\": [", "parse_error" },
            { "array root", "[1, 2]", "the top level is not an object" },
            { "conversations not an array", "{\"conversations\": 3}", "\"conversations\" is not an array" },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            for (bool onLoad : { false, true }) {
                AgentFixture fixture;
                WriteBytes(fixture.project / AgentHistory::FileName, c.bytes);
                if (onLoad) {
                    fixture.agent->loadLatestConversation();
                    EXPECT_TRUE(fixture.messages().empty());
                } else {
                    Say(*fixture.agent, "user", "kept");
                    fixture.agent->history.saveConversation();
                    EXPECT_EQ(ReadHistory(fixture.project)["conversations"].size(), 1u);
                }
                const std::vector<fs::path> aside = SetAside(fixture.project);
                ASSERT_EQ(aside.size(), 1u);
                EXPECT_EQ(ReadBytes(aside[0]), c.bytes);
                const std::string notice = onLoad ? fixture.context.settings.notificationText : fixture.agent->history.takeNotice();
                EXPECT_EQ(notice.find("Agent history '" + (fixture.project / AgentHistory::FileName).string() + "' could not be read ("), 0u) << notice;
                EXPECT_NE(notice.find(c.reason), std::string::npos) << notice;
                EXPECT_NE(notice.find("); kept as '" + aside[0].filename().string() + "'"), std::string::npos) << notice;
            }
        }
    }

    TEST(AgentHistoryTest, FirstMessageIsCutOnACharacterBoundary)
    {
        AgentFixture fixture;
        // 99 ASCII bytes and a two-byte character: byte 100 falls inside it.
        Say(*fixture.agent, "user", std::string(99, 'a') + "é");
        fixture.agent->history.saveConversation();
        EXPECT_EQ(ReadHistory(fixture.project)["conversations"][0]["firstMessage"], std::string(99, 'a'));
        EXPECT_EQ(AgentHistory::cutUtf8(std::string(300, 'x'), 100).size(), 100u);
        EXPECT_EQ(AgentHistory::cutUtf8("€€€€", 4), "€");

        fixture.agent->history.loadConversationList();
        ASSERT_EQ(fixture.agent->history.displayConversations.size(), 1u);
        EXPECT_EQ(fixture.agent->history.displayConversations[0].firstMessage, std::string(99, 'a'));
        EXPECT_EQ(fixture.agent->history.displayConversations[0].messageCount, 1);
    }

    TEST(AgentHistoryTest, TheLatestConversationComesBackAfterARestart)
    {
        AgentFixture fixture;
        Say(*fixture.agent, "user", "older");
        fixture.agent->history.saveConversation();
        fixture.agent->history.startNewConversation();
        Say(*fixture.agent, "user", "question");
        Say(*fixture.agent, "assistant", "Error: HTTP error 418 (Unknown)");
        Say(*fixture.agent, "assistant", "answer");
        {
            std::lock_guard lock(fixture.agent->messagesMutex);
            fixture.agent->messages[0].undo_state_id = 4;
            fixture.agent->messages[2].tool_calls = json::array({ { { "id", "x" } } });
        }
        fixture.agent->history.saveConversation();
        const std::string id = fixture.agent->currentConversationId;

        fixture.restart();
        fixture.agent->loadLatestConversation();
        std::vector<Message> restored = fixture.messages();
        ASSERT_EQ(restored.size(), 3u);
        EXPECT_EQ(fixture.agent->currentConversationId, id);
        EXPECT_EQ(restored[0].text, "question");
        EXPECT_EQ(restored[0].undo_state_id, 4);
        EXPECT_EQ(restored[1].text, "Error: HTTP error 418 (Unknown)"); // kept as stored
        EXPECT_EQ(restored[2].tool_calls, json::array({ { { "id", "x" } } }));
        EXPECT_EQ(AgentHistory::formatTime(restored[2].timestamp).size(), 19u);

        // Restoring for the panel drops the error answers.
        fixture.agent->restoreMessages(restored, id);
        restored = fixture.messages();
        ASSERT_EQ(restored.size(), 2u);
        EXPECT_EQ(restored[1].text, "answer");

        fixture.agent->restoreFromTranscript({ "##### Agent: Error: x", "##### Agent: hi", "plain line" }, id);
        restored = fixture.messages();
        ASSERT_EQ(restored.size(), 2u);
        EXPECT_EQ(restored[0].role, "assistant");
        EXPECT_EQ(restored[0].text, " hi");
        EXPECT_EQ(restored[1].role, "user");
        EXPECT_EQ(restored[1].text, "plain line");
    }

    TEST(AgentHistoryTest, StoredMessagesTakeTheirDefaults)
    {
        AgentFixture fixture;
        WriteBytes(fixture.project / AgentHistory::FileName,
                   R"({"conversations":[{"timestamp":"2025-01-31 14:05:09","messages":[{"text":"t","timestamp":"bad"},)"
                   R"({"text":"beyond the clock","timestamp":"3025-01-31 14:05:09"}]}],"keep":1})");
        const auto before = std::chrono::system_clock::now();
        fixture.agent->loadLatestConversation();
        const std::vector<Message> restored = fixture.messages();
        ASSERT_EQ(restored.size(), 2u);
        EXPECT_GE(restored[1].timestamp, before); // the time of loading
        EXPECT_EQ(restored[0].role, "user");
        EXPECT_EQ(restored[0].undo_state_id, -1);
        EXPECT_EQ(fixture.agent->currentConversationId, "2025-01-31 14:05:09");
        Say(*fixture.agent, "assistant", "more");
        fixture.agent->history.saveConversation();
        const json history = ReadHistory(fixture.project);
        EXPECT_EQ(history["keep"], 1);
        EXPECT_EQ(history["conversations"].size(), 1u);
        EXPECT_EQ(history["conversations"][0]["messageCount"], 3);
    }

} // namespace
} // namespace Kav::Testing
