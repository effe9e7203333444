/*
 * Measures registry operations over 100,000 entities: walking two components, reaching one
 * component, adding and removing one, and sorting a pool already in order. Baselines work on plain
 * vectors or directly on a pool, while the other sides go through a view, an Entity or the
 * registry's Sort. Every iteration leaves the data in a state from which the next can do the same
 * work.
 */
#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "Tovin/Scene/Scene.h"

using namespace Tovin;

namespace {

constexpr int EntityCount = 100000;

struct Spatial {
    glm::vec3 Translation = {1.0f, 2.0f, 3.0f};
    glm::vec3 Scale = {1.0f, 1.0f, 1.0f};
};
struct WorldMatrix {
    glm::mat4 Value = glm::mat4(1.0f);
};
struct Counter {
    int Value = 0;
};

// The per-entity work of a transform pass: compose a matrix from a translation and a scale.
inline void Compose(const Spatial& spatial, WorldMatrix& world)
{
    // The scale is applied first and the translation after it, so with the default Spatial the
    // point (1, 1, 1) lands on (2, 3, 4).
    world.Value = glm::scale(glm::translate(glm::mat4(1.0f), spatial.Translation), spatial.Scale);
}

void ViewWalk_Baseline(benchmark::State& state)
{
    std::vector<Spatial> spatial(EntityCount);
    std::vector<WorldMatrix> world(EntityCount);
    for (auto _ : state) {
        // Counting i from the size down to 1 and indexing with i - 1 lets an unsigned counter end
        // at 0 without wrapping; the first pair handled is 99,999.
        for (size_t i = world.size(); i > 0; i--)
            Compose(spatial[i - 1], world[i - 1]);
        benchmark::DoNotOptimize(world.data());
    }
}
BENCHMARK(ViewWalk_Baseline)->Name("SceneViewWalk/Baseline");

void ViewWalk_View(benchmark::State& state)
{
    Registry registry;
    for (int i = 0; i < EntityCount; i++) {
        EntityHandle entity = registry.Create();
        // Both components go on every entity, so the view yields as many pairs as the baseline's
        // vectors hold.
        registry.Emplace<Spatial>(entity);
        registry.Emplace<WorldMatrix>(entity);
    }
    for (auto _ : state) {
        registry.View<Spatial, WorldMatrix>().Each(
            [](EntityHandle, Spatial& spatial, WorldMatrix& world) { Compose(spatial, world); });
        benchmark::ClobberMemory();
    }
    state.SetLabel("limit=2");
}
BENCHMARK(ViewWalk_View)->Name("SceneViewWalk/View");

struct AccessFixture {
    Ref<Scene> TheScene = Ref<Scene>::Create("Bench", false, false);
    std::vector<Entity> Entities;
    AccessFixture()
    {
        for (int i = 0; i < EntityCount; i++) {
            // The handle comes straight from the registry and not from the scene's entity
            // creation, so the fixture itself attaches nothing but a Counter.
            Entity entity(TheScene->GetRegistry().Create(), TheScene.Raw());
            entity.AddComponent<Counter>();
            Entities.push_back(entity);
        }
    }
};

void GetComponent_Baseline(benchmark::State& state)
{
    AccessFixture fixture;
    // The pool is looked up once, outside the loop, which leaves only the access by handle to be
    // timed.
    Pool<Counter>& pool = fixture.TheScene->GetRegistry().Storage<Counter>();
    for (auto _ : state) {
        for (const Entity& entity : fixture.Entities)
            pool.Get(entity.GetHandle()).Value++;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(GetComponent_Baseline)->Name("EntityGetComponent/Baseline");

void GetComponent_Entity(benchmark::State& state)
{
    AccessFixture fixture;
    for (auto _ : state) {
        for (Entity& entity : fixture.Entities)
            entity.GetComponent<Counter>().Value++;
        benchmark::ClobberMemory();
    }
    state.SetLabel("limit=2");
}
BENCHMARK(GetComponent_Entity)->Name("EntityGetComponent/Entity");

void AddRemove_Baseline(benchmark::State& state)
{
    AccessFixture fixture;
    Pool<Spatial>& pool = fixture.TheScene->GetRegistry().Storage<Spatial>();
    for (auto _ : state) {
        for (const Entity& entity : fixture.Entities)
            pool.Emplace(entity.GetHandle());
        // Removing every Spatial again before the iteration ends means that the next round of
        // Emplace never meets an entity that already has one.
        for (const Entity& entity : fixture.Entities)
            pool.Remove(entity.GetHandle());
    }
}
BENCHMARK(AddRemove_Baseline)->Name("EntityAddRemove/Baseline");

void AddRemove_Entity(benchmark::State& state)
{
    AccessFixture fixture;
    for (auto _ : state) {
        for (Entity& entity : fixture.Entities)
            entity.AddComponent<Spatial>();
        for (Entity& entity : fixture.Entities)
            entity.RemoveComponentIfExists<Spatial>();
    }
    state.SetLabel("limit=1.5");
}
BENCHMARK(AddRemove_Entity)->Name("EntityAddRemove/Entity");

// Strictly less-than, as std::is_sorted requires: two equal values must not each count as smaller
// than the other.
constexpr auto ByValue = [](const Counter& a, const Counter& b) { return a.Value < b.Value; };

struct SortFixture {
    Registry TheRegistry;
    SortFixture()
    {
        // The values rise with creation, 0 to 99,999, so the records are in ByValue order before
        // anything is timed.
        for (int i = 0; i < EntityCount; i++)
            TheRegistry.Emplace<Counter>(TheRegistry.Create(), Counter{i});
    }
};

void SortOrdered_Baseline(benchmark::State& state)
{
    SortFixture fixture;
    const std::vector<Counter>& records = fixture.TheRegistry.Storage<Counter>().Records();
    // The scan reaches the end only because the records are ordered, which makes this the cost of
    // 99,999 comparisons.
    for (auto _ : state)
        benchmark::DoNotOptimize(std::is_sorted(records.begin(), records.end(), ByValue));
}
BENCHMARK(SortOrdered_Baseline)->Name("SortOrderedPool/Baseline");

void SortOrdered_Sort(benchmark::State& state)
{
    SortFixture fixture;
    for (auto _ : state) {
        // Sorting ordered input leaves it ordered, so every iteration measures the same case and
        // needs no reset.
        fixture.TheRegistry.Sort<Counter>(ByValue);
        benchmark::ClobberMemory();
    }
    state.SetLabel("limit=2");
}
BENCHMARK(SortOrdered_Sort)->Name("SortOrderedPool/Sort");

} // namespace
