/*
 * Tests the entity registry from its handles up to its change stamps. Records of one type lie
 * densely in a pool, removal fills the hole with the last record, and views and groups walk the
 * pool from the back, so many expected lists follow from the order of the Emplace and Remove
 * calls. Listeners log into one global list that the fixture clears before each test. The last
 * tests cover the stamps by which caches tell whether a handle or record address they kept may
 * still be used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Tovin/Scene/Registry/Registry.h"

using namespace Tovin;

namespace {

// Position and Velocity have the same shape but are distinct types, so each has its own pool. Both
// name their member Value, which lets one generic lambda read either.
struct Position { int Value = 0; };
struct Velocity { int Value = 0; };
struct Name { std::string Text; };

// Global because the listeners are plain functions that have no state of their own to write to.
std::vector<std::string> g_Calls;

void RecordA(Scene*, Registry&, EntityHandle) { g_Calls.push_back("A"); }
void RecordB(Scene*, Registry&, EntityHandle) { g_Calls.push_back("B"); }
void RecordC(Scene*, Registry&, EntityHandle) { g_Calls.push_back("C"); }
void RecordUpdate(Scene*, Registry&, EntityHandle) { g_Calls.push_back("update"); }
void RecordConstruct(Scene*, Registry&, EntityHandle) { g_Calls.push_back("construct"); }

void ExpectHasPosition(Scene*, Registry& registry, EntityHandle entity)
{
    // Destroy listeners run while the record still exists.
    g_Calls.push_back(registry.Has<Position>(entity) ? "held" : "gone");
}

// Grows the pool that is being added to, so the record moves.
void GrowPositions(Scene*, Registry& registry, EntityHandle)
{
    // Each Emplace below fires the construct signal that called this function. Without the guard
    // the calls would nest without end.
    static bool s_Growing = false;
    if (s_Growing)
        return;
    s_Growing = true;
    for (int i = 0; i < 64; i++)
        registry.Emplace<Position>(registry.Create(), Position{-1});
    s_Growing = false;
}

class RegistryTest : public testing::Test {
protected:
    void SetUp() override { g_Calls.clear(); }
    Registry m_Registry;
};

// Returns the handles in the order the walk gives them, so tests compare order as well as
// membership. The forwarding reference lets a temporary view be passed in directly.
template <typename T>
std::vector<EntityHandle> Visit(T&& view)
{
    std::vector<EntityHandle> visited;
    view.Each([&](EntityHandle entity) { visited.push_back(entity); });
    return visited;
}

} // namespace

TEST_F(RegistryTest, SlotsAndVersions)
{
    EntityHandle a = m_Registry.Create();
    EntityHandle b = m_Registry.Create();
    EntityHandle c = m_Registry.Create();
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(c, 2u);
    m_Registry.Destroy(b);
    EXPECT_FALSE(m_Registry.Valid(b));
    EntityHandle reused = m_Registry.Create();
    // The slot index is in the low 20 bits and the version in the 12 bits above. b was slot 1 at
    // version 0, so its slot comes back as index 1 with version 1, which is 0x00100001.
    EXPECT_EQ(reused, 0x00100001u);
    EXPECT_TRUE(m_Registry.Valid(reused));
    EXPECT_FALSE(m_Registry.Valid(b));
    EXPECT_EQ(m_Registry.SlotCount(), 3u);

    std::vector<EntityHandle> live;
    m_Registry.Destroy(a);
    m_Registry.EachLiveSlot([&](EntityHandle entity) { live.push_back(entity); });
    // Slot 0 is free after a is destroyed. The others are listed from the highest index down, so c
    // in slot 2 comes before the reused slot 1.
    EXPECT_EQ(live, (std::vector<EntityHandle>{c, reused}));
}

TEST(RegistryOwnerTest, TheCreatingThreadOwnsTheRegistry)
{
    // A registry built on another thread (as the asset thread builds scenes) belongs to that thread.
    std::unique_ptr<Registry> built;
    bool ownerThere = false;
    std::thread builder([&] {
        built = std::make_unique<Registry>();
        ownerThere = built->IsOwnerThread();
    });
    // The join makes both built and ownerThere readable here, since the other thread has finished
    // writing them.
    builder.join();
    EXPECT_TRUE(ownerThere);
    EXPECT_FALSE(built->IsOwnerThread());
    Registry here;
    EXPECT_TRUE(here.IsOwnerThread());
    // Ownership follows the creating thread until it is handed over explicitly. Moving the pointer
    // to another thread does not change it.
    built->AdoptByCurrentThread();
    EXPECT_TRUE(built->IsOwnerThread());
}

TEST_F(RegistryTest, VersionWrapsInTwelveBits)
{
    EntityHandle entity = m_Registry.Create();
    // Each round raises the version of slot 0 by one. After 4096 rounds, 2 to the power of 12, it
    // is back at 0, and index 0 with version 0 is the handle 0.
    for (int i = 0; i < 4096; i++) {
        m_Registry.Destroy(entity);
        entity = m_Registry.Create();
    }
    EXPECT_EQ(entity, 0u);
}

TEST_F(RegistryTest, RemoveMovesLastIntoHole)
{
    EntityHandle e[4];
    for (int i = 0; i < 4; i++)
        m_Registry.Emplace<Position>(e[i] = m_Registry.Create(), Position{i});
    EXPECT_TRUE(m_Registry.Remove<Position>(e[1]));
    EXPECT_FALSE(m_Registry.Remove<Position>(e[1]));
    const Pool<Position>& pool = m_Registry.Storage<Position>();
    // The pool held e0, e1, e2, e3. Removing e1 puts the last entry, e3, in its place, so the
    // order becomes e0, e3, e2, and e3's record has to move along with it.
    EXPECT_EQ(pool.Entities(), (std::vector<EntityHandle>{e[0], e[3], e[2]}));
    EXPECT_EQ(m_Registry.Get<Position>(e[3]).Value, 3);
    EXPECT_EQ(m_Registry.TryGet<Position>(e[1]), nullptr);
}

TEST_F(RegistryTest, ViewsAndGroupsWalkBackwards)
{
    EntityHandle e[5];
    for (int i = 0; i < 5; i++)
        m_Registry.Emplace<Position>(e[i] = m_Registry.Create(), Position{i});
    // The Velocity pool is now e1, e3. Walked from the back it gives e3, e1, the order expected in
    // each two-type case with Velocity.
    m_Registry.Emplace<Velocity>(e[1]);
    m_Registry.Emplace<Velocity>(e[3]);

    struct Case {
        const char* Name;
        std::vector<EntityHandle> Visited;
        std::vector<EntityHandle> Expected;
    } cases[] = {
        {"view<X,Y> walks the smaller Y", Visit(m_Registry.View<Position, Velocity>()), {e[3], e[1]}},
        {"view<X>", Visit(m_Registry.View<Position>()), {e[4], e[3], e[2], e[1], e[0]}},
        {"group<Y,X> follows Y", Visit(m_Registry.Group<Velocity, Position>()), {e[3], e[1]}},
        {"group<X,Y> follows X", Visit(m_Registry.Group<Position, Velocity>()), {e[3], e[1]}},
        {"view with an empty pool", Visit(m_Registry.View<Position, Name>()), {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Visited, c.Expected) << c.Name;

    std::vector<EntityHandle> ranged;
    for (EntityHandle entity : m_Registry.View<Position, Velocity>())
        ranged.push_back(entity);
    EXPECT_EQ(ranged, (std::vector<EntityHandle>{e[3], e[1]}));

    int sum = 0;
    // Only e1 and e3 have both types, so the sum is 1 + 3 = 4.
    m_Registry.View<Position, Velocity>().Each([&](EntityHandle, Position& p, Velocity&) { sum += p.Value; });
    EXPECT_EQ(sum, 4);
}

TEST_F(RegistryTest, EachHandsEveryEntityItsOwnRecords)
{
    // The two pools hold the entities at different positions, and one entity has only a Velocity.
    EntityHandle e[7];
    for (int i = 0; i < 7; i++)
        e[i] = m_Registry.Create();
    for (int i = 0; i < 6; i++)
        m_Registry.Emplace<Position>(e[i], Position{i});
    m_Registry.Remove<Position>(e[0]); // e[5] moves to the front
    // Velocity now holds e4, e1, e6, e2, while Position holds e5, e1, e2, e3, e4. No shared entity
    // has the same place in both, except e1, so reading one pool with the other's position would
    // give wrong values.
    for (int i : {4, 1, 6, 2})
        m_Registry.Emplace<Velocity>(e[i], Velocity{10 * i});

    using Visits = std::vector<std::pair<EntityHandle, std::vector<int>>>;
    // The pack takes however many records the walk hands over, so the same lambda serves one type
    // or two. The values come in the order the types are listed.
    auto records = [](auto&& view) {
        Visits visits;
        view.Each([&](EntityHandle entity, auto&... held) { visits.push_back({entity, {held.Value...}}); });
        return visits;
    };
    // A view walks the smaller pool, here Velocity with 4 entries against 5, whichever way the
    // types are listed: e2, e6, e1, e4, with e6 skipped for lack of a Position. A group walks its
    // first type, so group<X,Y> follows Position from the back, e4, e3, e2, e1, e5, and drops e3
    // and e5.
    struct Case {
        const char* Name;
        Visits Visited;
        Visits Expected;
    } cases[] = {
        {"view<X,Y> walks the second listed", records(m_Registry.View<Position, Velocity>()),
         {{e[2], {2, 20}}, {e[1], {1, 10}}, {e[4], {4, 40}}}},
        {"view<Y,X> walks the first listed", records(m_Registry.View<Velocity, Position>()),
         {{e[2], {20, 2}}, {e[1], {10, 1}}, {e[4], {40, 4}}}},
        {"group<X,Y>", records(m_Registry.Group<Position, Velocity>()),
         {{e[4], {4, 40}}, {e[2], {2, 20}}, {e[1], {1, 10}}}},
        {"group<Y,X>", records(m_Registry.Group<Velocity, Position>()),
         {{e[2], {20, 2}}, {e[1], {10, 1}}, {e[4], {40, 4}}}},
        {"group<X>", records(m_Registry.Group<Position>()),
         {{e[4], {4}}, {e[3], {3}}, {e[2], {2}}, {e[1], {1}}, {e[5], {5}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Visited, c.Expected) << c.Name;

    std::vector<EntityHandle> ranged;
    for (EntityHandle entity : m_Registry.Group<Velocity, Position>())
        ranged.push_back(entity);
    EXPECT_EQ(ranged, (std::vector<EntityHandle>{e[2], e[1], e[4]}));
}

TEST_F(RegistryTest, RemovingTheVisitedEntityDuringAWalkIsSafe)
{
    std::vector<EntityHandle> all;
    for (int i = 0; i < 6; i++) {
        all.push_back(m_Registry.Create());
        m_Registry.Emplace<Position>(all.back(), Position{i});
    }
    std::vector<EntityHandle> visited;
    m_Registry.View<Position>().Each([&](EntityHandle entity) {
        visited.push_back(entity);
        // The walk goes from the back, so the visited entity is the last in the pool. Removing it
        // moves no other entry, and the next step down finds the one that was due. A walk from the
        // front would skip the entry moved into the hole.
        m_Registry.Destroy(entity);
    });
    EXPECT_EQ(visited.size(), 6u);
    EXPECT_TRUE(m_Registry.Storage<Position>().Empty());

    for (int i = 0; i < 3; i++)
        m_Registry.Emplace<Position>(m_Registry.Create(), Position{i});
    size_t count = 0;
    for (EntityHandle entity : m_Registry.View<Position>()) {
        // Same rule for the iterator form, this time removing only the record and leaving the
        // entity alive.
        m_Registry.Remove<Position>(entity);
        count++;
    }
    EXPECT_EQ(count, 3u);
}

TEST_F(RegistryTest, SignalsRunInConnectionOrderOncePerPair)
{
    ComponentSignal& construct = m_Registry.OnConstruct<Position>();
    construct.Connect(RecordA, nullptr);
    construct.Connect(RecordB, nullptr);
    construct.Connect(RecordC, nullptr);
    construct.Connect(RecordB, nullptr); // an equal pair is held once, moved to the end
    // A made-up address that serves only as a second key. It is never dereferenced, and its
    // listener is disconnected before anything is emplaced.
    Scene* otherScene = reinterpret_cast<Scene*>(0x10);
    construct.Connect(RecordA, otherScene);
    construct.Disconnect(RecordA, otherScene);
    construct.Disconnect(RecordC, otherScene); // never connected: no change
    m_Registry.OnUpdate<Position>().Connect(RecordUpdate, nullptr);

    EntityHandle entity = m_Registry.Create();
    m_Registry.EmplaceOrReplace<Position>(entity, Position{1});
    // The entity already has a Position, so this call replaces the value and signals an update.
    // The construct listeners do not run again.
    m_Registry.EmplaceOrReplace<Position>(entity, Position{2});
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"A", "C", "B", "update"}));
    EXPECT_EQ(m_Registry.Get<Position>(entity).Value, 2);

    g_Calls.clear();
    m_Registry.OnConstruct<Velocity>().Connect(RecordConstruct, nullptr);
    m_Registry.OnUpdate<Velocity>().Connect(RecordUpdate, nullptr);
    m_Registry.EmplaceOrReplace<Velocity>(entity, Velocity{7});
    // Adding a new record signals construct alone, not construct followed by update.
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"construct"}));
}

TEST_F(RegistryTest, DestroyRunsDestroyListenersWhileRecordsExist)
{
    m_Registry.OnDestroy<Position>().Connect(ExpectHasPosition, nullptr);
    EntityHandle entity = m_Registry.Create();
    m_Registry.Emplace<Position>(entity);
    m_Registry.Emplace<Velocity>(entity);
    m_Registry.Destroy(entity);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"held"}));
    // Velocity has no listener connected, yet Destroy must still clear its record along with
    // Position's.
    EXPECT_TRUE(m_Registry.Storage<Velocity>().Empty());
    EXPECT_FALSE(m_Registry.Valid(entity));
}

TEST_F(RegistryTest, SortPermutesEntitiesAndRecordsTogether)
{
    std::vector<EntityHandle> e;
    for (int value : {5, 1, 4, 2, 3}) {
        e.push_back(m_Registry.Create());
        m_Registry.Emplace<Position>(e.back(), Position{value});
        // Name keeps a text copy of each value in a pool that is not sorted. After the sort, each
        // handle's Position must still match its own text, which fails if records move without
        // their entities.
        m_Registry.Emplace<Name>(e.back(), Name{std::to_string(value)});
    }
    m_Registry.Sort<Position>([](const Position& a, const Position& b) { return a.Value < b.Value; });
    for (size_t i = 0; i < e.size(); i++)
        EXPECT_EQ(std::to_string(m_Registry.Get<Position>(e[i]).Value), m_Registry.Get<Name>(e[i]).Text);
    std::vector<int> order;
    for (const Position& p : m_Registry.Storage<Position>().Records())
        order.push_back(p.Value);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
    // The value 1 was given to the second entity, so after the ascending sort e[1] is first in the
    // pool.
    EXPECT_EQ(m_Registry.Storage<Position>().At(0), e[1]);
}

TEST_F(RegistryTest, ConstructListenerGrowingThePoolLeavesResultValid)
{
    m_Registry.OnConstruct<Position>().Connect(GrowPositions, nullptr);
    EntityHandle entity = m_Registry.Create();
    // The listener adds 64 more records before Emplace returns, so the reference must be looked up
    // after the listeners have run. One taken earlier could point into storage the pool has left.
    Position& added = m_Registry.Emplace<Position>(entity, Position{42});
    EXPECT_EQ(added.Value, 42);
    EXPECT_EQ(&added, &m_Registry.Get<Position>(entity));
}

// The pool's sparse index is paged: the last index of the first page and the first of the second must
// each find their own record, and a probe of the unallocated page must find nothing.
TEST_F(RegistryTest, RecordsOnBothSidesOfTheFirstPageBoundary)
{
    const uint32_t boundary = Pool<Position>::PageSize;
    std::vector<EntityHandle> entities;
    // The bound is inclusive. Indices start at 0, so it takes PageSize + 1 entities to get one
    // whose index lies on the second page.
    for (uint32_t i = 0; i <= boundary; i++)
        entities.push_back(m_Registry.Create());
    ASSERT_EQ(EntityIndex(entities[boundary]), boundary);

    EXPECT_EQ(m_Registry.TryGet<Position>(entities[boundary]), nullptr);
    m_Registry.Emplace<Position>(entities[boundary - 1], Position{1});
    EXPECT_EQ(m_Registry.TryGet<Position>(entities[boundary]), nullptr); // its page is not allocated yet
    m_Registry.Emplace<Position>(entities[boundary], Position{2});
    EXPECT_EQ(m_Registry.Get<Position>(entities[boundary - 1]).Value, 1);
    EXPECT_EQ(m_Registry.Get<Position>(entities[boundary]).Value, 2);
    EXPECT_EQ(m_Registry.TryGet<Position>(entities[0]), nullptr);

    // The pool held two records, one from each page. The second moves to position 0, so its index
    // entry on the other page has to be rewritten.
    EXPECT_TRUE(m_Registry.Remove<Position>(entities[boundary - 1]));
    EXPECT_EQ(m_Registry.Get<Position>(entities[boundary]).Value, 2); // moved into the hole across pages
    EXPECT_EQ(m_Registry.Storage<Position>().Entities(), (std::vector<EntityHandle>{entities[boundary]}));
}

TEST(RegistryDeathTest, EmplaceOnAStaleHandleIsFatal)
{
    // The statement runs in a child process that must exit with code 1. The stale handle is slot 0
    // at version 0, hence 0x0 in the message, while the slot's current handle is 0x00100000.
    EXPECT_EXIT(
        {
            Registry registry;
            EntityHandle stale = registry.Create();
            registry.Destroy(stale);
            registry.Create(); // the slot is reused with a newer version
            registry.Emplace<Position>(stale, Position{1});
        },
        testing::ExitedWithCode(1),
        "Verify Failed \\(Tovin/src/Tovin/Scene/Registry/Registry:[0-9]+\\) : Invalid entity 0x0");
}

// Caches keep a handle or a record's address with the stamp they found it under: every change that can end
// either must change the stamp, and no two registries may share one.
TEST_F(RegistryTest, StampChangesWheneverAHandleOrARecordAddressMayEnd)
{
    const EntityHandle kept = m_Registry.Create();
    m_Registry.Emplace<Position>(kept, Position{1});
    const EntityHandle other = m_Registry.Create();
    m_Registry.Emplace<Position>(other, Position{2});

    struct Change {
        const char* Name;
        std::function<void()> Apply;
    };
    // The order matters, as the changes run one after another on the same registry. Velocity is
    // added to other before it is removed again, and other is destroyed last because earlier
    // entries use it.
    const Change changes[] = {
        {"Create", [&] { m_Registry.Create(); }},
        {"Emplace", [&] { m_Registry.Emplace<Velocity>(kept, Velocity{}); }},
        {"EmplaceOrReplace new", [&] { m_Registry.Storage<Velocity>().EmplaceOrReplace(other, Velocity{}); }},
        {"Remove", [&] { m_Registry.Remove<Velocity>(other); }},
        {"ReserveMore", [&] { m_Registry.ReserveMore<Position>(1000); }},
        {"Sort", [&] { m_Registry.Sort<Position>([](const Position& a, const Position& b) { return a.Value > b.Value; }); }},
        {"Touch", [&] { m_Registry.Touch(); }},
        {"Destroy", [&] { m_Registry.Destroy(other); }},
    };
    Registry::Watch(&m_Registry);
    for (const Change& change : changes) {
        const uint64_t before = m_Registry.Stamp();
        change.Apply();
        EXPECT_NE(m_Registry.Stamp(), before) << change.Name;
        EXPECT_EQ(Registry::WatchedStamp(), m_Registry.Stamp()) << change.Name << ": the watched stamp lags";
    }

    const uint64_t before = m_Registry.Stamp();
    m_Registry.Storage<Position>().EmplaceOrReplace(kept, Position{5});
    m_Registry.Get<Position>(kept).Value = 6;
    // The pool was asked for 1000 more places above, so there is room for one more and nothing is
    // reallocated.
    m_Registry.ReserveMore<Position>(1);
    EXPECT_EQ(m_Registry.Stamp(), before) << "a record replaced in place, or room already there, moves nothing";

    Registry second;
    EXPECT_NE(second.Stamp(), m_Registry.Stamp());
    for (int i = 0; i < 100; i++)
        second.Create();
    EXPECT_NE(second.Stamp(), m_Registry.Stamp()) << "each registry's stamps lie apart from every other's";
    EXPECT_EQ(Registry::WatchedStamp(), m_Registry.Stamp()) << "another registry's changes move the watched stamp";
}

// The watched stamp is the watched registry's, and 0 (no registry's) while none is, a watched registry
// destroyed included: a cache that checks an entry against it never holds one of a registry that is gone.
TEST_F(RegistryTest, TheWatchedStampIsTheWatchedRegistrysOrNone)
{
    Registry::Watch(nullptr);
    EXPECT_EQ(Registry::WatchedStamp(), 0u);
    Registry::Watch(&m_Registry);
    EXPECT_EQ(Registry::WatchedStamp(), m_Registry.Stamp());
    {
        Registry watched;
        Registry::Watch(&watched);
        watched.Create();
        EXPECT_EQ(Registry::WatchedStamp(), watched.Stamp());
    }
    // Once the watched registry is destroyed the stamp drops to 0. It neither keeps the last value
    // nor falls back to the registry watched before.
    EXPECT_EQ(Registry::WatchedStamp(), 0u);
    Registry::Watch(&m_Registry);
    {
        Registry unwatched; // going, it leaves the watch alone
    }
    EXPECT_EQ(Registry::WatchedStamp(), m_Registry.Stamp());
    Registry::Watch(nullptr);
}

// The script calls' cache proves an entry is the active scene's by the stamp alone, so no stamp may be shown
// twice: not by two registries changed on two threads, nor by a registry made after another was destroyed.
TEST_F(RegistryTest, NoStampIsEverShownTwice)
{
    // Records the starting stamp and then one after each change, so a call adds 1 + 2 * 3000 =
    // 6001 values.
    auto changeAndRecord = [](Registry& registry, std::vector<uint64_t>& shown) {
        shown.push_back(registry.Stamp());
        for (int i = 0; i < 3000; i++) { // past a thread's block of values
            const EntityHandle entity = registry.Create();
            shown.push_back(registry.Stamp());
            registry.Emplace<Position>(entity, Position{i});
            shown.push_back(registry.Stamp());
        }
    };
    // Each thread writes only its own vector, and worker is read after the join, so no lock is
    // needed.
    std::vector<uint64_t> main, worker, later;
    std::thread thread([&] {
        Registry registry;
        changeAndRecord(registry, worker);
    });
    changeAndRecord(m_Registry, main);
    thread.join();
    {
        Registry gone;
        changeAndRecord(gone, later);
    }
    // Created after the one above has been destroyed, so its first stamp would repeat an earlier
    // one if numbering started again for each new registry.
    Registry again;
    later.push_back(again.Stamp());

    std::vector<uint64_t> all;
    for (const std::vector<uint64_t>* shown : {&main, &worker, &later})
        all.insert(all.end(), shown->begin(), shown->end());
    // Sorting puts equal values next to each other, so one adjacent_find covers every pair, and
    // front() is the smallest value shown.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a stamp shown twice";
    EXPECT_NE(all.front(), 0u) << "0 is an empty cache entry's stamp";
}
