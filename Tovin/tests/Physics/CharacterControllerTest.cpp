/*
 * Plays small scenes with a capsule character and checks where it ends up, its velocity and its
 * contact state. Entities and their components are set up first, Start builds the physics world
 * from them, and only then do the tests fetch the controller, give it requests and advance time
 * with Tick. Requests take effect in a later tick, so the number of ticks between a request and
 * its check is part of what is tested. Tests that loop over cases stop the scene and destroy their
 * entities, so that each case starts afresh.
 */
#include <cmath>

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "Physics/PhysicsTestSupport.h"
#include "Physics/PlayingScriptsTest.h"
#include "Support/LogCapture.h"
#include "Tovin/Physics/Bullet/BulletCharacterController.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The length of one tick in seconds. Expected velocities and angles are worked out from it, so it
// has to agree with the step that Tick takes.
constexpr float Dt = 1.0f / 60.0f;
constexpr float Radius = 0.3f;
constexpr float HalfHeight = 0.5f;
// From the character's origin down to the bottom of its capsule.
constexpr float FootDepth = Radius + HalfHeight;

// Characters with a 0.3 x 0.5 capsule; the ground's top is at y 0.
class CharacterControllerTest : public PhysicsTest {
protected:
    // The step offset defaults to 0, so only a test that asks for climbing gets it. Change the
    // components before Start, as the tests do with DisableGravity and Layer.
    Entity MakeCharacter(const std::string& name, const glm::vec3& position, float slopeLimit = 45.0f, float stepOffset = 0.0f)
    {
        Entity entity = Make(name, position);
        CapsuleColliderComponent& capsule = entity.AddComponent<CapsuleColliderComponent>();
        capsule.Radius = Radius;
        capsule.HalfHeight = HalfHeight;
        CharacterControllerComponent& controller = entity.AddComponent<CharacterControllerComponent>();
        controller.SlopeLimit = slopeLimit;
        controller.StepOffset = stepOffset;
        return entity;
    }
    // A half height of 0.5 around a centre at -0.5 puts the top at 0, which Clearance and the
    // start heights rely on.
    Entity MakeFloor() { return MakeBox("Floor", {0.0f, -0.5f, 0.0f}, {20.0f, 0.5f, 20.0f}, 0); }
    // Useful only after Start. A refused character has no controller, so the test for that asks
    // m_Physics directly.
    Ref<BulletCharacterController> ControllerOf(Entity entity) const
    {
        return m_Physics->GetCharacterControllerByID(entity.GetUUID()).As<BulletCharacterController>();
    }
    // The gap between the capsule's bottom and the floor.
    float Clearance(Entity entity) { return PositionOf(entity).y - FootDepth; }
};

using CharacterContactsTest = PlayingScriptsTest<CharacterControllerTest>;

} // namespace

TEST_F(CharacterControllerTest, LandsOnTheFloorWithTheBelowFlagAndLosesItInTheAir)
{
    MakeFloor();
    Entity hero = MakeCharacter("Hero", {0.0f, 2.0f, 0.0f});
    LogCapture log;
    Start();
    // The character is counted apart from the bodies: the one body is the floor.
    EXPECT_TRUE(log.Contains("Bullet 3.24 world: 1 bodies, 1 characters")) << log.Text();
    // The capsule's bottom starts at 2.0 - 0.8 = 1.2 above the floor, and two seconds let it fall
    // and settle.
    Tick(120);
    Ref<BulletCharacterController> controller = ControllerOf(hero);
    ASSERT_TRUE(controller);
    // A small gap is allowed, but sinking into the floor is not.
    EXPECT_GE(Clearance(hero), 0.0f);
    EXPECT_LT(Clearance(hero), 0.05f);
    EXPECT_TRUE(controller->IsGrounded());
    EXPECT_EQ(controller->GetCollisionFlags(), uint8_t(CollisionFlags::Below));
    EXPECT_NEAR(glm::length(controller->GetLinearVelocity()), 0.0f, 1e-4f);

    controller->SetTranslation({0.0f, 8.0f, 0.0f});
    // A single tick must clear the state, so the flags can't carry over from the landing.
    Tick(1);
    EXPECT_FALSE(controller->IsGrounded());
    EXPECT_EQ(controller->GetCollisionFlags(), 0);
}

TEST_F(CharacterControllerTest, AirborneRequestsFollowTheAirControlSwitches)
{
    // There is no floor in this scene, so the character is airborne throughout.
    Entity hero = MakeCharacter("Hero", {0.0f, 50.0f, 0.0f});
    hero.GetComponent<CharacterControllerComponent>().DisableGravity = true;
    Start();
    Ref<BulletCharacterController> controller = ControllerOf(hero);

    // No movement control: the displacement is dropped.
    controller->Move({0.1f, 0.0f, 0.0f});
    Tick(1);
    EXPECT_FLOAT_EQ(PositionOf(hero).x, 0.0f);

    // With it, the displacement is the velocity of that one step.
    controller->SetControlMovementInAir(true);
    controller->Move({0.1f, 0.0f, 0.0f});
    Tick(1);
    // 0.1 in a sixtieth of a second is a velocity of 6.
    EXPECT_NEAR(controller->GetLinearVelocity().x, 0.1f / Dt, 1e-3f);
    EXPECT_NEAR(PositionOf(hero).x, 0.1f, 1e-4f);
    // No new Move came before this tick, so the velocity falls back to zero instead of repeating
    // the last displacement.
    Tick(1);
    EXPECT_NEAR(controller->GetLinearVelocity().x, 0.0f, 1e-6f);

    // Without gravity or control, the horizontal velocity carries on and the vertical one goes.
    controller->SetLinearVelocity({3.0f, 1.0f, 0.0f});
    // This tick runs with control still on, so that (3, 1, 0) becomes the current velocity before
    // control is taken away.
    Tick(1);
    controller->SetControlMovementInAir(false);
    // With control off, this request for zero must have no effect: x stays at 3 over the next
    // three ticks.
    controller->SetLinearVelocity({0.0f, 0.0f, 0.0f});
    Tick(3);
    EXPECT_NEAR(controller->GetLinearVelocity().x, 3.0f, 1e-5f);
    EXPECT_EQ(controller->GetLinearVelocity().y, 0.0f);
}

TEST_F(CharacterControllerTest, AJumpWaitsUntilTheCharacterNoLongerRises)
{
    MakeFloor();
    Entity hero = MakeCharacter("Hero", {0.0f, FootDepth + 0.02f, 0.0f});
    Start();
    Tick(2);
    Ref<BulletCharacterController> controller = ControllerOf(hero);
    ASSERT_TRUE(controller->IsGrounded());

    // Rising at 0.5 moves the character less than 0.01 in a tick, little enough for it to still
    // count as grounded. That gives the test a character which is both grounded and rising.
    controller->SetLinearVelocity({0.0f, 0.5f, 0.0f});
    Tick(1);
    ASSERT_TRUE(controller->IsGrounded());
    controller->Jump(5.0f);
    Tick(1); // still rising at 0.5: the jump stays pending
    EXPECT_NEAR(controller->GetLinearVelocity().y, 0.5f, 1e-4f);
    controller->SetLinearVelocity({0.0f, 0.0f, 0.0f});
    Tick(1); // the velocity of the step before still rose
    ASSERT_TRUE(controller->IsGrounded());
    // The step before this one no longer rose, so the jump requested three ticks earlier is
    // carried out now, without a second call to Jump.
    Tick(1);
    EXPECT_NEAR(controller->GetLinearVelocity().y, 5.0f, 1e-4f);
    Tick(20);
    EXPECT_FALSE(controller->IsGrounded());
}

TEST_F(CharacterControllerTest, ARequestedAngularVelocityTurnsTheCharacterAndIsMeasured)
{
    Entity hero = MakeCharacter("Hero", {0.0f, 50.0f, 0.0f});
    hero.GetComponent<CharacterControllerComponent>().DisableGravity = true;
    Start();
    Ref<BulletCharacterController> controller = ControllerOf(hero);
    controller->SetAngularVelocity({0.0f, 0.0f, 1.0f});
    // One request lasts for all six ticks, unlike a Move: 6 / 60 gives a turn of 0.1 radians.
    Tick(6);
    const glm::quat rotation = hero.GetComponent<TransformComponent>().Rotation;
    EXPECT_NEAR(glm::angle(rotation), 6.0f * Dt, 1e-4f);
    EXPECT_NEAR(glm::axis(rotation).z, 1.0f, 1e-4f);
    const glm::vec3 measured = controller->GetAngularVelocity();
    EXPECT_NEAR(measured.x, 0.0f, 1e-3f);
    EXPECT_NEAR(measured.y, 0.0f, 1e-3f);
    EXPECT_NEAR(measured.z, 1.0f, 1e-3f);
}

TEST_F(CharacterControllerTest, SlopesWithinTheLimitHoldTheCharacterAndSteeperOnesLetItSlide)
{
    struct Case {
        float Degrees;
        bool Slides;
    };
    // The two angles lie on either side of the default slope limit of 45 degrees.
    for (const Case& c : {Case{30.0f, false}, Case{60.0f, true}}) {
        SCOPED_TRACE(c.Degrees);
        Entity slope = MakeBox("Slope", {0.0f, 0.0f, 0.0f}, {6.0f, 0.5f, 3.0f}, 0);
        slope.GetComponent<TransformComponent>().SetRotation(glm::angleAxis(glm::radians(c.Degrees), glm::vec3(0.0f, 0.0f, 1.0f)));
        // Height of the tilted slab's upper face above its centre, measured straight up: 0.5 / cos
        // 30 is about 0.577 and 0.5 / cos 60 is 1.
        const float surface = 0.5f / std::cos(glm::radians(c.Degrees));
        // The round bottom meets a slope with its side before its lowest point gets there. At 60
        // degrees it touches when that point is 0.3 * (1 / cos 60 - 1) = 0.3 above the face, so a
        // smaller drop height would start the capsule inside the slab.
        Entity hero = MakeCharacter("Hero", {0.0f, surface + FootDepth + 0.3f, 0.0f});
        Start();
        Tick(30);
        // Taken after half a second, so that the landing doesn't count as drift.
        const glm::vec3 settled = PositionOf(hero);
        Tick(120);
        const float drift = glm::length(PositionOf(hero) - settled);
        if (c.Slides)
            EXPECT_GT(drift, 0.5f);
        else
            EXPECT_LT(drift, 0.01f);
        // The scene has to be stopped before its entities go, and both must go or the next case
        // would have two slopes.
        Stop();
        m_Scene->DestroyEntity(hero);
        m_Scene->DestroyEntity(slope);
    }
}

TEST_F(CharacterControllerTest, StepsUpToTheOffsetAreClimbedAndHigherOnesBlock)
{
    struct Case {
        float Height;
        bool Climbs;
    };
    // One step is below the character's offset of 0.4 and one is above it.
    for (const Case& c : {Case{0.3f, true}, Case{0.6f, false}}) {
        SCOPED_TRACE(c.Height);
        Entity floor = MakeFloor();
        // The step's front face is at 5.3 - 3.0 = 2.3 and its top is at the case's height.
        Entity step = MakeBox("Step", {5.3f, c.Height / 2.0f, 0.0f}, {3.0f, c.Height / 2.0f, 2.0f}, 0);
        Entity hero = MakeCharacter("Hero", {0.0f, FootDepth + 0.02f, 0.0f}, 45.0f, 0.4f);
        Start();
        Tick(2);
        // Taken after the character has settled, so the gap it keeps above the floor cancels out
        // of the height differences.
        const float startY = PositionOf(hero).y;
        ControllerOf(hero)->SetLinearVelocity({2.0f, 0.0f, 0.0f});
        // Two seconds at 2 would reach x 4 on free ground, well past the step's face.
        Tick(120);
        if (c.Climbs) {
            EXPECT_NEAR(PositionOf(hero).y - startY, c.Height, 0.02f);
            EXPECT_GT(PositionOf(hero).x, 3.0f);
        } else {
            EXPECT_NEAR(PositionOf(hero).y, startY, 0.02f);
            // A blocked capsule stops one radius before the face, at x 2.0, with 0.01 to spare.
            EXPECT_LT(PositionOf(hero).x, 2.3f - Radius + 0.01f);
        }
        Stop();
        m_Scene->DestroyEntity(hero);
        m_Scene->DestroyEntity(step);
        m_Scene->DestroyEntity(floor);
    }
}

TEST_F(CharacterControllerTest, TheColliderPicksTheShapeOrRefusesTheCharacter)
{
    Entity both = MakeCharacter("Both", {0.0f, 5.0f, 0.0f});
    both.AddComponent<SphereColliderComponent>();
    Entity hero = MakeCharacter("Hero", {5.0f, 5.0f, 0.0f});
    // The capsule from MakeCharacter is still there; adding this mesh collider is enough to have
    // the character refused.
    hero.AddComponent<MeshColliderComponent>().CollisionComplexity = 1;
    LogCapture log;
    Start();
    // The body's shape is a compound around the real one, so the capsule is its child 0. The
    // static_cast relies on that wrapper.
    const auto* wrapper = static_cast<const btCompoundShape*>(ControllerOf(both)->GetInnerBody()->getCollisionShape());
    EXPECT_EQ(wrapper->getChildShape(0)->getShapeType(), CAPSULE_SHAPE_PROXYTYPE);
    EXPECT_FALSE(m_Physics->GetCharacterControllerByID(hero.GetUUID()));
    // The whole console text is compared, so the character with two usable colliders must not log
    // anything there.
    EXPECT_EQ(log.ConsoleText(), "error: Entity 'Hero' does not have a valid collider component for a character controller!\n");
}

TEST_F(CharacterControllerTest, AnInvalidLayerFallsBackToTheDefaultLayer)
{
    PhysicsLayerManager::AddLayer("Second", true);
    PhysicsLayerManager::AddLayer("Third", true);
    Entity hero = MakeCharacter("Hero", {0.0f, 5.0f, 0.0f});
    // Far beyond the few layers set up here. Start has to correct the component itself as well as
    // the body's index.
    hero.GetComponent<CharacterControllerComponent>().Layer = 7;
    LogCapture log;
    Start();
    EXPECT_EQ(ControllerOf(hero)->GetInnerBody()->getUserIndex(), 0);
    EXPECT_EQ(hero.GetComponent<CharacterControllerComponent>().Layer, 0u);
    EXPECT_EQ(log.ConsoleText(), "warning: Entity 'Hero' has a CharacterControllerComponent with an invalid layer set! Using the Default layer.\n");
}

TEST_F(CharacterControllerTest, TheInnerBodyPushesABoxAndAnswersQueries)
{
    MakeFloor();
    Entity hero = MakeCharacter("Hero", {0.0f, FootDepth + 0.02f, 0.0f});
    Entity box = MakeBox("Box", {1.2f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    Entity wall = MakeBox("Wall", {-3.0f, 1.0f, 0.0f}, {0.2f, 1.0f, 2.0f}, 0);
    Start();
    Tick(2);

    // From between the wall and the character: the character; from inside it, excluded: the wall.
    RayCastInfo ray;
    // The wall's near face is at -2.8 and the capsule begins at -0.3, so this origin lies in the
    // open between them.
    ray.Origin = {-2.0f, 0.8f, 0.0f};
    ray.Direction = {1.0f, 0.0f, 0.0f};
    ray.MaxDistance = 20.0f;
    SceneQueryHit hit;
    ASSERT_TRUE(m_Physics->CastRay(ray, hit));
    EXPECT_EQ(hit.HitEntity, hero.GetUUID());
    ray.Origin.x = 0.0f;
    ray.Direction = {-1.0f, 0.0f, 0.0f};
    // The ray now starts inside the capsule, so without the exclusion the character could be the
    // hit.
    ray.ExcludedEntities = {hero.GetUUID()};
    ASSERT_TRUE(m_Physics->CastRay(ray, hit));
    EXPECT_EQ(hit.HitEntity, wall.GetUUID());

    ControllerOf(hero)->SetLinearVelocity({2.0f, 0.0f, 0.0f});
    Tick(60);
    // The box starts 0.4 away from the capsule. For the character to get past x 1.0 it has to push
    // the box along, not just touch it.
    EXPECT_GT(PositionOf(box).x, 1.2f + 0.5f);
    EXPECT_GT(PositionOf(hero).x, 1.0f);
}

TEST_F(CharacterContactsTest, ASensorGivesOneBeginAndOneEnd)
{
    Entity sensor = MakeBox("Sensor", {0.0f, 5.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, 0);
    sensor.GetComponent<RigidBodyComponent>().IsTrigger = true;
    Script(sensor, 5);
    // The character starts inside the sensor, so the begin event is due in the first tick.
    Entity hero = MakeCharacter("Hero", {0.0f, 5.0f, 0.0f});
    hero.GetComponent<CharacterControllerComponent>().DisableGravity = true;
    Start();
    const std::string begin = Call(5, "OnTriggerBeginInternal", hero);
    const std::string end = Call(5, "OnTriggerEndInternal", hero);
    Tick(1);
    EXPECT_EQ(Calls("Trigger"), std::vector<std::string>{begin});
    // Staying inside must not repeat the begin event.
    Tick(2);
    EXPECT_EQ(Calls("Trigger"), std::vector<std::string>{begin});

    ControllerOf(hero)->SetTranslation({10.0f, 5.0f, 0.0f});
    // The phases are called one by one here, as Tick would run past the point between Simulate and
    // PostSimulate that is checked.
    StepContext context;
    context.StepNanoseconds = TickNanoseconds;
    m_Physics->PreSimulate(context);
    m_Physics->Simulate(context);
    EXPECT_EQ(m_Physics->GetContactCount(), 0u); // ends come in the post-simulate phase
    m_Physics->PostSimulate(context);
    EXPECT_EQ(Calls("Trigger"), (std::vector<std::string>{begin, end}));
    Tick(3);
    EXPECT_EQ(Calls("Trigger").size(), 2u);
}
