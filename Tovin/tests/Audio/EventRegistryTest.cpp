/*
 * Tests a registry that hands out event IDs, ties audio sources to events and returns event data
 * by value. The tests cover adding from several threads, what the bool results mean, and how far a
 * returned copy is independent of later changes.
 */
#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Tovin/Audio/EventRegistry.h"

using namespace Tovin;
using namespace Tovin::Audio;
using Tovin::Testing::LogCapture;

namespace {

EventInfo WithCommand()
{
    EventInfo info;
    info.Command = std::make_shared<Command>(TriggerCommand {});
    return info;
}

TEST(EventRegistry, IdsAreUniqueAndIncreaseAcrossThreads)
{
    EventRegistry registry;
    std::vector<std::vector<EventID>> ids(4);
    std::vector<std::thread> threads;
    for (auto& list : ids) {
        // Each thread fills only its own list, so the registry is the one object they all change.
        threads.emplace_back([&registry, &list] {
            for (int i = 0; i < 10000; ++i) {
                EventInfo info = WithCommand();
                list.push_back(registry.AddEvent(info));
                // AddEvent also writes the new ID into the caller's info.
                EXPECT_EQ(info.ID, list.back());
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<EventID> all;
    for (const auto& list : ids) {
        // This check would accept equal neighbours. The set's size rules them out: 4 threads with
        // 10,000 IDs each must give 40,000 different ones.
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        all.insert(list.begin(), list.end());
    }
    EXPECT_EQ(all.size(), 40000u);
    EXPECT_FALSE(all.contains(0));
    EXPECT_EQ(registry.GetNumEvents(), 40000);
}

TEST(EventRegistry, RemovingSourcesSaysWhetherTheEventIsEmpty)
{
    LogCapture log;
    EventRegistry registry;
    EventInfo info = WithCommand();
    const EventID id = registry.AddEvent(info);
    EXPECT_TRUE(registry.AddSource(id, 3));
    EXPECT_TRUE(registry.AddSource(id, 4));
    // The result tells whether the event has no sources left, not whether something was removed.
    // Source 4 remains here, so it is false.
    EXPECT_FALSE(registry.RemoveSource(id, 3)); // one of two
    EXPECT_FALSE(log.Contains("Attempted to remove source"));
    EXPECT_TRUE(registry.RemoveSource(id, 4)); // the last
    EXPECT_TRUE(registry.RemoveSource(id, 4)); // again: logged, still empty
    EXPECT_EQ(log.Count("Audio. EventRegistry. Attempted to remove source that's not associated to any Event in registry."), 1u);

    // Unregistered IDs: nothing is created.
    EXPECT_FALSE(registry.AddSource(9999999, 1));
    EXPECT_EQ(registry.GetNumSources(9999999), 0);
    // An unknown event has no sources either, so the answer is again true.
    EXPECT_TRUE(registry.RemoveSource(9999999, 1));
    EXPECT_FALSE(registry.GetEventInfo(9999999));
    EXPECT_TRUE(registry.RemoveEvent(id));
    EXPECT_FALSE(registry.RemoveEvent(id));
    EXPECT_EQ(registry.GetNumSources(id), 0);
    EXPECT_EQ(registry.GetNumEvents(), 0);
}

TEST(EventRegistry, EventInfoIsACopy)
{
    EventRegistry registry;
    EventInfo info = WithCommand();
    info.ObjectID = 42;
    const EventID id = registry.AddEvent(info);
    registry.AddSource(id, 1);
    const std::optional<EventInfo> copy = registry.GetEventInfo(id);
    ASSERT_TRUE(copy);
    registry.AddSource(id, 2);
    // Source 2 was added after the copy was taken, so only the registry knows it.
    EXPECT_EQ(copy->Sources, std::vector<uint32_t> { 1 });
    EXPECT_EQ(copy->ObjectID, UUID(42));
    // Command is a shared pointer, so copy and original refer to the same command object.
    EXPECT_EQ(copy->Command, info.Command);
    EXPECT_EQ(registry.GetNumSources(id), 2);
}

} // namespace
