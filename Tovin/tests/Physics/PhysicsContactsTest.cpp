#include <algorithm>
#include <thread>

#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "Physics/PhysicsTestSupport.h"
#include "Physics/PlayingScriptsTest.h"
#include "Scene/SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Support/StandInCalls.h"
#include "Support/FakeScripts.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

using PhysicsContactsTest = PlayingScriptsTest<PhysicsTest>;

} // namespace

TEST_F(PhysicsContactsTest, BothScriptsHearACollisionBeginAndEndInOrder)
{
    Entity ground = MakeGround();
    Entity crate = MakeBox("Crate", {0.0f, 1.2f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    Script(crate, 101);
    Script(ground, 202);
    Start();
    Tick(30);
    // The full list is compared: the crate rests on the ground for the remaining ticks, and this
    // adds no further calls.
    EXPECT_EQ(Calls(), (std::vector<std::string>{Call(101, "OnCollisionBeginInternal", ground),
                                                 Call(202, "OnCollisionBeginInternal", crate)}));

    // Thrown upwards fast enough to leave the ground well within ten ticks, which ends the
    // contact.
    BodyOf(crate)->SetLinearVelocity({0.0f, 8.0f, 0.0f});
    Tick(10);
    const std::vector<std::string> ends = Calls("OnCollisionEndInternal");
    EXPECT_EQ(ends, (std::vector<std::string>{Call(101, "OnCollisionEndInternal", ground),
                                              Call(202, "OnCollisionEndInternal", crate)}));
    // Delivery has emptied the queue, so nothing waits for the next tick.
    EXPECT_EQ(m_Physics->GetContactCount(), 0u);
}

TEST_F(PhysicsContactsTest, SensorsGiveTriggerEventsOnlyToScriptedSidesOfAPlayingScene)
{
    Entity sensor = MakeBox("Sensor", {0.0f, 0.0f, 0.0f}, {2.0f, 0.5f, 2.0f}, 0);
    sensor.GetComponent<RigidBodyComponent>().IsTrigger = true;
    // The boxes start 0.75 above their sensors and fall right through them, as a sensor does not
    // hold them up. Ninety ticks, 1.5 s, cover both entering and leaving.
    Entity faller = MakeBox("Faller", {0.0f, 1.5f, 0.0f}, {0.25f, 0.25f, 0.25f}, 1);
    Entity bystander = MakeBox("Bystander", {6.0f, 1.5f, 0.0f}, {0.25f, 0.25f, 0.25f}, 1);
    Entity bench = MakeBox("Bench", {6.0f, 0.0f, 0.0f}, {2.0f, 0.5f, 2.0f}, 0);
    bench.GetComponent<RigidBodyComponent>().IsTrigger = true;
    Script(sensor, 1);
    Script(faller, 2);
    Script(bystander, 3); // its bench is unscripted
    Start();
    Tick(90);
    // The two pairs may come in either order; each pair's events come together, begins before ends.
    auto sorted = [](std::vector<std::string> calls) {
        std::sort(calls.begin(), calls.end());
        return calls;
    };
    const std::vector<std::string> triggers = Calls("Trigger");
    // Fatal on a wrong count, because the checks below split the list at its third element. Two
    // scripted sides plus one make three begins and three ends.
    ASSERT_EQ(triggers.size(), 6u) << fmt::format("{}", fmt::join(Calls(), "\n"));
    EXPECT_EQ(sorted({triggers.begin(), triggers.begin() + 3}),
              sorted({Call(1, "OnTriggerBeginInternal", faller), Call(2, "OnTriggerBeginInternal", sensor),
                      Call(3, "OnTriggerBeginInternal", bench)}));
    EXPECT_EQ(sorted({triggers.begin() + 3, triggers.end()}),
              sorted({Call(1, "OnTriggerEndInternal", faller), Call(2, "OnTriggerEndInternal", sensor),
                      Call(3, "OnTriggerEndInternal", bench)}));
    EXPECT_TRUE(Calls("Collision").empty());
}

TEST_F(PhysicsContactsTest, NothingIsRecordedWhileTheSceneDoesNotPlay)
{
    MakeGround();
    Entity crate = MakeBox("Crate", {0.0f, 1.2f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    Script(crate, 101);
    // Switched off before Start(), so the whole fall and landing happen in a scene that is not
    // playing.
    SceneTestAccess::SetPlaying(*m_Scene, false);
    Start();
    for (int i = 0; i < 30; i++) {
        StepContext context;
        context.StepNanoseconds = TickNanoseconds;
        // Stepping the physics directly lets the queue be looked at after each step, before a tick
        // could deliver and empty it.
        m_Physics->Simulate(context);
        EXPECT_EQ(m_Physics->GetContactCount(), 0u);
    }
    // If anything had been kept elsewhere, this tick would bring it to the script.
    Tick(1);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PhysicsContactsTest, ADestroyedEntityGetsNoFurtherCalls)
{
    Entity a = MakeBox("A", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0);
    Entity b = MakeBox("B", {5.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0);
    Entity c = MakeBox("C", {10.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0);
    Script(a, 1);
    Script(b, 2);
    Script(c, 3);
    Start();
    // The ID is kept because the entity is gone by the time the expected calls are written down.
    const UUID bID = b.GetUUID();
    // Destroys b in the middle of delivery, during the first call of the first event. The validity
    // check keeps it from being destroyed twice.
    StandIns::StandInRecorder::SetObserver([&](const std::string& call) {
        if (call.find("1 OnCollisionBeginInternal") != std::string::npos && m_Scene->TryGetEntityWithUUID(bID).IsValid())
            m_Scene->DestroyEntity(m_Scene->GetEntityWithUUID(bID));
    });
    // The boxes stand 5 units apart and never touch, so these three events are the only ones. The
    // first reaches script 1 but no longer script 2; the second names b and reaches nobody, not
    // even c; the third reaches both sides.
    m_Physics->RecordContact(ContactType::CollisionBegin, a.GetUUID(), bID);
    m_Physics->RecordContact(ContactType::CollisionEnd, bID, c.GetUUID());
    m_Physics->RecordContact(ContactType::CollisionEnd, a.GetUUID(), c.GetUUID());
    Tick(1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{fmt::format("1 OnCollisionBeginInternal {}", uint64_t(bID)),
                                                 Call(1, "OnCollisionEndInternal", c), Call(3, "OnCollisionEndInternal", a)}));
    StandIns::StandInRecorder::Reset();
    Tick(1);
    EXPECT_TRUE(Calls().empty()); // delivered events do not come back
}

TEST_F(PhysicsContactsTest, CompoundChildrenTouchOnTheirOwnAndARemovedBodyEndsSilently)
{
    MakeGround();
    Entity twin = MakeBox("Twin", {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    Entity left = MakeBox("Left", {-1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, -1);
    Entity right = MakeBox("Right", {1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, -1);
    // The twin's own box goes, so that only the two child boxes make up its shape.
    twin.RemoveComponentIfExists<BoxColliderComponent>();
    left.SetParent(twin);
    right.SetParent(twin);
    CompoundColliderComponent compound;
    compound.CompoundedColliderEntities = {left.GetUUID(), right.GetUUID()};
    twin.AddComponent<CompoundColliderComponent>(compound);
    Script(twin, 9);
    Start();
    Tick(40);
    // One body against one ground, yet two begins: each child box makes its own contact.
    EXPECT_EQ(Calls("OnCollisionBeginInternal").size(), 2u) << fmt::format("{}", fmt::join(Calls(), "\n"));

    StandIns::StandInRecorder::Reset();
    // The body goes while both children still touch the ground, and the script gets no end calls
    // for them.
    m_Physics->DestroyBody(twin);
    Tick(1);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PhysicsContactsTest, AFullQueueKeepsItsEventsAndCountsTheRest)
{
    Entity a = MakeBox("A", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0);
    Entity b = MakeBox("B", {5.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0);
    Script(a, 1);
    Start();
    // The `<=` records one event more than the queue holds. Only a has a script, so each event
    // kept gives exactly one call.
    for (size_t i = 0; i <= PhysicsScene::MaxContactEvents; i++)
        m_Physics->RecordContact(ContactType::CollisionBegin, a.GetUUID(), b.GetUUID());
    EXPECT_EQ(m_Physics->GetContactCount(), PhysicsScene::MaxContactEvents);
    LogCapture log;
    Tick(1);
    EXPECT_EQ(Calls().size(), PhysicsScene::MaxContactEvents);
    EXPECT_TRUE(log.Contains("warning: [Physics] Contact queue full: 1 contact events dropped this tick")) << log.Text();
}

// The scene's own thread writes without the lock; another thread's events join the same tick after them,
// and the two share the limit.
TEST_F(PhysicsContactsTest, EventsOfOtherThreadsAreDeliveredAfterTheScenesOwn)
{
    Entity a = MakeBox("A", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0);
    Entity b = MakeBox("B", {5.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0);
    Script(a, 1);
    Start();
    // Joined before the next line runs, so the trigger is recorded first and yet delivered second.
    std::thread([&] { m_Physics->RecordContact(ContactType::TriggerBegin, a.GetUUID(), b.GetUUID()); }).join();
    m_Physics->RecordContact(ContactType::CollisionBegin, a.GetUUID(), b.GetUUID());
    EXPECT_EQ(m_Physics->GetContactCount(), 2u);
    Tick(1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{Call(1, "OnCollisionBeginInternal", b), Call(1, "OnTriggerBeginInternal", b)}));

    StandIns::StandInRecorder::Reset();
    // Starting at 1 leaves a single free place. The other thread's begin takes it and its end is
    // dropped, which makes the one lost event in the warning.
    for (size_t i = 1; i < PhysicsScene::MaxContactEvents; i++)
        m_Physics->RecordContact(ContactType::CollisionBegin, a.GetUUID(), b.GetUUID());
    std::thread([&] {
        m_Physics->RecordContact(ContactType::TriggerBegin, a.GetUUID(), b.GetUUID());
        m_Physics->RecordContact(ContactType::TriggerEnd, a.GetUUID(), b.GetUUID());
    }).join();
    EXPECT_EQ(m_Physics->GetContactCount(), PhysicsScene::MaxContactEvents);
    // The warning about dropped events is written by the tick, not when the event is refused, so
    // opening the capture here is early enough.
    LogCapture log;
    Tick(1);
    EXPECT_EQ(Calls("OnTriggerBeginInternal").size(), 1u);
    EXPECT_TRUE(Calls("OnTriggerEndInternal").empty());
    EXPECT_TRUE(log.Contains("warning: [Physics] Contact queue full: 1 contact events dropped this tick")) << log.Text();
}
