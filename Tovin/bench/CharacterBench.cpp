/*
 * Times one walking step of a capsule character twice: as the bare Bullet queries such a step
 * needs, and through BulletCharacterController itself. Each benchmark builds its own copy of the
 * same scene, and the fixture's constructor starts physics and runs a few steps before timing
 * begins. A step counter picks the velocity, so both walk the same pattern: the baseline advances
 * a position by hand, while the controller gets a velocity and then runs PreSimulate, Simulate and
 * PostSimulate in that order.
 */
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "PhysicsBenchSupport.h"
#include "Tovin/Physics/Bullet/BulletCharacterController.h"
#include "Tovin/Physics/Bullet/BulletMath.h"
#include "Tovin/Physics/Bullet/BulletScene.h"

using namespace Tovin;

namespace {

constexpr float StepSeconds = 1.0f / 60.0f;
constexpr float Probe = 0.05f; // the controller's ground probe

// A capsule character standing on a floor among 200 boxes, walking to and fro along X at 1 m/s.
struct WalkingCharacter : Bench::PhysicsWorld {
    WalkingCharacter()
    {
        Box({0.0f, -0.5f, 0.0f}, {20.0f, 0.5f, 20.0f}, 0);
        // Ten rows of twenty boxes, with X from -19 to 19 and Z from 3 to 21. The nearest faces
        // lie at Z = 2.5, so a capsule of radius 0.3 walking along Z = 0 has a clear path.
        for (int i = 0; i < 200; i++)
            Box({float(i % 20) * 2.0f - 19.0f, 0.5f, float(i / 20) * 2.0f + 3.0f}, {0.5f, 0.5f, 0.5f}, 0);
        Entity hero = scene->CreateEntity("Hero");
        hero.GetComponent<TransformComponent>().Translation = {0.0f, 0.82f, 0.0f};
        CapsuleColliderComponent& capsule = hero.AddComponent<CapsuleColliderComponent>();
        capsule.Radius = 0.3f;
        capsule.HalfHeight = 0.5f;
        hero.AddComponent<CharacterControllerComponent>().SlopeLimit = 45.0f;
        Start();
        character = physics->GetCharacterControllerByID(hero.GetUUID()).As<BulletCharacterController>();
        // Ten steps before any velocity is set, so that the timed loops start from a character
        // that has already been through its first contacts with the floor.
        for (int i = 0; i < 10; i++) {
            character->PreSimulate(StepSeconds);
            character->Simulate(StepSeconds);
            character->PostSimulate();
        }
    }
    // Steps 0 to 599 go towards +X and 600 to 1199 come back. At 1/60 s per step that is 10 m out,
    // inside the floor's 20 m, however many iterations run.
    glm::vec3 Velocity(int64_t step) const { return {step % 1200 < 600 ? 1.0f : -1.0f, 0.0f, 0.0f}; }

    Ref<BulletCharacterController> character;
};

// Bullet's stock callbacks, passing the character's own inner body.
struct RawSweep final : btCollisionWorld::ClosestConvexResultCallback {
    RawSweep(const btVector3& from, const btVector3& to, const btCollisionObject* self) : ClosestConvexResultCallback(from, to), Self(self) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // The sweep starts inside the character's own body, which could otherwise come back as the
        // closest hit. The base check still applies the collision filter.
        return proxy->m_clientObject != Self && ClosestConvexResultCallback::needsCollision(proxy);
    }
    const btCollisionObject* Self;
};

struct RawContacts final : btCollisionWorld::ContactResultCallback {
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int, int) override
    {
        Count++;
        return 0.0f;
    }
    int Count = 0;
};

// The queries one walking step makes: the move (nothing in the way), the ground probe and the sensor test.
void CharacterStep_Baseline(benchmark::State& state)
{
    WalkingCharacter walk;
    btDiscreteDynamicsWorld* world = static_cast<BulletScene*>(walk.physics.Raw())->GetWorld();
    const btCollisionObject* self = walk.character->GetInnerBody();
    const auto* wrapper = static_cast<const btCompoundShape*>(self->getCollisionShape());
    // convexSweepTest accepts only a convex shape and the body carries a compound, so the
    // compound's first child is swept. Both casts are unchecked and rely on that layout.
    auto* capsule = static_cast<btConvexShape*>(const_cast<btCollisionShape*>(wrapper->getChildShape(0)));
    glm::vec3 position = walk.character->GetPosition();
    int64_t step = 0;
    for (auto _ : state) {
        const glm::vec3 next = position + walk.Velocity(step++) * StepSeconds;
        const btTransform from(btQuaternion::getIdentity(), ToBullet(position));
        const btTransform to(btQuaternion::getIdentity(), ToBullet(next));
        RawSweep move(from.getOrigin(), to.getOrigin(), self);
        world->convexSweepTest(capsule, from, to, move);
        const btTransform at(btQuaternion::getIdentity(), ToBullet(next));
        const btTransform below(btQuaternion::getIdentity(), ToBullet(next - glm::vec3(0.0f, Probe, 0.0f)));
        RawSweep ground(at.getOrigin(), below.getOrigin(), self);
        world->convexSweepTest(capsule, at, below, ground);
        // A temporary object that is never added to the world: contactTest needs only its shape
        // and transform.
        btCollisionObject probe;
        probe.setCollisionShape(capsule);
        probe.setWorldTransform(at);
        RawContacts contacts;
        world->contactTest(&probe, contacts);
        benchmark::DoNotOptimize(ground.m_closestHitFraction);
        position = next;
    }
}
BENCHMARK(CharacterStep_Baseline)->Name("CharacterStep/Baseline");

void CharacterStep_Controller(benchmark::State& state)
{
    WalkingCharacter walk;
    int64_t step = 0;
    for (auto _ : state) {
        walk.character->SetLinearVelocity(walk.Velocity(step++));
        walk.character->PreSimulate(StepSeconds);
        walk.character->Simulate(StepSeconds);
        walk.character->PostSimulate();
    }
    benchmark::DoNotOptimize(walk.character->GetPosition());
    state.SetLabel("limit=1.3");
}
BENCHMARK(CharacterStep_Controller)->Name("CharacterStep/Controller");

} // namespace
