/*
 * Exercises the 3D rigid body calls against live Bullet bodies and the components they were built
 * from. Some setters change the body alone, others the component too, and the tests pin down which
 * is which. Play builds the bodies and runs one tick; after that no test ticks again, so values
 * read before and after a call can be compared exactly. Out parameters and captured log lines show
 * whether a call acted, stayed silent or refused its input.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "CallResults.h"
#include "InternalCalls.g.h"
#include "PlayingPhysicsTest.h"
#include "Support/LogCapture.h"

using namespace Tovin;
using namespace Tovin::InternalCalls;
using namespace Tovin::Testing;

namespace {

// Over Bullet: ground, a dynamic box D of mass 2 and a static box S.
class RigidBodyCallsTest : public PlayingPhysicsTest {
protected:
    // The boxes are made and D's mass is set before any Play, because the bodies take their
    // starting values from the components.
    void SetUp() override
    {
        PlayingPhysicsTest::SetUp();
        MakeGround();
        m_D = MakeBox("D", {0.0f, 3.0f, 0.0f}, glm::vec3(0.5f), 1);
        m_D.GetComponent<RigidBodyComponent>().Mass = 2.0f;
        m_S = MakeBox("S", {3.0f, 1.0f, 0.0f}, glm::vec3(0.5f), 0);
    }
    // Hides the base version and fixes the count at one tick. D has begun to fall by then, so its
    // velocity is not zero.
    void Play() { PlayingPhysicsTest::Play(1); }
    uint64_t D() const { return m_D.GetUUID(); }
    glm::vec3 Velocity(uint64_t id)
    {
        // A marker no test expects from physics: if -7 comes back, the call did not write to the
        // vector.
        glm::vec3 velocity{-7.0f};
        RigidBodyComponent_GetLinearVelocity(id, &velocity);
        return velocity;
    }
    RigidBodyComponent& Component(Entity entity) { return entity.GetComponent<RigidBodyComponent>(); }

    Entity m_D, m_S;
};

// A missing body is an ordinary state, so there is no report: number reads give 0, the vector
// stays as it was, and the drag setter leaves the component alone as well.
TEST_F(RigidBodyCallsTest, WithoutABodyTheCallsDoNothingAndSayNothing)
{
    LogCapture log;
    glm::vec3 push{0.0f, 10.0f, 0.0f};
    RigidBodyComponent_AddForce(D(), &push, uint8_t(ForceMode::Impulse));
    RigidBodyComponent_SetLinearDrag(D(), 3.0f);
    RigidBodyComponent_SetLayer(D(), 0);
    EXPECT_EQ(Velocity(D()), glm::vec3(-7.0f)) << "the caller's vector is not written";
    EXPECT_EQ(RigidBodyComponent_GetMass(D()), 0.0f);
    EXPECT_EQ(RigidBodyComponent_IsGravityEnabled(D()), 0);
    EXPECT_FLOAT_EQ(Component(m_D).LinearDrag, 0.01f) << "no body: the component is not written either";
    EXPECT_EQ(log.Text(), "");
}

TEST_F(RigidBodyCallsTest, ForcesMoveTheLiveBodyAndNonFiniteOnesAreRefused)
{
    Play();
    // The tick in Play has already added some gravity, so the test takes the difference: an
    // impulse of 10 on a mass of 2 adds 5.
    const glm::vec3 before = Velocity(D());
    glm::vec3 push{0.0f, 10.0f, 0.0f};
    RigidBodyComponent_AddForce(D(), &push, uint8_t(ForceMode::Impulse));
    EXPECT_NEAR(Velocity(D()).y - before.y, 5.0f, 1e-4f) << "impulse / mass 2";

    LogCapture log;
    const glm::vec3 moving = Velocity(D());
    // One NaN component is enough to have the whole vector refused. Let through, it would spread
    // into the body's velocity and position.
    glm::vec3 bad{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f};
    RigidBodyComponent_AddForce(D(), &bad, uint8_t(ForceMode::Impulse));
    RigidBodyComponent_SetLinearVelocity(D(), &bad);
    RigidBodyComponent_SetMass(D(), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(log.Contains("RigidBodyComponent_AddForce: argument 'force' is not finite")) << log.Text();
    EXPECT_TRUE(log.Contains("RigidBodyComponent_SetLinearVelocity: argument 'velocity' is not finite")) << log.Text();
    EXPECT_TRUE(log.Contains("RigidBodyComponent_SetMass: argument 'mass' is not finite")) << log.Text();
    // Exact equality holds because no tick runs between the two reads.
    EXPECT_EQ(Velocity(D()), moving);
    EXPECT_FLOAT_EQ(RigidBodyComponent_GetMass(D()), 2.0f);

    glm::vec3 spin{0.0f, 2.0f, 0.0f};
    RigidBodyComponent_SetAngularVelocity(D(), &spin);
    glm::vec3 read{0.0f};
    RigidBodyComponent_GetAngularVelocity(D(), &read);
    EXPECT_NEAR(read.y, 2.0f, 1e-4f);
    RigidBodyComponent_SetLinearVelocity(D(), nullptr);
    EXPECT_EQ(Velocity(D()), moving) << "a null velocity: nothing";
}

// These setters act on the running body and leave the component's stored values alone: the body
// weighs 5 while the component still says 2.
TEST_F(RigidBodyCallsTest, MassTriggerAndSleepGoToTheBodyOnly)
{
    Play();
    RigidBodyComponent_SetMass(D(), 5.0f);
    EXPECT_FLOAT_EQ(RigidBodyComponent_GetMass(D()), 5.0f);
    EXPECT_FLOAT_EQ(Component(m_D).Mass, 2.0f) << "the saved mass stays";
    RigidBodyComponent_SetTrigger(D(), 1);
    EXPECT_EQ(RigidBodyComponent_IsTrigger(D()), 1);
    EXPECT_FALSE(Component(m_D).IsTrigger);
    RigidBodyComponent_SetIsGravityEnabled(D(), 0);
    EXPECT_EQ(RigidBodyComponent_IsGravityEnabled(D()), 0);
}

// Unlike the mass, a velocity limit set while playing is written to the component as well as to
// the body.
TEST_F(RigidBodyCallsTest, TunedLimitsAndDragsReachBodyAndComponent)
{
    Play();
    RigidBodyComponent_SetMaxLinearVelocity(D(), 4.0f);
    RigidBodyComponent_SetMaxAngularVelocity(D(), 3.0f);
    RigidBodyComponent_SetLinearDrag(D(), 0.5f);
    RigidBodyComponent_SetAngularDrag(D(), 0.25f);
    EXPECT_FLOAT_EQ(RigidBodyComponent_GetMaxLinearVelocity(D()), 4.0f);
    EXPECT_FLOAT_EQ(RigidBodyComponent_GetMaxAngularVelocity(D()), 3.0f);
    EXPECT_FLOAT_EQ(Component(m_D).MaxLinearVelocity, 4.0f);
    EXPECT_FLOAT_EQ(Component(m_D).MaxAngularVelocity, 3.0f);
    EXPECT_FLOAT_EQ(RigidBodyComponent_GetLinearDrag(D()), 0.5f);
    EXPECT_FLOAT_EQ(RigidBodyComponent_GetAngularDrag(D()), 0.25f);

    // VelocityChange leaves the mass out, so without a limit this would add the full 100. The
    // limit of 4 already holds at the next read, without a tick; the small margin allows for
    // rounding.
    glm::vec3 push{0.0f, 100.0f, 0.0f};
    RigidBodyComponent_AddForce(D(), &push, uint8_t(ForceMode::VelocityChange));
    EXPECT_LE(glm::length(Velocity(D())), 4.0f + 1e-3f) << "clamped to the new maximum";
}

// With Y locked alone, asking about X and Y together still answers 1, since one shared bit is
// enough. An empty mask shares none and answers 0.
TEST_F(RigidBodyCallsTest, AxisLocksAreTestedByAnyBit)
{
    Play();
    RigidBodyComponent_SetAxisLock(D(), LockedAxes::TranslationY, 1, 0);
    struct Case {
        uint32_t Axes;
        int32_t Locked;
    };
    for (const Case& c : {Case{0, 0}, Case{LockedAxes::TranslationX, 0}, Case{LockedAxes::TranslationY, 1},
                          Case{LockedAxes::TranslationX | LockedAxes::TranslationY, 1}})
        EXPECT_EQ(RigidBodyComponent_IsAxisLocked(D(), c.Axes), c.Locked) << c.Axes;
    EXPECT_EQ(RigidBodyComponent_GetLockedAxes(D()), LockedAxes::TranslationY);
}

TEST_F(RigidBodyCallsTest, LayersChangeOnlyToKnownOnes)
{
    const uint32_t second = PhysicsLayerManager::AddLayer("Second");
    Play();
    // No layer has the number 99, so the body stays in layer 0.
    RigidBodyComponent_SetLayer(D(), 99);
    EXPECT_EQ(RigidBodyComponent_GetLayer(D()), 0u);
    RigidBodyComponent_SetLayer(D(), second);
    EXPECT_EQ(Component(m_D).LayerID, second);
    EXPECT_EQ(TakeText(RigidBodyComponent_GetLayerName(D())), "Second");

    RigidBodyComponent_SetLayerByName(D(), Brenn::String{});
    Brenn::String unknown = Brenn::String::New("Nope");
    RigidBodyComponent_SetLayerByName(D(), unknown);
    EXPECT_EQ(Component(m_D).LayerID, second) << "a null or unknown name: nothing";
    Brenn::String name = Brenn::String::New("Default");
    RigidBodyComponent_SetLayerByName(D(), name);
    EXPECT_EQ(Component(m_D).LayerID, 0u);
    unknown.Free();
    name.Free();

    // Written past the setter, which would have turned down an unknown layer. The name lookup then
    // finds nothing and returns a null string, which TakeText renders as "<null>".
    Component(m_D).LayerID = 42;
    EXPECT_EQ(TakeText(RigidBodyComponent_GetLayerName(D())), "<null>");
}

// The component's flag decides whether the type may change at all, and this holds before physics
// starts too. With the flag on, the call works with or without a live body.
TEST_F(RigidBodyCallsTest, BodyTypeChangesOnlyWhereTheComponentAllowsIt)
{
    RigidBodyComponent_SetBodyType(D(), 2);
    EXPECT_EQ(Component(m_D).BodyType, 1) << "dynamic type change is off";

    Component(m_D).EnableDynamicTypeChange = true;
    RigidBodyComponent_SetBodyType(D(), 2);
    EXPECT_EQ(Component(m_D).BodyType, 2) << "no physics scene yet: the component alone";

    Play();
    RigidBodyComponent_SetBodyType(D(), 1);
    EXPECT_EQ(RigidBodyComponent_GetBodyType(D()), 1);
    // The body is fetched after the change, so this looks at the one in use now and not at a
    // pointer from before.
    EXPECT_TRUE(BodyOf(m_D)->IsDynamic());
}

TEST_F(RigidBodyCallsTest, KinematicTargetsTurnByTheirEulerAngles)
{
    // Set before Play so that the body is created as kinematic.
    Component(m_D).BodyType = 2;
    Play();
    struct Case {
        glm::vec3 Euler;
        glm::quat Expected;
    };
    // No turn, a quarter turn about Y, and a turn about all three axes at once; the last would
    // expose angles applied in a different order.
    for (const Case& c : {Case{glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f)},
                          Case{{0.0f, 1.5707964f, 0.0f}, glm::angleAxis(1.5707964f, glm::vec3(0, 1, 0))},
                          Case{{0.3f, -0.4f, 0.5f}, glm::quat(glm::vec3(0.3f, -0.4f, 0.5f))}}) {
        glm::vec3 target{1.0f, 3.0f, 0.0f};
        glm::vec3 euler = c.Euler;
        RigidBodyComponent_MoveKinematic(D(), &target, &euler, 1.0f / 60.0f);

        const glm::quat rotation = BodyOf(m_D)->GetRotation();
        // A quaternion and its negative describe the same rotation, so the size of the dot product
        // is what counts: 1 means equal, whichever sign the body returns.
        EXPECT_NEAR(std::abs(glm::dot(rotation, c.Expected)), 1.0f, 1e-4f) << c.Euler.x << " " << c.Euler.y;
    }
}

// Having no body is silent, but an entity without the component, or an ID the scene does not know,
// is a mistake in the script and gets a line. The line names the call and the entity.
TEST_F(RigidBodyCallsTest, UnknownEntitiesAndMissingComponentsAreReported)
{
    LogCapture log;
    Entity plain = Make("Plain", glm::vec3(0.0f));
    RigidBodyComponent_GetAngularDrag(plain.GetUUID());
    EXPECT_TRUE(log.Contains("RigidBodyComponent_GetAngularDrag: entity " + std::to_string(uint64_t(plain.GetUUID())) +
                             " (\"Plain\") has no RigidBodyComponent"))
        << log.Text();
    RigidBodyComponent_GetMass(12345);
    EXPECT_TRUE(log.Contains("RigidBodyComponent_GetMass: entity 12345 is not in the active scene")) << log.Text();
}

} // namespace
