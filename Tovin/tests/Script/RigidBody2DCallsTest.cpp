/*
 * Calls the 2D rigid body functions directly and compares the component, which always exists, with
 * the Box2D body, which exists between Play and the physics stop. Tests look at the state before,
 * during and after that span. Nothing here steps the world, so gravity never acts and any change
 * in velocity comes from the call under test.
 */
#include <limits>

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include "InternalCalls.g.h"
#include "Scene/SceneTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptCall.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::InternalCalls;
using namespace Tovin::Testing;

namespace {

// A dynamic 2D body Q whose circle sits off its origin (so its centre of mass does too), and a static
// body S, in the script engine's scene.
class RigidBody2DCallsTest : public testing::Test {
protected:
    // No bodies are created yet: a test has to call Play for that, and one that does not sees the
    // state before physics starts.
    void SetUp() override
    {
        ScriptCall::ResetReports();
        ScriptEngine::GetMutable().SetSceneContext(m_Scene);
        m_Q = m_Scene->CreateEntity("Q");
        m_Q.AddComponent<RigidBody2DComponent>().BodyType = RigidBody2DComponent::Type::Dynamic;
        m_Q.AddComponent<CircleCollider2DComponent>().Offset = {1.0f, 0.0f};
        m_S = m_Scene->CreateEntity("S");
        m_S.AddComponent<RigidBody2DComponent>();
        m_S.AddComponent<BoxCollider2DComponent>();
    }
    // One test stops physics itself, so the stop is repeated only while a world still exists. The
    // engine lets go of the scene last.
    void TearDown() override
    {
        if (m_Scene->GetBox2DWorld())
            m_Scene->OnPhysics2DStop();
        SceneTestAccess::SetPlaying(*m_Scene, false);
        ScriptEngine::GetMutable().SetSceneContext(nullptr);
    }
    void Play()
    {
        SceneTestAccess::SetPlaying(*m_Scene, true);
        m_Scene->OnPhysics2DStart();
    }
    uint64_t Q() const { return m_Q.GetUUID(); }
    // Follows the component's pointer without a check, so it may be used only after Play and
    // before the stop.
    b2Body& Body(Entity entity) { return *entity.GetComponent<RigidBody2DComponent>().RuntimeBody; }
    // Box2D reports inertia about the body's origin. The parallel axis theorem takes off mass
    // times the squared distance to the centre of mass: with mass 3 and a centre at (1, 0), that
    // is 3.
    float InertiaAboutCentre(b2Body& body)
    {
        return body.GetInertia() - body.GetMass() * b2Dot(body.GetLocalCenter(), body.GetLocalCenter());
    }

    Ref<Scene> m_Scene = Ref<Scene>::Create("Flat");
    Entity m_Q, m_S;
};

TEST_F(RigidBody2DCallsTest, WithoutABodyReadsAreZeroAndWritesNothing)
{
    LogCapture log;
    // Starts away from zero, so the check proves that the call wrote the zero itself.
    glm::vec2 position{5.0f, 5.0f};
    RigidBody2DComponent_GetTranslation(Q(), &position);
    EXPECT_EQ(position, glm::vec2(0.0f));
    RigidBody2DComponent_SetMass(Q(), 3.0f);
    RigidBody2DComponent_SetGravityScale(Q(), 2.0f);
    EXPECT_EQ(RigidBody2DComponent_GetMass(Q()), 0.0f);
    EXPECT_FLOAT_EQ(m_Q.GetComponent<RigidBody2DComponent>().Mass, 1.0f);
    EXPECT_FLOAT_EQ(m_Q.GetComponent<RigidBody2DComponent>().GravityScale, 1.0f);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(RigidBody2DCallsTest, PushesActOnAwakeDynamicBodiesOnly)
{
    Play();
    b2Body& q = Body(m_Q);
    glm::vec2 impulse{0.0f, 2.0f}, centre{0.0f, 0.0f}, aside{1.0f, 0.0f};
    // Box2D clears the velocities of a body put to sleep, so the impulses below start from rest.
    // The last argument of the push calls says whether to wake the body; with 0 a sleeping one
    // ignores them.
    q.SetAwake(false);
    RigidBody2DComponent_ApplyLinearImpulse(Q(), &impulse, &centre, 0);
    RigidBody2DComponent_AddForce(Q(), &impulse, &centre, 0);
    EXPECT_FALSE(q.IsAwake());
    EXPECT_EQ(q.GetLinearVelocity().y, 0.0f) << "asleep and not woken: unchanged";

    RigidBody2DComponent_ApplyLinearImpulse(Q(), &impulse, &centre, 1);
    EXPECT_TRUE(q.IsAwake());
    EXPECT_FLOAT_EQ(q.GetLinearVelocity().y, 2.0f / q.GetMass());
    // The circle's offset puts the centre of mass at (1, 0) from the origin. No turn at offset (0,
    // 0) therefore means that offsets are measured from the centre of mass; measured from the
    // origin, the same push would have a lever arm.
    EXPECT_EQ(q.GetAngularVelocity(), 0.0f) << "at the centre: no turn";
    // Offset (1, 0) crossed with impulse (0, 2) gives 1 x 2 - 0 x 0 = +2, hence a positive angular
    // velocity.
    RigidBody2DComponent_ApplyLinearImpulse(Q(), &impulse, &aside, 1);
    EXPECT_GT(q.GetAngularVelocity(), 0.0f) << "off the centre: a turn";

    const b2Vec2 still = Body(m_S).GetLinearVelocity();
    RigidBody2DComponent_ApplyLinearImpulse(m_S.GetUUID(), &impulse, &centre, 1);
    glm::vec2 velocity{1.0f, 1.0f};
    RigidBody2DComponent_SetLinearVelocity(m_S.GetUUID(), &velocity);
    EXPECT_EQ(Body(m_S).GetLinearVelocity(), still) << "a static body takes no push";

    LogCapture log;
    glm::vec2 bad{std::numeric_limits<float>::infinity(), 0.0f};
    RigidBody2DComponent_AddForce(Q(), &bad, &centre, 1);
    EXPECT_TRUE(log.Contains("RigidBody2DComponent_AddForce: argument 'force' is not finite")) << log.Text();
}

TEST_F(RigidBody2DCallsTest, MassChangesKeepTheInertiaAboutTheCentre)
{
    Play();
    b2Body& q = Body(m_Q);
    // Were the centre of mass at the origin, the two inertias would be equal and the checks below
    // could not tell a correct conversion from none.
    ASSERT_NE(q.GetLocalCenter().x, 0.0f);
    const float inertia = InertiaAboutCentre(q);
    // The inertia about the origin must grow with the new mass for the one about the centre to
    // stay the same.
    RigidBody2DComponent_SetMass(Q(), 3.0f);
    EXPECT_FLOAT_EQ(q.GetMass(), 3.0f);
    EXPECT_FLOAT_EQ(RigidBody2DComponent_GetMass(Q()), 3.0f);
    EXPECT_FLOAT_EQ(m_Q.GetComponent<RigidBody2DComponent>().Mass, 3.0f);
    EXPECT_NEAR(InertiaAboutCentre(q), inertia, 1e-4f);

    // Masses Box2D would stop the process on: not positive (taken as 1), and too large for the inertia.
    RigidBody2DComponent_SetMass(Q(), -2.0f);
    EXPECT_FLOAT_EQ(q.GetMass(), 1.0f);
    EXPECT_NEAR(InertiaAboutCentre(q), inertia, 1e-4f);
    // Close to the largest float, so mass times squared distance leaves no usable inertia. The
    // call keeps the 1 set just before.
    RigidBody2DComponent_SetMass(Q(), 3e38f);
    EXPECT_FLOAT_EQ(q.GetMass(), 1.0f) << "refused";
    // The flag is set in the component and on the live body, since changing the component's field
    // by hand does not reach Box2D.
    m_Q.GetComponent<RigidBody2DComponent>().FixedRotation = true;
    q.SetFixedRotation(true);
    RigidBody2DComponent_SetMass(Q(), 4.0f);
    EXPECT_FLOAT_EQ(q.GetMass(), 4.0f);
    EXPECT_NEAR(InertiaAboutCentre(q), 0.0f, 1e-4f) << "a fixed rotation keeps none";
    q.SetFixedRotation(false);

    q.SetAwake(false);
    glm::vec2 zero{0.0f, 0.0f};
    RigidBody2DComponent_SetLinearVelocity(Q(), &zero);
    EXPECT_FALSE(q.IsAwake()) << "a zero velocity wakes nothing";

    RigidBody2DComponent_SetBodyType(Q(), 0);
    EXPECT_EQ(RigidBody2DComponent_GetBodyType(Q()), 0);
    EXPECT_EQ(q.GetType(), b2_dynamicBody) << "the live body keeps its type";
}

TEST_F(RigidBody2DCallsTest, PlacingAndTuningReachTheBody)
{
    Play();
    glm::vec2 there{2.0f, -1.0f};
    // Box2D places a body by position and angle together, so each setter has to carry the other
    // value along. Reading the position after the rotation was set shows that it survived.
    RigidBody2DComponent_SetTranslation(Q(), &there);
    RigidBody2DComponent_SetRotation(Q(), 0.5f);
    RigidBody2DComponent_SetGravityScale(Q(), 0.25f);
    glm::vec2 read{0.0f};
    RigidBody2DComponent_GetTranslation(Q(), &read);
    EXPECT_EQ(read, there);
    EXPECT_FLOAT_EQ(RigidBody2DComponent_GetRotation(Q()), 0.5f);
    EXPECT_FLOAT_EQ(RigidBody2DComponent_GetGravityScale(Q()), 0.25f);
    EXPECT_FLOAT_EQ(m_Q.GetComponent<RigidBody2DComponent>().GravityScale, 0.25f);
}

// The world and its bodies are freed at the stop: a call after it (an OnDestroy) finds no body.
TEST_F(RigidBody2DCallsTest, AfterAStopNoCallReachesTheFreedBody)
{
    Play();
    m_Scene->OnPhysics2DStop();
    // The cleared pointer is what later calls go by: finding null, they take the same path as
    // before physics started and do not touch freed memory.
    EXPECT_EQ(m_Q.GetComponent<RigidBody2DComponent>().RuntimeBody, nullptr);
    glm::vec2 impulse{0.0f, 2.0f}, centre{0.0f, 0.0f}, position{5.0f, 5.0f};
    RigidBody2DComponent_ApplyLinearImpulse(Q(), &impulse, &centre, 1);
    RigidBody2DComponent_SetMass(Q(), 3.0f);
    RigidBody2DComponent_GetTranslation(Q(), &position);
    EXPECT_EQ(position, glm::vec2(0.0f));
    EXPECT_EQ(RigidBody2DComponent_GetMass(Q()), 0.0f);
}

} // namespace
