/*
 * Checks how Bullet-backed bodies answer forces, moves, locks, limits and mass changes, and what
 * they report when an operation does not fit their motion type. Tests set up entities and
 * components first, call Start(), and then work on the body that BodyOf() returns. Some read the
 * result at once, others after a number of ticks. Where a message is expected, a LogCapture is
 * opened before the call that causes it.
 */
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "Physics/PhysicsTestSupport.h"
#include "Support/LogCapture.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Adds a body free of gravity and drag to the shared fixture, so that any change of velocity comes
// from the test's own calls.
class PhysicsBodyTest : public PhysicsTest {
protected:
    // A dynamic unit box floating without gravity.
    Entity MakeFloating(const std::string& name, const glm::vec3& position, float mass = 1.0f)
    {
        // The last argument is the body type: 0 is static, 1 dynamic, 2 kinematic. The component
        // is changed before Start(), while there is no body yet.
        Entity entity = MakeBox(name, position, {0.5f, 0.5f, 0.5f}, 1);
        RigidBodyComponent& body = entity.GetComponent<RigidBodyComponent>();
        body.DisableGravity = true;
        body.LinearDrag = 0.0f;
        body.AngularDrag = 0.0f;
        body.Mass = mass;
        return entity;
    }
};

bool ConsoleHas(const LogCapture& log, const std::string& text) { return log.ConsoleText().find(text) != std::string::npos; }

} // namespace

TEST_F(PhysicsBodyTest, KinematicBodiesMoveOnlyByTheirMoves)
{
    Entity lift = MakeBox("Lift", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 2);
    lift.GetComponent<RigidBodyComponent>().Mass = 3.0f;
    Start();
    Ref<BulletBody> body = BodyOf(lift);
    LogCapture log;
    // The refused impulse is large enough that any part of it getting through would show in the
    // velocity.
    body->AddForce({0.0f, 100.0f, 0.0f}, ForceMode::Impulse, true);
    EXPECT_TRUE(ConsoleHas(log, "error: Cannot apply force to a non-dynamic body!"));
    EXPECT_EQ(body->GetLinearVelocity(), glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(body->GetMass(), 3.0f);
    // Moving 1 unit in 1/60 s gives a velocity of 60. The duration matches the step simulated
    // next, so the body arrives at its target within that one step.
    body->MoveKinematic({0.0f, 1.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 1.0f / 60.0f);
    m_Physics->Simulate(1.0f / 60.0f);
    EXPECT_NEAR(body->GetTranslation().y, 1.0f, 1e-5f);
    EXPECT_NEAR(body->GetLinearVelocity().y, 60.0f, 1e-2f); // derived from the move
}

TEST_F(PhysicsBodyTest, OperationsThatDoNotFitTheMotionTypeReportAndChangeNothing)
{
    Entity wall = MakeBox("Wall", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0);
    Entity crate = MakeBox("Crate", {5.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    Entity lift = MakeBox("Lift", {-5.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 2);
    Start();
    Ref<BulletBody> stat = BodyOf(wall), dynamic = BodyOf(crate), kinematic = BodyOf(lift);
    {
        // Reading the velocity or sleep state of a static body is allowed: it gives zero or false
        // and logs nothing, unlike reading its mass below.
        LogCapture log;
        EXPECT_EQ(stat->GetLinearVelocity(), glm::vec3(0.0f));
        EXPECT_FALSE(stat->IsSleeping());
        EXPECT_EQ(log.ConsoleText(), "");
    }
    // The call is stored and run later, so that its message falls into the capture opened for its
    // own case.
    struct Case {
        std::function<void()> Call;
        const char* Error;
    };
    const Case cases[] = {
        {[&] { EXPECT_EQ(stat->GetMass(), 0.0f); }, "Static body does not have mass!"},
        {[&] { dynamic->SetTranslation({1.0f, 0.0f, 0.0f}); }, "Cannot set translation on a non-static body!"},
        {[&] { kinematic->SetLinearVelocity({1.0f, 0.0f, 0.0f}); },
         "Cannot set linear velocity on a non-dynamic body!  Move this body via the entity's transform component."},
        {[&] { stat->AddTorque({1.0f, 0.0f, 0.0f}, true); }, "Cannot apply torque to a non-dynamic body!"},
        {[&] { stat->SetSleepState(true); }, "Cannot change sleep state of a static body!"},
        {[&] { stat->SetMass(2.0f); }, "Cannot set mass on a static body!"},
        {[&] { EXPECT_FALSE(kinematic->IsGravityEnabled()); }, "Cannot get gravity on a non-dynamic body!"},
        {[&] { dynamic->MoveKinematic({}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 1.0f); },
         "Cannot call MoveKinematic() on a non-kinematic body!"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        c.Call();
        // Comparing the whole console text also proves that there is one error and nothing besides
        // it.
        EXPECT_EQ(log.ConsoleText(), std::string("error: ") + c.Error + "\n");
    }
    // The crate still stands at x = 5 after the refused SetTranslation to x = 1.
    EXPECT_EQ(dynamic->GetTranslation(), glm::vec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(kinematic->GetLinearVelocity(), glm::vec3(0.0f));
}

TEST_F(PhysicsBodyTest, AnInvalidLayerFallsBackToDefault)
{
    // With two more layers registered, falling back to layer 0 is distinct from picking the last
    // one.
    PhysicsLayerManager::AddLayer("One", true);
    PhysicsLayerManager::AddLayer("Two", true);
    Entity crate = MakeBox("Crate", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    crate.GetComponent<RigidBodyComponent>().LayerID = 99;
    // The layer is checked during Start(), so the capture has to be open by then.
    LogCapture log;
    Start();
    EXPECT_EQ(crate.GetComponent<RigidBodyComponent>().LayerID, 0u);
    EXPECT_EQ(BodyOf(crate)->GetNativeBody()->getUserIndex(), 0);
    EXPECT_TRUE(ConsoleHas(log, "warning: Entity 'Crate' has a RigidBodyComponent with an invalid layer set! Using the Default layer."));
}

TEST_F(PhysicsBodyTest, ForceModesChangeVelocityByMass)
{
    Entity sleeper = MakeFloating("Sleeper", {0.0f, 0.0f, 0.0f});
    Entity pushed = MakeFloating("Pushed", {5.0f, 0.0f, 0.0f}, 2.0f);
    Start();
    Ref<BulletBody> asleep = BodyOf(sleeper);
    asleep->SetSleepState(true);
    // The last argument asks for a wake-up, but a zero change leaves the body asleep.
    asleep->AddForce({0.0f, 0.0f, 0.0f}, ForceMode::VelocityChange, true);
    EXPECT_TRUE(asleep->IsSleeping());
    // An impulse is divided by the mass: 2 / 2 = 1. The velocity changes at once, without a tick.
    BodyOf(pushed)->AddForce({2.0f, 0.0f, 0.0f}, ForceMode::Impulse, true);
    EXPECT_EQ(BodyOf(pushed)->GetLinearVelocity(), glm::vec3(1.0f, 0.0f, 0.0f));
}

TEST_F(PhysicsBodyTest, RadialImpulsesFallOffAndSkipTheCentre)
{
    struct Case {
        glm::vec3 Origin;
        bool Woken;
        float Speed;
    };
    const Case cases[] = {
        {{-2.0f, 0.0f, 0.0f}, false, 0.0f}, // exactly at the radius: a zero change, so no wake
        {{-3.0f, 0.0f, 0.0f}, false, 0.0f}, // beyond it
        {{0.0f, 0.0f, 0.0f}, false, 0.0f},  // at the centre of mass: no direction
        {{-1.0f, 0.0f, 0.0f}, true, 5.0f},  // halfway: half the strength
    };
    // Each case gets a new body and a new run, so neither speed nor wakefulness carries over.
    for (const Case& c : cases) {
        Entity target = MakeFloating("Target", {0.0f, 0.0f, 0.0f});
        Start();
        Ref<BulletBody> body = BodyOf(target);
        body->SetSleepState(true);
        // With radius 2, strength 10 and linear falloff, a distance of 1 gives 10 * (1 - 1/2) = 5.
        // The mass is 1, so the impulse equals the speed.
        body->AddRadialImpulse(c.Origin, 2.0f, 10.0f, FalloffMode::Linear, true);
        EXPECT_EQ(!body->IsSleeping(), c.Woken) << c.Origin.x;
        EXPECT_NEAR(body->GetLinearVelocity().x, c.Speed, 1e-5f) << c.Origin.x;
        Stop();
        m_Scene->DestroyEntity(target);
    }
}

TEST_F(PhysicsBodyTest, TranslationLocksHoldTheBodyUntilCleared)
{
    Entity mover = MakeFloating("Mover", {0.0f, 0.0f, 0.0f});
    Start();
    Ref<BulletBody> body = BodyOf(mover);
    body->SetLinearVelocity({3.0f, 0.0f, 0.0f});
    Tick(10);
    // Taken while the body moves at 3 units per second: the lock must stop that motion as well as
    // resist the new force. Unlocked, 30 ticks would carry it about 1.5 units along x.
    const glm::vec3 held = body->GetTranslation();
    body->SetAxisLock(LockedAxes::TranslationX | LockedAxes::TranslationY | LockedAxes::TranslationZ, true, true);
    body->AddForce({0.0f, 50.0f, 0.0f}, ForceMode::Force, true);
    Tick(30);
    EXPECT_LT(glm::length(body->GetTranslation() - held), 1e-3f);
    body->SetAxisLock(LockedAxes::All, false, true);
    // The lock took the old velocity away, so it is set again. Ten ticks at 3 units per second
    // cover about 0.5, and the check asks for more than 0.4.
    body->SetLinearVelocity({3.0f, 0.0f, 0.0f});
    Tick(10);
    EXPECT_GT(body->GetTranslation().x, held.x + 0.4f);
}

TEST_F(PhysicsBodyTest, VelocityLimitsAndDragFollowTheComponent)
{
    Entity faller = MakeBox("Faller", {0.0f, 100.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    faller.GetComponent<RigidBodyComponent>().MaxLinearVelocity = 2.0f;
    Entity slider = MakeFloating("Slider", {10.0f, 0.0f, 0.0f});
    // Replaces the zero drag that MakeFloating() set.
    slider.GetComponent<RigidBodyComponent>().LinearDrag = 1.0f;
    slider.GetComponent<RigidBodyComponent>().InitialLinearVelocity = {10.0f, 0.0f, 0.0f};
    Start();
    for (int i = 0; i < 60; i++) {
        Tick();
        // Checked after every tick, since a limit that was exceeded and then restored would not
        // show at the end.
        ASSERT_LE(glm::length(BodyOf(faller)->GetLinearVelocity()), 2.0f + 1e-5f) << i;
    }
    // Drag is applied once per step as a factor. Continuous decay would give 10 / e = 3.679, which
    // lies outside the tolerance.
    EXPECT_NEAR(BodyOf(slider)->GetLinearVelocity().x, 3.648f, 0.01f); // 10 (1 - 1/60)^60
}

TEST_F(PhysicsBodyTest, SetMassScalesTheInertiaWithIt)
{
    Entity crate = MakeFloating("Crate", {0.0f, 0.0f, 0.0f}, 2.0f);
    Start();
    btRigidBody* native = BodyOf(crate)->GetNativeBody();
    // Copied by value, because SetMass() changes the native body in place. From mass 2 to 8 the
    // inertia grows fourfold, so its inverse falls to a quarter.
    const btVector3 before = native->getInvInertiaDiagLocal();
    BodyOf(crate)->SetMass(8.0f);
    EXPECT_FLOAT_EQ(BodyOf(crate)->GetMass(), 8.0f);
    EXPECT_FLOAT_EQ(native->getInvInertiaDiagLocal().x(), before.x() / 4.0f);
    EXPECT_FLOAT_EQ(native->getInvMass(), 1.0f / 8.0f);
}

TEST_F(PhysicsBodyTest, ContinuousCollisionStopsAFastSphereAtAThinWall)
{
    // Mode 1 is continuous detection, 0 discrete. At 300 units per second the sphere covers 5
    // units per tick, from x = -2 to 3, and so jumps a wall 0.05 thick unless the path between is
    // tested.
    for (const uint32_t mode : {1u, 0u}) {
        Entity wall = MakeBox("Wall", {0.0f, 0.0f, 0.0f}, {0.025f, 5.0f, 5.0f}, 0);
        Entity bullet = Make("Bullet", {-2.0f, 0.0f, 0.0f});
        bullet.AddComponent<SphereColliderComponent>().Radius = 0.1f;
        RigidBodyComponent& body = bullet.AddComponent<RigidBodyComponent>();
        body.BodyType = 1;
        body.DisableGravity = true;
        body.CollisionDetection = mode;
        body.InitialLinearVelocity = {300.0f, 0.0f, 0.0f};
        Start();
        Tick(30);
        if (mode == 1)
            EXPECT_LT(PositionOf(bullet).x, 0.0f);
        else
            EXPECT_GT(PositionOf(bullet).x, 1.0f);
        Stop();
        m_Scene->DestroyEntity(bullet);
        m_Scene->DestroyEntity(wall);
    }
}

TEST_F(PhysicsBodyTest, TheWorldHoldsAtMost20240Bodies)
{
    // The `<=` makes one box more than the limit. Rows of 200 at a spacing of 2 keep the unit
    // boxes apart, so no contacts arise.
    for (uint32_t i = 0; i <= BulletScene::MaxBodies; i++)
        MakeBox("Pebble", {float(i % 200) * 2.0f, 0.0f, float(i / 200) * 2.0f}, {0.5f, 0.5f, 0.5f}, 0);
    LogCapture log;
    Start();
    EXPECT_EQ(m_Physics->GetBodyCount(), size_t(BulletScene::MaxBodies));
    EXPECT_TRUE(log.Contains(
        "error: [Physics] Failed to create PhysicsBody! This means we don't have enough space to store more RigidBodies!\n"));
}
