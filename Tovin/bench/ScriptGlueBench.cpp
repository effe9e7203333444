/*
 * Times three calls that scripts make into the engine: finding an entity by id, testing an entity
 * for a component by type id, and posting a message whose text has been posted before. The
 * baselines do the same with a standard container or a direct call on the entity. The first two
 * pairs walk in a circle through the 1000 entities of a GlueScene, which installs its scene as the
 * script engine's context. That context, the table of component tests and the message queue
 * outlive a benchmark, so what is put in is taken out again.
 */
#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "InternalCalls.g.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/MessageQueue.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Script/ScriptGlue.h"
#include "Tovin/Script/ScriptGlueHelpers.h"

using namespace Tovin;

namespace {

struct GlueScene {
    Ref<Scene> TheScene = Ref<Scene>::Create("Bench");
    std::vector<Entity> Entities;
    GlueScene()
    {
        for (int i = 0; i < 1000; i++)
            Entities.push_back(TheScene->CreateEntity("E"));
        ScriptEngine::GetMutable().SetSceneContext(TheScene);
    }
    // The body runs before the members are destroyed, so the engine lets go of the context before
    // this object gives up its scene and entities.
    ~GlueScene() { ScriptEngine::GetMutable().SetSceneContext(nullptr); }
};

} // namespace

// The entity lookup of the internal calls against a plain find in the scene's map.
static void GlueGetEntity_Baseline(benchmark::State& state)
{
    GlueScene scene;
    std::unordered_map<UUID, Entity> map;
    for (Entity entity : scene.Entities)
        map[entity.GetUUID()] = entity;
    size_t i = 0;
    for (auto _ : state) {
        // Fetching the id is timed here and in the subject alike, so it does not tilt the
        // comparison.
        auto found = map.find(scene.Entities[i++ % 1000].GetUUID());
        // The ids come from the same entities that filled the map, so the empty entity is not
        // returned; the test stays because a lookup by id has to make it.
        benchmark::DoNotOptimize(found == map.end() ? Entity() : found->second);
    }
}
BENCHMARK(GlueGetEntity_Baseline)->Name("GlueGetEntity/Baseline");

static void GlueGetEntity_Subject(benchmark::State& state)
{
    GlueScene scene;
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ScriptGlue::GetEntity(scene.Entities[i++ % 1000].GetUUID()));
    state.SetLabel("limit=1.3");
}
BENCHMARK(GlueGetEntity_Subject)->Name("GlueGetEntity/Subject");

// A script's component test by type id against the entity's own test.
static void GlueHasComponent_Baseline(benchmark::State& state)
{
    GlueScene scene;
    size_t i = 0;
    for (auto _ : state) {
        // Looks the entity up by id first, because the internal call is given an id and not an
        // entity.
        Entity entity = scene.TheScene->TryGetEntityWithUUID(scene.Entities[i++ % 1000].GetUUID());
        benchmark::DoNotOptimize(entity.HasComponent<TagComponent>());
    }
}
BENCHMARK(GlueHasComponent_Baseline)->Name("GlueHasComponent/Baseline");

static void GlueHasComponent_Subject(benchmark::State& state)
{
    GlueScene scene;
    const int32_t id = 1000001;
    // Puts a test under an id picked for this benchmark. The id must not be in use already: the
    // assignment would replace the existing test and the erase after the loop would remove it.
    ComponentHasFunctions[id] = [](Entity& entity) { return entity.HasComponent<TagComponent>(); };
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(InternalCalls::Entity_HasComponent(scene.Entities[i++ % 1000].GetUUID(), id));
    ComponentHasFunctions.erase(id);
    state.SetLabel("limit=2");
}
BENCHMARK(GlueHasComponent_Subject)->Name("GlueHasComponent/Subject");

// Refreshing one of 64 posted texts against a linear compare under a mutex.
static void MessagePost_Baseline(benchmark::State& state)
{
    std::mutex mutex;
    std::vector<std::string> texts;
    for (int i = 0; i < 64; i++)
        texts.push_back("Message text " + std::to_string(i));
    size_t i = 0;
    for (auto _ : state) {
        // A copy, so the comparison below reads two separate buffers rather than one string
        // against itself.
        const std::string text = texts[i++ % 64];
        std::lock_guard lock(mutex);
        // Text k is found after k + 1 comparisons, so a round over the 64 texts takes 32.5 on
        // average.
        for (std::string& existing : texts)
            if (existing == text) {
                benchmark::DoNotOptimize(existing.data());
                break;
            }
    }
}
BENCHMARK(MessagePost_Baseline)->Name("MessagePost/Baseline");

static void MessagePost_Subject(benchmark::State& state)
{
    // Messages left by earlier code would add to what a post has to search, so the queue starts
    // empty.
    MessageQueue::Access([](std::vector<QueuedMessage>& list) { list.clear(); });
    std::vector<std::string> texts;
    for (int i = 0; i < 64; i++) {
        texts.push_back("Message text " + std::to_string(i));
        // Posts each text once before timing, so the timed posts meet texts that are already known
        // and change the duration from 1 to 2.
        MessageQueue::Post(MessageType::Info, texts.back(), 1.0f, {}, {});
    }
    size_t i = 0;
    for (auto _ : state)
        MessageQueue::Post(MessageType::Info, texts[i++ % 64], 2.0f, {}, {});
    // The queue is reached through static calls and would otherwise carry the 64 messages into the
    // next benchmark.
    MessageQueue::Access([](std::vector<QueuedMessage>& list) { list.clear(); });
    state.SetLabel("limit=1.2");
}
BENCHMARK(MessagePost_Subject)->Name("MessagePost/Subject");
