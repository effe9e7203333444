/*
 * Tests the rules by which posted messages are merged, replaced and dropped. The queue is one
 * static list shared by the whole process, so the fixture empties it before each test. Tests post
 * through MessageQueue::Post or the script calls, then inspect a copy that Messages takes through
 * Access.
 */
#include <gtest/gtest.h>

#include "InternalCalls.g.h"
#include "Tovin/Script/MessageQueue.h"

using namespace Tovin;

namespace {

// The list is copied inside the callback, so a test can examine it after Access has returned, and
// later posts don't change what it holds.
std::vector<QueuedMessage> Messages()
{
    std::vector<QueuedMessage> copy;
    MessageQueue::Access([&](std::vector<QueuedMessage>& list) { copy = list; });
    return copy;
}

class MessageQueueTest : public testing::Test {
protected:
    void SetUp() override { MessageQueue::Access([](std::vector<QueuedMessage>& list) { list.clear(); }); }
};

} // namespace

TEST_F(MessageQueueTest, TheSameTextRefreshesItsMessage)
{
    MessageQueue::Post(MessageType::Info, "Saved", 2.0f, {}, {});
    // Each value is set to something a new message would not have, so the checks below can tell a
    // kept value from a reset one.
    MessageQueue::Access([](std::vector<QueuedMessage>& list) {
        list[0].Elapsed = 1.5f;
        list[0].Visible = false;
        list[0].TimeLeft = 0.5f;
    });
    bool called = false;
    // The second post carries a new duration and a callback. Duration and TimeLeft both go to 5,
    // while Elapsed stays 1.5 and Visible stays false, so a message already on its way is not
    // started over.
    MessageQueue::Post(MessageType::Info, "Saved", 5.0f, [&] { called = true; }, {});
    const std::vector<QueuedMessage> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Duration, 5.0f);
    EXPECT_EQ(messages[0].TimeLeft, 5.0f);
    EXPECT_EQ(messages[0].Elapsed, 1.5f);
    EXPECT_FALSE(messages[0].Visible);
    ASSERT_TRUE(messages[0].First);
    messages[0].First();
    EXPECT_TRUE(called);

    MessageQueue::Post(MessageType::Warning, "Saved", 1.0f, {}, {});
    EXPECT_EQ(Messages().size(), 2u) << "another type is another message";
}

TEST_F(MessageQueueTest, ErrorsAndSuccessesReplaceEachOther)
{
    // The two errors and the success leave only the last of them, behind the Info message, which
    // is untouched.
    MessageQueue::Post(MessageType::Error, "A failed", 1.0f, {}, {});
    MessageQueue::Post(MessageType::Info, "Note", 1.0f, {}, {});
    MessageQueue::Post(MessageType::Error, "B failed", 1.0f, {}, {});
    MessageQueue::Post(MessageType::Success, "Done", 1.0f, {}, {});
    std::vector<QueuedMessage> messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].Text, "Note");
    EXPECT_EQ(messages[1].Text, "Done");

    MessageQueue::Post(MessageType::Error, "C failed", 1.0f, {}, {});
    messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].Text, "Note");
    EXPECT_EQ(messages[1].Type, MessageType::Error);
    // Unlike a refresh, a replacement starts afresh: full time left, visible, nothing elapsed.
    EXPECT_EQ(messages[1].TimeLeft, 1.0f);
    EXPECT_TRUE(messages[1].Visible);
    EXPECT_EQ(messages[1].Elapsed, 0.0f);
}

// Nothing in the player removes messages: the oldest go beyond 256.
TEST_F(MessageQueueTest, TheListKeepsTheNewest256)
{
    // The texts must differ, or posts would refresh old messages instead of adding new ones. Of
    // 300, the first 44 (0 to 43) are dropped, so the front is "Text 44".
    for (int i = 0; i < 300; i++)
        MessageQueue::Post(MessageType::Info, "Text " + std::to_string(i), 1.0f, {}, {});
    const std::vector<QueuedMessage> messages = Messages();
    ASSERT_EQ(messages.size(), MessageQueue::MaxMessages);
    EXPECT_EQ(messages.front().Text, "Text 44");
    EXPECT_EQ(messages.back().Text, "Text 299");
}

TEST_F(MessageQueueTest, ScriptCallsPostAndFreeTheirText)
{
    // The test hands each new string over to the call and does not free it itself.
    InternalCalls::Message_Info(Brenn::String::New("Greeter ready"), 2.0f);
    InternalCalls::Message_Warning(Brenn::String::New("Careful"), 3.0f);
    InternalCalls::Message_Error(Brenn::String::New("Broken"), 4.0f);
    InternalCalls::Message_Success(Brenn::String::New("Fixed"), 5.0f);
    const std::vector<QueuedMessage> messages = Messages();
    // Four calls leave three messages because the success takes the place of the error.
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].Text, "Greeter ready");
    EXPECT_EQ(messages[0].Type, MessageType::Info);
    EXPECT_EQ(messages[1].Type, MessageType::Warning);
    EXPECT_EQ(messages[2].Type, MessageType::Success);
    EXPECT_EQ(messages[2].Duration, 5.0f);
    // Script calls pass no callback, so First stays empty.
    EXPECT_FALSE(messages[2].First);
}
