/*
 * Checks the graph's outgoing event queue for capacity, order and use from two threads. Events go
 * in through GraphEvent or straight through OutgoingEvents.Push, and HandleOutgoingEvents hands
 * them back in the order they went in, which Drain records as a list of ids.
 */
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Tovin/AnimationGraph/AnimationGraph.h"

using namespace Tovin;

namespace {

// What reaches the graph's output event "Event" waits in its queue.
void Fire(AnimationGraph::AnimationGraph& graph, uint32_t id) { graph.GraphEvent(Identifier(id)); }

std::vector<uint32_t> Drain(AnimationGraph::AnimationGraph& graph)
{
    std::vector<uint32_t> ids;
    graph.HandleOutgoingEvents([&](const GraphEvent& event) { ids.push_back(event.GetID().GetHash()); });
    return ids;
}

} // namespace

TEST(AnimationEventQueue, HoldsTheFirst1024EventsBeforeADrain)
{
    auto graph = Ref<AnimationGraph::AnimationGraph>::Create(UUID(1), AssetHandle(0));
    // One event more than the queue holds. The newest, id 1024, is dropped, and ids 0 to 1023
    // stay.
    for (uint32_t i = 0; i < 1025; i++)
        Fire(*graph, i);
    const std::vector<uint32_t> ids = Drain(*graph);
    ASSERT_EQ(ids.size(), 1024u);
    for (uint32_t i = 0; i < 1024; i++)
        ASSERT_EQ(ids[i], i);
    EXPECT_TRUE(Drain(*graph).empty());
}

// The graph's step pushes on one thread while the host drains on another.
TEST(AnimationEventQueue, OnePusherAndOneDrainerShareIt)
{
    auto graph = Ref<AnimationGraph::AnimationGraph>::Create(UUID(1), AssetHandle(0));
    constexpr uint32_t Count = 50000;
    std::thread pusher([&] {
        for (uint32_t i = 0; i < Count; i++) {
            // Push returns false while the queue is full. Trying again keeps the id, so the order
            // check can expect no gaps.
            while (!graph->OutgoingEvents.Push(MakeGraphEvent(Identifier(i))))
                std::this_thread::yield();
        }
    });
    std::vector<uint32_t> received;
    received.reserve(Count);
    while (received.size() < Count) {
        for (uint32_t id : Drain(*graph))
            received.push_back(id);
        std::this_thread::yield();
    }
    // Join before the assertions: a failed ASSERT returns at once, and destroying a joinable
    // thread ends the program.
    pusher.join();
    for (uint32_t i = 0; i < Count; i++)
        ASSERT_EQ(received[i], i);
}
