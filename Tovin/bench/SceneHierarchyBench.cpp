/*
 * Times four scene operations in pairs: the world matrix of an entity eight levels deep, setting a
 * rotation, sorting entities already in order, and destroying 100 entities out of 10,000. One side
 * of each pair does the bare work by hand or through a narrower call, the other goes through the
 * scene or the transform component. The two sides share the part of their Name before the slash
 * and must work on the same data, so both draw it from one helper or fixture. Scenes are built
 * before the loop or with the timer paused.
 */
#include <algorithm>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/quaternion.hpp>

#include "Tovin/Scene/Components/EulerAngles.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/TransformHierarchy.h"

using namespace Tovin;

namespace Tovin {
// Reaches the destruction path that leaves the identity order alone, as the scene's destructor uses it.
class SceneTestAccess {
public:
    static void DestroyWithoutSort(Scene& scene, Entity entity) { scene.DestroyEntity(entity, false, true, false); }
};
} // namespace Tovin

namespace {

constexpr int Depth = 8;

// Gives each level a different offset, angle and scale, so that the composition has real work at
// every step. Level 0 is moved by (0, 1, -0.25), turned 0.1 radians and left at scale 1; level 7
// has x = 3.5, 0.8 radians and scale 1.07.
TransformComponent LevelTransform(int level)
{
    TransformComponent transform;
    transform.Translation = {0.5f * float(level), 1.0f, -0.25f};
    transform.SetRotation(glm::angleAxis(0.1f * float(level + 1), glm::normalize(glm::vec3(1.0f, 2.0f, 3.0f))));
    transform.Scale = glm::vec3(1.0f + 0.01f * float(level));
    return transform;
}

// Eight transforms in an array, parents found through a hash map of UUID to array index.
void WorldMatrix_Baseline(benchmark::State& state)
{
    struct Level {
        TransformComponent Transform;
        UUID Parent;
    };
    std::vector<Level> levels;
    std::unordered_map<UUID, uint32_t> indexOf;
    std::vector<UUID> ids(Depth);
    for (int i = 0; i < Depth; i++) {
        ids[i] = UUID();
        // The root's parent is UUID(0), which is not entered in the map, so the failed lookup in
        // the climb below marks the top of the chain.
        levels.push_back({LevelTransform(i), i == 0 ? UUID(0) : ids[i - 1]});
        indexOf[ids[i]] = uint32_t(i);
    }
    for (auto _ : state) {
        std::array<uint32_t, Depth> chain;
        size_t count = 0;
        // Climbs from the deepest level, index 7, to the root and leaves 7, 6, ... 0 in chain with
        // count at 8. The array has exactly Depth slots, which suffices because each level is
        // visited once.
        for (uint32_t at = Depth - 1;;) {
            chain[count++] = at;
            auto it = indexOf.find(levels[at].Parent);
            if (it == indexOf.end())
                break;
            at = it->second;
        }
        TransformTRS world = TransformHierarchy::ToTRS(levels[chain[count - 1]].Transform);
        // Runs back down from the level under the root, chain[6], to the leaf, chain[0]: a
        // parent's world transform has to exist before its child can be composed onto it.
        for (size_t i = count - 1; i > 0; i--)
            world = TransformHierarchy::Compose(world, levels[chain[i - 1]].Transform);
        benchmark::DoNotOptimize(TransformHierarchy::ToMatrix(world));
    }
}
BENCHMARK(WorldMatrix_Baseline)->Name("WorldSpaceMatrixDepth8/Baseline");

void WorldMatrix_Scene(benchmark::State& state)
{
    Ref<Scene> scene = Ref<Scene>::Create("Bench", false, false);
    Entity entity;
    for (int i = 0; i < Depth; i++) {
        // The first call passes an empty entity as parent, which makes the root. Each later call
        // hangs the new entity under the last, so after the loop the variable holds the deepest
        // one.
        entity = scene->CreateChildEntity(entity, "Level");
        entity.GetComponent<TransformComponent>() = LevelTransform(i);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(scene->GetWorldSpaceTransformMatrix(entity));
    state.SetLabel("limit=1.5");
}
BENCHMARK(WorldMatrix_Scene)->Name("WorldSpaceMatrixDepth8/Scene");

std::array<glm::quat, 64> Rotations()
{
    std::array<glm::quat, 64> rotations;
    // The angles run from 0 to 12.6 radians, just over two full turns, and the axis tilts through
    // five directions, so the conversion meets varied input.
    for (size_t i = 0; i < rotations.size(); i++)
        rotations[i] = glm::angleAxis(0.2f * float(i), glm::normalize(glm::vec3(1.0f, float(i % 5), 2.0f)));
    return rotations;
}

void SetRotation_Baseline(benchmark::State& state)
{
    const std::array<glm::quat, 64> rotations = Rotations();
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(EulerAngles::FromQuaternion(rotations[i++ % rotations.size()]));
}
BENCHMARK(SetRotation_Baseline)->Name("SetRotation/Baseline");

void SetRotation_Transform(benchmark::State& state)
{
    const std::array<glm::quat, 64> rotations = Rotations();
    TransformComponent transform;
    size_t i = 0;
    for (auto _ : state) {
        transform.SetRotation(rotations[i++ % rotations.size()]);
        benchmark::DoNotOptimize(transform.RotationEuler);
    }
    state.SetLabel("limit=6");
}
BENCHMARK(SetRotation_Transform)->Name("SetRotation/Transform");

struct OrderedScene {
    Ref<Scene> TheScene = Ref<Scene>::Create("Bench", false, false);
    OrderedScene()
    {
        for (int i = 0; i < 10000; i++)
            TheScene->CreateEntityWithID(UUID(), EntityDomain::Client, "", false);
        // One sort here means that the sorted-scene benchmarks start with nothing left to reorder.
        TheScene->SortEntities();
    }
};

void SortEntities_Baseline(benchmark::State& state)
{
    OrderedScene fixture;
    const std::vector<EntityHandle>& handles = fixture.TheScene->GetRegistry().Storage<IDComponent>().Entities();
    // On ordered handles the check has to compare all 9,999 neighbouring pairs; it would stop
    // early at the first pair out of order.
    for (auto _ : state)
        benchmark::DoNotOptimize(std::is_sorted(handles.begin(), handles.end()));
}
BENCHMARK(SortEntities_Baseline)->Name("SortEntitiesOrdered10k/Baseline");

void SortEntities_Scene(benchmark::State& state)
{
    OrderedScene fixture;
    for (auto _ : state) {
        fixture.TheScene->SortEntities();
        benchmark::ClobberMemory();
    }
    state.SetLabel("limit=5");
}
BENCHMARK(SortEntities_Scene)->Name("SortEntitiesOrdered10k/Scene");

// Destroys 100 entities spread over an ordered scene of 10,000; building and tearing down each scene is
// not timed. Destruction leaves the identity order to the next ordered walk, so it costs what
// destruction without any sort costs.
template <typename Destroy>
void DestroyHundredOfTenThousand(benchmark::State& state, Destroy destroy)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto fixture = std::make_unique<OrderedScene>();
        std::vector<Entity> victims;
        const std::vector<EntityHandle>& handles = fixture->TheScene->GetRegistry().Storage<IDComponent>().Entities();
        // Takes indices 13, 110, 207 and so on up to 9,616, all distinct and below 10,000. The
        // handles are copied out first because the vector they come from belongs to the live pool,
        // which destruction changes.
        for (size_t i = 0; i < 100; i++)
            victims.emplace_back(handles[i * 97 + 13], fixture->TheScene.Raw());
        state.ResumeTiming();
        for (Entity victim : victims)
            destroy(*fixture->TheScene, victim);
        benchmark::ClobberMemory();
        state.PauseTiming();
        // The scene is torn down while the timer is stopped, and the timer must be running again
        // when the loop body ends.
        fixture.reset();
        state.ResumeTiming();
    }
}

void DestroyEntities_Baseline(benchmark::State& state)
{
    DestroyHundredOfTenThousand(state, [](Scene& scene, Entity entity) { SceneTestAccess::DestroyWithoutSort(scene, entity); });
}
// Each iteration builds a scene of 10,000 entities untimed: a fixed count keeps the run short.
BENCHMARK(DestroyEntities_Baseline)->Name("DestroyEntities100Of10k/Baseline")->Iterations(100);

void DestroyEntities_Scene(benchmark::State& state)
{
    DestroyHundredOfTenThousand(state, [](Scene& scene, Entity entity) { scene.DestroyEntity(entity); });
    state.SetLabel("limit=2");
}
BENCHMARK(DestroyEntities_Scene)->Name("DestroyEntities100Of10k/Scene")->Iterations(100);

} // namespace
