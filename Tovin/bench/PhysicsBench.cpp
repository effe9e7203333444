/*
 * Times a physics tick and a broadphase pair filter, each once as a bare loop and once through the
 * engine's own code on the same input. FallingBoxes builds the scene and world for the two tick
 * benchmarks, and ProxyPairs fills the layer table and the pairs for the two filter benchmarks.
 * Both change process-wide physics state, so they set it up on construction and clear it on
 * destruction. Each benchmark builds its own fixture before the timed loop, so set-up costs are
 * not measured.
 */
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "PhysicsBenchSupport.h"
#include "Tovin/Physics/Bullet/BulletScene.h"
#include "Tovin/Project/PhysicsLayer.h"
#include "Tovin/Project/PhysicsSettings.h"
#include "Tovin/Physics/PhysicsSystem.h"
#include "Tovin/Scene/Scene.h"

using namespace Tovin;

namespace {

constexpr int BoxCount = 1000;
constexpr int Ticks = 240; // the same steps for both: the boxes fall, land and settle
constexpr float TickSeconds = 1.0f / 60.0f;
constexpr int PairCount = 100000;

// A ground and 1,000 unit boxes in a 10 x 10 x 10 block above it, with the world scene start would make.
struct FallingBoxes {
    FallingBoxes()
    {
        Entity ground = scene->CreateEntity("Ground");
        ground.AddComponent<BoxColliderComponent>().HalfSize = {50.0f, 0.5f, 50.0f};
        for (int i = 0; i < BoxCount; i++) {
            Entity box = scene->CreateEntity("Box");
            // Box 257 has column 7, height step 2 and row 5, so it starts at x 10.5, y 5.0 and z
            // 7.5.
            box.GetComponent<TransformComponent>().Translation = {float(i % 10) * 1.5f, 2.0f + float(i / 100) * 1.5f,
                                                                  float((i / 10) % 10) * 1.5f};
            box.AddComponent<BoxColliderComponent>();
            box.AddComponent<RigidBodyComponent>().BodyType = 1;
        }
        // The world is made from the scene, so the ground and boxes must be in it by now.
        physics = PhysicsSystem::CreatePhysicsScene(scene.Raw());
        scene->GetSceneEntity().AddComponent<PhysicsSceneComponent>(physics);
    }
    ~FallingBoxes()
    {
        // This body runs before the members are destroyed, so the world goes while its scene and
        // back end still exist.
        physics->Destroy();
        scene->GetSceneEntity().RemoveComponentIfExists<PhysicsSceneComponent>();
    }

    // Being first also means it is built first: the layers are set and PhysicsSystem::Init has run
    // before the constructor body creates the world.
    Bench::PhysicsBackEnd backEnd; // first: it goes last
    Ref<Scene> scene = Ref<Scene>::Create("Bench");
    Ref<PhysicsScene> physics;
};

void PhysicsTick_Baseline(benchmark::State& state)
{
    FallingBoxes boxes;
    btDiscreteDynamicsWorld* world = BulletScene::GetCurrent()->GetWorld();
    // With 0 as the substep limit, Bullet takes the given time as one variable step, so an
    // iteration is exactly one step.
    for (auto _ : state)
        world->stepSimulation(TickSeconds, 0);
}
// The fixed count stops the library from choosing its own, which would end the two runs at
// different points of the fall. 240 ticks are 4 s of simulated time.
BENCHMARK(PhysicsTick_Baseline)->Name("PhysicsTick/Baseline")->Iterations(Ticks)->Unit(benchmark::kMillisecond);

// The five phase tasks with the pose write-back into the entities.
void PhysicsTick_Tasks(benchmark::State& state)
{
    FallingBoxes boxes;
    StepContext context;
    // One sixtieth of a second, rounded to whole nanoseconds.
    context.StepNanoseconds = 16666667;
    for (auto _ : state) {
        boxes.physics->AddBodiesInBulk(context);
        boxes.physics->PreSimulate(context);
        boxes.physics->Simulate(context);
        boxes.physics->StepEnd(context);
        boxes.physics->PostSimulate(context);
    }
    state.SetLabel("limit=1.3");
}
BENCHMARK(PhysicsTick_Tasks)->Name("PhysicsTick/Tasks")->Iterations(Ticks)->Unit(benchmark::kMillisecond);

// 100,000 proxy pairs over 1,000 objects on eight layers, a quarter of them static.
struct ProxyPairs {
    ProxyPairs()
    {
        PhysicsLayerManager::ClearLayers();
        PhysicsLayerManager::AddLayer("Default", true);
        // With "Default" this makes eight layers, matching the user indices 0 to 7 drawn below and
        // the baseline's eight-entry tables.
        for (int i = 1; i < 8; i++)
            PhysicsLayerManager::AddLayer("Layer" + std::to_string(i), i % 2 == 0);
        // The fixed seed gives both filter benchmarks the same layers and pairs.
        std::mt19937 random(7);
        // Both vectors get their final size before an address is taken: proxies point into objects
        // and pairs into proxies, so a later growth would leave them dangling.
        objects.resize(1000);
        proxies.resize(objects.size());
        for (size_t i = 0; i < objects.size(); i++) {
            objects[i].setUserIndex(int(random() % 8));
            if (i % 4 == 0)
                objects[i].setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            proxies[i].m_clientObject = &objects[i];
        }
        for (int i = 0; i < PairCount; i++)
            pairs.push_back({&proxies[random() % proxies.size()], &proxies[random() % proxies.size()]});
    }
    ~ProxyPairs() { PhysicsLayerManager::ClearLayers(); }

    std::vector<btCollisionObject> objects;
    std::vector<btBroadphaseProxy> proxies;
    std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> pairs;
};

void PairFilter_Baseline(benchmark::State& state)
{
    ProxyPairs input;
    int32_t masks[8], bits[8];
    for (uint32_t i = 0; i < 8; i++) {
        masks[i] = PhysicsLayerManager::GetLayer(i).CollidesWith;
        bits[i] = PhysicsLayerManager::GetLayer(i).BitValue;
    }
    for (auto _ : state) {
        int hits = 0;
        for (const auto& [a, b] : input.pairs) {
            const auto* first = static_cast<const btCollisionObject*>(a->m_clientObject);
            const auto* second = static_cast<const btCollisionObject*>(b->m_clientObject);
            // A pair counts when the first object's mask holds the second's layer bit; the reverse
            // direction is not tested.
            hits += (masks[first->getUserIndex()] & bits[second->getUserIndex()]) != 0;
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(PairFilter_Baseline)->Name("PairFilter/Baseline");

void PairFilter_Layers(benchmark::State& state)
{
    ProxyPairs input;
    BulletLayerPairFilter filter;
    for (auto _ : state) {
        int hits = 0;
        for (const auto& [a, b] : input.pairs)
            hits += filter.needBroadphaseCollision(a, b);
        benchmark::DoNotOptimize(hits);
    }
    state.SetLabel("limit=1.5");
}
BENCHMARK(PairFilter_Layers)->Name("PairFilter/Layers");

} // namespace
