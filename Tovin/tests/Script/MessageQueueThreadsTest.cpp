/*
 * Stresses the shared queue with concurrent posts and reads, then checks the final list once all
 * the posters have finished.
 */
#include <gtest/gtest.h>

#include <thread>

#include "Tovin/Script/MessageQueue.h"

using namespace Tovin;

// Four threads post their own and shared texts while a reader walks the list.
TEST(MessageQueueThreadsTest, PostersAndAReaderShareTheList)
{
    // There is no fixture here, so messages left by other tests are cleared by hand.
    MessageQueue::Access([](std::vector<QueuedMessage>& list) { list.clear(); });
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; t++) {
        // t is captured by value because the loop changes it while the threads run.
        posters.emplace_back([t] {
            for (int i = 0; i < 200; i++) {
                // i % 50 repeats each text four times, so later rounds refresh messages instead of
                // adding any.
                MessageQueue::Post(MessageType::Info, "Thread " + std::to_string(t) + " " + std::to_string(i % 50), 1.0f,
                                   {}, {});
                MessageQueue::Post(i % 2 ? MessageType::Error : MessageType::Success, "Shared", float(i), {}, {});
            }
        });
    }
    size_t seen = 0;
    for (int i = 0; i < 100; i++)
        MessageQueue::Access([&](std::vector<QueuedMessage>& list) { seen = std::max(seen, list.size()); });
    // Joining comes before the final count, which would otherwise race with the last posts.
    for (std::thread& poster : posters)
        poster.join();

    MessageQueue::Access([](std::vector<QueuedMessage>& list) {
        EXPECT_EQ(list.size(), 201u); // 4 x 50 texts and one Error or Success
        size_t shared = 0;
        for (const QueuedMessage& message : list)
            shared += message.Text == "Shared";
        EXPECT_EQ(shared, 1u);
    });
    // The 201 final messages fit under the limit of 256, so none was dropped for space.
    EXPECT_LE(seen, MessageQueue::MaxMessages);
}
