/*
 * Times reading and writing a scene of 2000 entities as YAML against yaml-cpp alone on the same
 * text. BenchScene fills a scene through AddEntity, serializes it once and keeps both scene and
 * text, so the four benchmarks work on the same content. The read baseline stops at the parsed
 * tree where the subject goes on to fill a scene; the write baseline emits a ready tree where the
 * subject walks the scene's entities. The gap in a pair is thus what the serializer adds to the
 * YAML work.
 */
#include <benchmark/benchmark.h>
#include <yaml-cpp/yaml.h>

#include "BenchAssets.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"
#include "Support/FakeScripts.h"

using namespace Tovin;

namespace {

constexpr uint64_t Script = 9001;
constexpr int EntityCount = 2000;

void AddEntity(Scene& scene, int index)
{
    // The id follows from the index, so repeated runs give the same entities: index 5 is entity
    // 10005.
    Entity entity = scene.CreateEntityWithID(UUID(10000 + index), EntityDomain::Client, "Entity", false);
    entity.GetComponent<TransformComponent>().Translation = {float(index), 1.0f, 2.0f};
    // Spreads six sets of components evenly over the scene. Of 2000 entities, the first two cases
    // get 334 each and the other four 333 each.
    switch (index % 6) {
    case 0: {
        entity.AddComponent<MetadataComponent>().Data = "data";
        entity.AddComponent<ScriptComponent>().ScriptID = Script;
        // Uses the id the entity was created with, since the script storage is set up per entity
        // id; another id would leave this entity without its fields.
        scene.GetScriptStorage().InitializeEntityStorage(Script, UUID(10000 + index));
        break;
    }
    case 1:
        entity.AddComponent<CameraComponent>();
        entity.AddComponent<AudioListenerComponent>();
        break;
    case 2:
        entity.AddComponent<MeshComponent>().AssetID = 301;
        entity.AddComponent<SubmeshComponent>().AssetID = 301;
        break;
    case 3:
        entity.AddComponent<StaticMeshComponent>(AssetHandle(401));
        entity.AddComponent<AudioComponent>();
        break;
    case 4:
        entity.AddComponent<PointLightComponent>();
        entity.AddComponent<SkyLightComponent>().EnvironmentMap = 901;
        break;
    default:
        entity.AddComponent<SpriteRendererComponent>().Texture = 801;
        entity.AddComponent<TextComponent>().FontHandle = 1301;
        break;
    }
}

// The scene and its text for one benchmark run, with the asset manager and the script they take; the fake
// managed side is reset at the end, as the other benchmarks that register scripts leave it.
struct BenchScene {
    // Declared first, so it exists before the scene is built and is destroyed after the scene and
    // the text.
    Bench::TypedHandleAssets Assets;
    Ref<Scene> Source;
    std::string Text;

    BenchScene()
    {
        Testing::FakeScripts::Reset();
        ScriptMetadata metadata;
        metadata.FullName = "Bench.Script";
        metadata.Fields = {{1, {"Speed", DataType::Float}}, {2, {"Targets", DataType::Vector3, true, 4}}};
        // Has to come before the AddEntity loop, which sets up storage for this script on every
        // sixth entity.
        Testing::FakeScripts::AddScript(Script, metadata);
        Source = Ref<Scene>::Create("Bench", false, false);
        for (int i = 0; i < EntityCount; i++)
            AddEntity(*Source, i);
        YAML::Emitter out;
        SceneSerializer(Source).SerializeToYAML(out);
        // c_str() points into the emitter, which dies with the constructor, so the text is copied.
        Text = out.c_str();
    }
    ~BenchScene()
    {
        // Drops the scene while the assets and the fake script are still registered; as a plain
        // member it would outlive the reset below.
        Source = nullptr;
        Testing::FakeScripts::Reset();
    }
};

void SceneRead_Baseline(benchmark::State& state)
{
    BenchScene bench;
    for (auto _ : state)
        benchmark::DoNotOptimize(YAML::Load(bench.Text));
}

void SceneRead_Subject(benchmark::State& state)
{
    BenchScene bench;
    for (auto _ : state) {
        // A new scene per turn, since the text carries fixed entity ids and a second read into the
        // same scene would meet them again. Making and freeing the scene is part of the measured
        // time.
        Ref<Scene> scene = Ref<Scene>::Create("Read", false, false);
        benchmark::DoNotOptimize(SceneSerializer(scene).DeserializeFromYAML(bench.Text));
    }
    state.SetLabel("limit=1.5");
}

void SceneWrite_Baseline(benchmark::State& state)
{
    BenchScene bench;
    // Parsed once before the loop, so the baseline measures emitting without parsing.
    const YAML::Node tree = YAML::Load(bench.Text);
    for (auto _ : state) {
        YAML::Emitter out;
        out << tree;
        benchmark::DoNotOptimize(out.c_str());
    }
}

void SceneWrite_Subject(benchmark::State& state)
{
    BenchScene bench;
    const Ref<Scene>& scene = bench.Source;
    for (auto _ : state) {
        // An emitter appends to its own buffer, so reusing one would make the text longer with
        // each turn.
        YAML::Emitter out;
        SceneSerializer(scene).SerializeToYAML(out);
        benchmark::DoNotOptimize(out.c_str());
    }
    state.SetLabel("limit=1.5");
}

BENCHMARK(SceneRead_Baseline)->Name("SceneRead/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(SceneRead_Subject)->Name("SceneRead/Subject")->Unit(benchmark::kMillisecond);
BENCHMARK(SceneWrite_Baseline)->Name("SceneWrite/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(SceneWrite_Subject)->Name("SceneWrite/Subject")->Unit(benchmark::kMillisecond);

} // namespace
