/*
 * Takes whole physics worlds through their life: built from a scene, stepped, changed while
 * running and torn down. Most tests use the fixture's Start(), Tick() and Stop(); those that call
 * OnRuntimeStart() let the scene own the world, so m_Physics stays null and the fixture has
 * nothing to stop. Only one world may be live at a time, with BulletScene::GetCurrent() pointing
 * at it, so tests that loop over cases stop each world before starting the next. During a tick,
 * moved kinematic entities drive their bodies, while simulated bodies write their pose back to
 * their entities.
 */
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include "Physics/PhysicsTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Physics/PhysicsAPI.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Names the suite and inherits everything else from PhysicsTest.
class PhysicsWorldTest : public PhysicsTest {};

} // namespace

TEST_F(PhysicsWorldTest, SceneStartBuildsTheWorldAndItsTasksLandACrateOnTheGround)
{
    MakeGround();
    Entity crate = MakeBox("Crate3D", {0.0f, 3.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    // The capture must exist before the scene starts, because the summary line is written while
    // the world is being built.
    LogCapture log;
    m_Scene->OnRuntimeStart();
    EXPECT_TRUE(log.Contains("info: [Physics] Bullet 3.24 world: 2 bodies, 0 characters, gravity (0, -9.81, 0)\n")) << log.Text();
    Ref<PhysicsScene> physics = m_Scene->GetPhysicsScene();
    ASSERT_TRUE(physics);
    TimeManager& time = m_Scene->GetTimeManager();
    for (int i = 0; i < 400; i++)
        time.Tick();
    // The ground's top is at 0.5 and the crate's half height is 0.5, so it comes to rest with its
    // centre at 1.0.
    EXPECT_NEAR(PositionOf(crate).y, 1.0f, 0.01f);
    EXPECT_LT(glm::length(physics->GetEntityBodyByID(crate.GetUUID())->GetLinearVelocity()), 0.01f);
    m_Scene->OnRuntimeStop();
    // The script engine is shared by the whole process and would otherwise keep its scene context
    // after this test's scene is gone.
    ScriptEngine::GetMutable().SetSceneContext(nullptr);
    EXPECT_FALSE(m_Scene->GetPhysicsScene());
    // The local Ref still keeps the physics scene alive here, so this shows that stopping the
    // runtime destroys the world explicitly and does not wait for the last reference.
    EXPECT_EQ(BulletScene::GetCurrent(), nullptr);
}

TEST_F(PhysicsWorldTest, TheTasksDropACrateOntoTheGroundWhereItRests)
{
    MakeGround();
    Entity crate = MakeBox("Crate", {0.0f, 3.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    Start();
    // 180 ticks are 3 s. The drop of 2 units takes about 0.64 s, which leaves the crate ample time
    // to settle.
    Tick(180);
    EXPECT_NEAR(PositionOf(crate).y, 1.0f, 0.01f);
    EXPECT_LT(glm::length(BodyOf(crate)->GetLinearVelocity()), 0.01f);
}

TEST_F(PhysicsWorldTest, ProjectSettingsReachTheWorld)
{
    PhysicsSettings::Get().Gravity = {0.0f, -1.62f, 0.0f};
    PhysicsSettings::Get().VelocitySolverIterations = 7;
    Entity ball = Make("Ball", {0.0f, 10.0f, 0.0f});
    ball.AddComponent<SphereColliderComponent>();
    ball.AddComponent<RigidBodyComponent>().BodyType = 1;
    // Drag would shorten the fall and spoil the exact distance checked below.
    ball.GetComponent<RigidBodyComponent>().LinearDrag = 0.0f;
    Start();
    EXPECT_EQ(BulletScene::GetCurrent()->GetWorld()->getSolverInfo().m_numIterations, 7);
    // The sum 1 + ... + 60 is 1830, so the fall is 1.62 / 3600 x 1830 = 0.8235. The continuous
    // formula would give 0.81, outside the tolerance, so this pins down both the step size and the
    // integration order.
    Tick(60);
    // Semi-implicit Euler: g dt^2 (1 + 2 + ... + 60).
    EXPECT_NEAR(10.0f - PositionOf(ball).y, 0.8235f, 0.001f);
}

TEST_F(PhysicsWorldTest, TheBackEndRestartsAndRefusesASecondStartOrAnUnknownValue)
{
    // SetUp has already started the back end, so it is shut down first to get to the state without
    // one.
    PhysicsSystem::Shutdown();
    EXPECT_EQ(PhysicsSystem::GetAPI(), nullptr);
    EXPECT_FALSE(PhysicsSystem::CreatePhysicsScene(m_Scene.Raw())); // no back end: the scene plays without one
    LogCapture log;
    PhysicsSystem::Init();
    ASSERT_NE(PhysicsSystem::GetAPI(), nullptr);
    EXPECT_FALSE(log.Contains("Can't initialize Jolt multiple times!"));
    EXPECT_EXIT(PhysicsSystem::GetAPI()->Init(), testing::ExitedWithCode(1), "Can't initialize Jolt multiple times!");
    // The whole block runs in the child process. The shutdown and the changed API type never reach
    // this process, whose back end is still running for TearDown.
    EXPECT_EXIT(
        {
            PhysicsSystem::Shutdown();
            PhysicsSystem::SetPhysicsAPIType(1);
            PhysicsSystem::Init();
        },
        testing::ExitedWithCode(1), "Unknown PhysicsAPI");
}

TEST_F(PhysicsWorldTest, BareCollidersBecomeStaticBodiesUnlessACompoundListsThem)
{
    Entity bare = MakeBox("Bare", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, -1);
    Entity member = MakeBox("Member", {1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, -1);
    Entity holder = Make("Holder", {0.0f, 5.0f, 0.0f});
    holder.AddComponent<CompoundColliderComponent>().CompoundedColliderEntities = {member.GetUUID()};
    holder.AddComponent<RigidBodyComponent>().BodyType = 1;
    Start();
    // Start() itself added this component, since MakeBox was told to leave it out. It skips the
    // member because the holder's compound already uses that collider.
    ASSERT_TRUE(bare.HasComponent<RigidBodyComponent>());
    EXPECT_EQ(bare.GetComponent<RigidBodyComponent>().BodyType, 0);
    ASSERT_TRUE(BodyOf(bare));
    EXPECT_TRUE(BodyOf(bare)->IsStatic());
    EXPECT_FALSE(member.HasComponent<RigidBodyComponent>());
    EXPECT_FALSE(BodyOf(member));
    ASSERT_TRUE(BodyOf(holder));
    // Two bodies for three colliders and holders: the bare box and the holder, with the member
    // living inside the latter.
    EXPECT_EQ(m_Physics->GetBodyCount(), 2u);
}

TEST_F(PhysicsWorldTest, CreateBodyReturnsTheExistingBodyAndRefusesEntitiesWithoutColliders)
{
    Entity box = MakeBox("Box", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    Entity plain = Make("Plain", {0.0f, 0.0f, 0.0f});
    plain.AddComponent<RigidBodyComponent>();
    LogCapture log;
    Start();
    Ref<PhysicsBody> first = m_Physics->GetEntityBodyByID(box.GetUUID());
    ASSERT_TRUE(first);
    // Start() has already created this body, so a second request must hand back the same object
    // and leave the count at 1.
    EXPECT_EQ(m_Physics->CreateBody(box, 1), first);
    EXPECT_FALSE(m_Physics->CreateBody(plain, 1));
    EXPECT_NE(log.ConsoleText().find("error: Entity does not have a collider component!"), std::string::npos);
    EXPECT_EQ(m_Physics->GetBodyCount(), 1u);
}

TEST_F(PhysicsWorldTest, ASecondLiveWorldEndsTheProcess)
{
    Start();
    // The child process starts as a copy with one world live, so the second creation is what ends
    // it. The world in this process is untouched.
    EXPECT_EXIT(PhysicsSystem::CreatePhysicsScene(m_Scene.Raw()), testing::ExitedWithCode(1),
                "Shouldn't have multiple instances of a physics scene!");
}

TEST_F(PhysicsWorldTest, KinematicBodiesFollowOnlyRealMoves)
{
    struct Case {
        float Move;
        bool Moves;
    };
    // The first move lies below the threshold for a real change and must be ignored; the second
    // lies far above it.
    for (const Case c : {Case{5e-6f, false}, Case{0.1f, true}}) {
        Entity platform = MakeBox("Platform", {0.0f, 2.0f, 0.0f}, {1.0f, 0.1f, 1.0f}, 2);
        Start();
        Ref<BulletBody> body = BodyOf(platform);
        // The body is put to sleep first so that waking shows whether the tick took the move over.
        body->SetSleepState(true);
        platform.GetComponent<TransformComponent>().Translation.x += c.Move;
        Tick();
        EXPECT_EQ(!body->IsSleeping(), c.Moves) << c.Move;
        // The tolerance of 1e-6 is finer than the small move of 5e-6, so a body that had followed
        // it anyway would fail here.
        EXPECT_NEAR(body->GetTranslation().x, c.Moves ? c.Move : 0.0f, 1e-6f) << c.Move;
        Stop();
        m_Scene->DestroyEntity(platform);
    }
}

TEST_F(PhysicsWorldTest, RotationIsWrittenBackUnlessAllThreeRotationAxesAreLocked)
{
    for (const uint32_t locks : {LockedAxes::Rotation, LockedAxes::RotationZ}) {
        Entity spinner = MakeBox("Spinner", {0.0f, 5.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
        // Without gravity the box neither falls nor touches anything, so its spin alone decides
        // the rotation.
        spinner.GetComponent<RigidBodyComponent>().DisableGravity = true;
        Start();
        BodyOf(spinner)->SetAxisLock(locks, true, true);
        if (locks == LockedAxes::Rotation) // bypasses the factors: the write-back must still leave it
            BodyOf(spinner)->GetNativeBody()->setAngularVelocity(btVector3(0.0f, 2.0f, 0.0f));
        else
            BodyOf(spinner)->SetAngularVelocity({0.0f, 2.0f, 0.0f});
        // At 2 rad/s for 1/6 s the box turns by about 1/3 rad, which puts w near cos(1/6) = 0.986,
        // far beyond the 1e-4 threshold. Locking z does not hinder a spin about y.
        Tick(10);
        const glm::quat rotation = spinner.GetComponent<TransformComponent>().Rotation;
        const bool written = std::abs(rotation.w - 1.0f) > 1e-4f;
        EXPECT_EQ(written, locks != LockedAxes::Rotation) << locks;
        Stop();
        m_Scene->DestroyEntity(spinner);
    }
}

TEST_F(PhysicsWorldTest, AStaticBodyMovedByItsOperationsReachesItsEntityAtTheNextTick)
{
    Entity wall = MakeBox("Wall", {0.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 0);
    Entity doomed = MakeBox("Doomed", {0.0f, 0.0f, 5.0f}, {0.5f, 0.5f, 0.5f}, 0);
    Start();
    BodyOf(wall)->SetTranslation({3.0f, 0.0f, 0.0f});
    // Moving the body does not touch the entity at once; the new position is handed over by the
    // next tick.
    EXPECT_EQ(PositionOf(wall).x, 0.0f);
    BodyOf(doomed)->SetTranslation({3.0f, 0.0f, 5.0f});
    // Destroyed while its move is still waiting to be written back. The tick must drop that entry,
    // so the entity keeps its old x.
    m_Physics->DestroyBody(doomed);
    Tick();
    EXPECT_NEAR(PositionOf(wall).x, 3.0f, 1e-6f);
    EXPECT_EQ(PositionOf(doomed).x, 0.0f);
}

TEST_F(PhysicsWorldTest, SetGravityReachesSleepingBodiesAndEndsWithTheWorld)
{
    Entity ball = Make("Ball", {0.0f, 2.0f, 0.0f});
    ball.AddComponent<SphereColliderComponent>();
    ball.AddComponent<RigidBodyComponent>().BodyType = 1;
    Start();
    Ref<BulletBody> body = BodyOf(ball);
    body->SetSleepState(true);
    // The new gravity points upwards. If sleeping bodies were passed over, the ball would fall
    // after waking instead of rising.
    m_Physics->SetGravity({0.0f, 5.0f, 0.0f});
    EXPECT_EQ(m_Physics->GetGravity(), glm::vec3(0.0f, 5.0f, 0.0f));
    Tick(5);
    EXPECT_EQ(PositionOf(ball).y, 2.0f); // asleep
    body->SetSleepState(false);
    Tick(10);
    EXPECT_GT(PositionOf(ball).y, 2.0f);
    Stop();
    Start();
    // SetGravity changed the live world but not the project settings, so the next world begins
    // with the default again.
    EXPECT_EQ(m_Physics->GetGravity(), glm::vec3(0.0f, -9.81f, 0.0f));
}

TEST_F(PhysicsWorldTest, SetBodyTypeLeavesASleepingBodyAsleepAndNeedsABody)
{
    Entity crate = MakeBox("Crate", {0.0f, 2.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 2);
    Entity loose = Make("Loose", {0.0f, 0.0f, 0.0f});
    Start();
    BodyOf(crate)->SetSleepState(true);
    m_Physics->SetBodyType(crate, 1);
    EXPECT_TRUE(BodyOf(crate)->IsDynamic());
    // Changing from kinematic to dynamic must not wake the body; the ten ticks that follow would
    // otherwise let it fall.
    EXPECT_TRUE(BodyOf(crate)->IsSleeping());
    Tick(10);
    EXPECT_EQ(PositionOf(crate).y, 2.0f);
    BodyOf(crate)->SetSleepState(false);
    Tick(10);
    EXPECT_LT(PositionOf(crate).y, 2.0f);

    LogCapture log;
    // An entity without a rigid body is reported in the log and the call returns, unlike the
    // misuses that end the process.
    m_Physics->SetBodyType(loose, 1);
    EXPECT_NE(log.ConsoleText().find("error: Entity does not have a body component!"), std::string::npos);
}

TEST_F(PhysicsWorldTest, DestroyRunsOnceAndTheDestructorAddsNothing)
{
    Entity crate = MakeBox("Crate", {0.0f, 2.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, 1);
    Start();
    // Holding the body keeps the wrapper alive past the world, so the test can see that its native
    // body has been taken away.
    Ref<PhysicsBody> body = BodyOf(crate);
    m_Physics->Destroy();
    EXPECT_EQ(BulletScene::GetCurrent(), nullptr);
    EXPECT_EQ(m_Physics->GetBodyCount(), 0u);
    EXPECT_FALSE(body.As<BulletBody>()->HasNativeBody());
    // A repeated Destroy() has to be harmless, because the fixture and the scene may both reach
    // it.
    m_Physics->Destroy();
    // The component holds a reference too, so it has to go before clearing m_Physics can run the
    // destructor.
    m_Scene->GetSceneEntity().RemoveComponentIfExists<PhysicsSceneComponent>();
    m_Physics = nullptr; // the destructor: nothing more
    EXPECT_EQ(BulletScene::GetCurrent(), nullptr);
    Start(); // a new world may follow
    EXPECT_EQ(BulletScene::GetCurrent(), m_Physics.Raw());
}

TEST_F(PhysicsWorldTest, RigidBodiesAddedOrRemovedWhilePlayingComeAndGoWithTheirComponents)
{
    m_Scene->OnRuntimeStart();
    Ref<PhysicsScene> physics = m_Scene->GetPhysicsScene();
    ASSERT_TRUE(physics);
    // The collider is attached before the rigid body, because a body is refused for an entity that
    // has no collider.
    Entity late = MakeBox("Late", {0.0f, 2.0f, 0.0f}, {0.5f, 0.5f, 0.5f}, -1);
    late.AddComponent<RigidBodyComponent>().BodyType = 1;
    // The body exists as soon as the component is added, and below it is gone as soon as the
    // component is removed; no tick is needed for either.
    EXPECT_TRUE(physics->GetEntityBodyByID(late.GetUUID()));
    late.RemoveComponentIfExists<RigidBodyComponent>();
    EXPECT_FALSE(physics->GetEntityBodyByID(late.GetUUID()));
    m_Scene->OnRuntimeStop();
    ScriptEngine::GetMutable().SetSceneContext(nullptr);
}
