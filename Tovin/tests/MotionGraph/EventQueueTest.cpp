#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Tovin/NodeGraph/EventQueue.h"

using namespace Tovin;

// One thread pushes, another drains: every event arrives once, in order, and none is lost while there is room.
TEST(MotionGraphEventQueue, APusherAndADrainerShareIt)
{
    NodeGraph::EventQueue queue;
    constexpr uint32_t Count = 100000;
    std::thread pusher([&] {
        for (uint32_t i = 0; i < Count; i++) {
            while (!queue.Push(MakeGraphEvent(Identifier(i))))
                std::this_thread::yield();
        }
    });
    std::vector<uint32_t> received;
    received.reserve(Count);
    GraphEvent event;
    while (received.size() < Count) {
        if (queue.Pop(event))
            received.push_back(event.GetID().GetHash());
        else
            std::this_thread::yield();
    }
    pusher.join();
    for (uint32_t i = 0; i < Count; i++)
        ASSERT_EQ(received[i], i);
    EXPECT_TRUE(queue.IsEmpty());
}
