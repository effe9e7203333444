/*
 * Times ray casts, sphere overlaps and contact recording in the engine's physics scene, each
 * beside a baseline. The ray and overlap benchmarks share BoxGrid, which fills a scene with static
 * boxes, starts the world and prepares the rays before timing begins. Their loops only query that
 * world, so iterations repeat the same work. The contact benchmarks fill a queue instead, and must
 * empty it after each batch so that the next one starts alike.
 */
#include <array>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "PhysicsBenchSupport.h"
#include "Tovin/Physics/Bullet/BulletMath.h"
#include "Tovin/Physics/Bullet/BulletScene.h"

using namespace Tovin;

namespace {

constexpr int RayCount = 100;

// 1,000 static boxes of half size 0.25 on a 10 x 10 x 10 grid of pitch 1.5, and rays across its rows.
struct BoxGrid : Bench::PhysicsWorld {
    BoxGrid()
    {
        for (int i = 0; i < 1000; i++)
            Box({float(i % 10) * 1.5f, float(i / 100) * 1.5f, float((i / 10) % 10) * 1.5f}, {0.25f, 0.25f, 0.25f}, 0);
        // The boxes must be in the scene before Start, which makes the world from it.
        Start();
        // The cast is unchecked and relies on the back end having created a BulletScene.
        world = static_cast<BulletScene*>(physics.Raw());
        for (int i = 0; i < RayCount; i++) {
            RayCastInfo ray;
            // Ray 57 starts at y 10.6 and z 7.4, 0.1 off the centres of its row. The steepest
            // slope, 0.04, adds 0.07 over the 1.75 to the first box's face, and 0.17 is still
            // within the half size of 0.25, so each ray meets the first box of its row.
            ray.Origin = {-2.0f, float(i % 10) * 1.5f + 0.1f, float(i / 10) * 1.5f - 0.1f};
            ray.Direction = {1.0f, 0.02f * float(i % 3), 0.0f};
            ray.MaxDistance = 30.0f;
            rays.push_back(ray);
        }
    }

    // Borrowed: the base's physics reference keeps the scene alive, and the base is destroyed
    // after this member.
    BulletScene* world = nullptr;
    std::vector<RayCastInfo> rays;
};

void CastRay_Baseline(benchmark::State& state)
{
    BoxGrid grid;
    btDiscreteDynamicsWorld* world = grid.world->GetWorld();
    for (auto _ : state) {
        for (const RayCastInfo& ray : grid.rays) {
            const btVector3 from = ToBullet(ray.Origin);
            // The sloped directions are slightly longer than 1, so without normalizing the segment
            // would exceed MaxDistance.
            const btVector3 to = ToBullet(ray.Origin + glm::normalize(ray.Direction) * ray.MaxDistance);
            btCollisionWorld::ClosestRayResultCallback callback(from, to);
            world->rayTest(from, to, callback);
            benchmark::DoNotOptimize(callback.m_closestHitFraction);
        }
    }
}
BENCHMARK(CastRay_Baseline)->Name("CastRay/Baseline");

// The scene query: the filter of triggers and excluded bodies, and the hit record with its collider.
void CastRay_Query(benchmark::State& state)
{
    BoxGrid grid;
    SceneQueryHit hit;
    for (auto _ : state) {
        for (const RayCastInfo& ray : grid.rays) {
            grid.world->CastRay(ray, hit);
            benchmark::DoNotOptimize(hit.Distance);
        }
    }
    state.SetLabel("limit=1.2");
}
BENCHMARK(CastRay_Query)->Name("CastRay/Query");

ShapeOverlapInfo GridOverlap()
{
    ShapeOverlapInfo overlap;
    // Midway between grid positions 6.0 and 7.5 on each axis. The nearest corners of the eight
    // inner boxes are about 0.87 away, inside the radius, while the next boxes out begin 2.0 away.
    overlap.Origin = {6.75f, 6.75f, 6.75f};
    overlap.Type = ShapeType::Sphere;
    overlap.Radius = 1.5f; // the eight boxes around the grid's centre
    return overlap;
}

// The same overlap into lists made for each call.
void OverlapShape_Baseline(benchmark::State& state)
{
    BoxGrid grid;
    const ShapeOverlapInfo overlap = GridOverlap();
    for (auto _ : state) {
        std::vector<SceneQueryHit> hits;
        std::vector<BulletOverlapKey> keys;
        benchmark::DoNotOptimize(grid.world->OverlapShapeInto(overlap, hits, keys));
    }
}
BENCHMARK(OverlapShape_Baseline)->Name("OverlapShape/Baseline");

void OverlapShape_KeptBuffers(benchmark::State& state)
{
    BoxGrid grid;
    const ShapeOverlapInfo overlap = GridOverlap();
    SceneQueryHit* hits = nullptr;
    uint32_t count = 0;
    for (auto _ : state) {
        count = grid.world->OverlapShape(overlap, &hits);
        benchmark::DoNotOptimize(hits);
    }
    // The label carries the last call's count, so a run shows whether the overlap found its boxes.
    state.SetLabel("limit=1.0 hits=" + std::to_string(count));
}
BENCHMARK(OverlapShape_KeptBuffers)->Name("OverlapShape/KeptBuffers");

constexpr int EventCount = 10000;

// Appending to a plain array whose count, like any queue's, lives in memory between the writes.
void RecordContact_Baseline(benchmark::State& state)
{
    struct RawQueue {
        std::array<ContactEvent, EventCount> Events;
        size_t Count = 0;
    };
    // On the heap, as 10,000 events held inline would take a large piece of the stack.
    auto queue = std::make_unique<RawQueue>();
    for (auto _ : state) {
        for (int i = 0; i < EventCount; i++) {
            // The bound is part of the timed work but never refuses an event here: Count restarts
            // at 0 and 10,000 events fit exactly.
            if (queue->Count < queue->Events.size())
                queue->Events[queue->Count++] = {ContactType::CollisionBegin, UUID(uint64_t(i)), UUID(uint64_t(i + 1))};
            // This acts as a memory barrier for the compiler, so Count is written back after each
            // append instead of staying in a register.
            benchmark::DoNotOptimize(queue.get());
        }
        queue->Count = 0;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(RecordContact_Baseline)->Name("RecordContact/Baseline");

// A tick's worth of events into the scene's queue; the delivery that empties it is not timed.
void RecordContact_Queue(benchmark::State& state)
{
    Bench::PhysicsWorld world;
    world.Start();
    for (auto _ : state) {
        for (int i = 0; i < EventCount; i++) {
            world.physics->RecordContact(ContactType::CollisionBegin, UUID(uint64_t(i)), UUID(uint64_t(i + 1)));
            benchmark::DoNotOptimize(world.physics.Raw());
        }
        state.PauseTiming();
        // Without this the events of earlier iterations would pile up in the queue. The pause
        // comes once per 10,000 events, which keeps its own cost small beside them.
        world.physics->PostSimulate();
        state.ResumeTiming();
    }
    state.SetLabel("limit=2.0");
}
BENCHMARK(RecordContact_Queue)->Name("RecordContact/Queue");

} // namespace
