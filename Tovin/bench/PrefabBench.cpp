/*
 * Times three engine paths against a cheaper reference: instantiating a prefab against copying its
 * components by hand, and deserializing a scene or a mesh collider against parsing the same YAML
 * text alone. Both sides of a pair work from the same input, so the gap between them is the cost
 * of the engine's own path. The Subject of each pair also sets a limit as its label, and the two
 * are registered under one name with a different ending.
 */
#include <benchmark/benchmark.h>
#include <yaml-cpp/yaml.h>

#include "BenchAssets.h"
#include "Tovin/Physics/Assets/MeshColliderSerializer.h"
#include "Tovin/Scene/Prefab.h"
#include "Tovin/Scene/PrefabComponentCopy.h"
#include "Tovin/Scene/Serialization/SceneSerializer.h"

using namespace Tovin;

namespace {

// A 64-entity prefab: a root with 63 children, each with a mesh, a box collider and a body.
Ref<Prefab> MakePrefab()
{
    Ref<Prefab> prefab = Ref<Prefab>::Create();
    Scene& scene = *prefab->Scene;
    Entity root = scene.CreateEntityWithID(1, EntityDomain::Client, "Root", false);
    // Must be the ID the root was created with, because the baseline finds the root by looking
    // this value up.
    prefab->RootEntityID = 1;
    for (uint64_t i = 0; i < 63; i++) {
        // The IDs run from 100 to 162, clear of the root's 1.
        Entity child = scene.CreateEntityWithID(100 + i, EntityDomain::Client, "Part", false);
        child.SetParent(root);
        child.AddComponent<StaticMeshComponent>(AssetHandle(401));
        child.AddComponent<BoxColliderComponent>();
        child.AddComponent<RigidBodyComponent>();
    }
    return prefab;
}

// The fold makes one CopyComponentIfExists call per listed type, in list order. It reads from the
// source's own scene and writes to the target's registry, so copy must be an entity of target.
template <typename... Ts>
void CopyPlain(Scene& target, Entity copy, Entity source)
{
    (CopyComponentIfExists<Ts>(*source.GetScene(), copy.GetHandle(), target.GetRegistry(), source.GetHandle()), ...);
}

void PrefabInstantiate_Baseline(benchmark::State& state)
{
    Bench::TypedHandleAssets assets;
    Ref<Prefab> prefab = MakePrefab();
    // The root first, then its parts in order.
    Entity prefabRoot = prefab->Scene->TryGetEntityWithUUID(prefab->RootEntityID);
    // Resolved before the loop so that UUID lookups are not measured. The root has to stay at
    // index 0, since the loop parents every later copy to the first one.
    std::vector<Entity> sources = {prefabRoot};
    for (UUID child : prefabRoot.GetComponent<RelationshipComponent>().Children)
        sources.push_back(prefab->Scene->TryGetEntityWithUUID(child));
    // The same tree as the prefab's (the root first, the parts under it), each entity with every component its
    // source carries besides identity and hierarchy.
    for (auto _ : state) {
        Ref<Scene> scene = Ref<Scene>::Create("Bench", false, false);
        // Relies on a default Entity being invalid: the first pass creates a parentless copy and
        // keeps it, and the other 63 go under it.
        Entity root;
        for (Entity source : sources) {
            Entity copy = root.IsValid() ? scene->CreateChildEntity(root) : scene->CreateEntity();
            if (!root.IsValid())
                root = copy;
            CopyPlain<TagComponent, DomainComponent, TransformComponent, StaticMeshComponent, BoxColliderComponent,
                      RigidBodyComponent>(*scene, copy, source);
        }
        // The scene is local to the loop body, so its destruction is timed as well as its
        // creation. The subject does the same, which keeps the two comparable.
        benchmark::DoNotOptimize(scene.Raw());
    }
}

void PrefabInstantiate_Subject(benchmark::State& state)
{
    Bench::TypedHandleAssets assets;
    Ref<Prefab> prefab = MakePrefab();
    for (auto _ : state) {
        Ref<Scene> scene = Ref<Scene>::Create("Bench", false, false);
        benchmark::DoNotOptimize(scene->Instantiate(prefab));
    }
    state.SetLabel("limit=1.5");
}

std::string PhysicsEntitiesText()
{
    Bench::TypedHandleAssets assets;
    Ref<Scene> scene = Ref<Scene>::Create("Bench", false, false);
    for (uint64_t i = 0; i < 2000; i++) {
        Entity entity = scene->CreateEntityWithID(10000 + i, EntityDomain::Client, "Body", false);
        // The mass follows the index, so the entity with ID 10003 weighs 3 and the values in the
        // text differ.
        entity.AddComponent<RigidBodyComponent>().Mass = float(i);
        entity.AddComponent<BoxColliderComponent>();
        entity.AddComponent<MujocoBoxColliderComponent>();
    }
    YAML::Emitter out;
    SceneSerializer(scene).SerializeToYAML(out);
    // The emitter owns the characters; the conversion to std::string copies them before it is
    // destroyed.
    return out.c_str();
}

const std::string& GetPhysicsText()
{
    // Built on the first call and kept, so both benchmarks read the same string and repeated runs
    // do not serialize again.
    static const std::string s_Text = PhysicsEntitiesText();
    return s_Text;
}

void PhysicsKeysRead_Baseline(benchmark::State& state)
{
    const std::string& text = GetPhysicsText();
    for (auto _ : state)
        benchmark::DoNotOptimize(YAML::Load(text));
}

void PhysicsKeysRead_Subject(benchmark::State& state)
{
    const std::string& text = GetPhysicsText();
    // Created after the text is fetched: the first fetch makes and destroys a TypedHandleAssets of
    // its own, so the two never overlap.
    Bench::TypedHandleAssets assets;
    for (auto _ : state) {
        // Every iteration needs an empty scene, because the text carries the same entity IDs each
        // time.
        Ref<Scene> scene = Ref<Scene>::Create("Read", false, false);
        benchmark::DoNotOptimize(SceneSerializer(scene).DeserializeFromYAML(text));
    }
    state.SetLabel("limit=1.5");
}

const std::string& GetColliderText()
{
    static const std::string s_Text = MeshColliderSerializer::SerializeToYAML(Ref<MeshColliderAsset>::Create(AssetHandle(42)));
    return s_Text;
}

void MeshColliderRead_Baseline(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(YAML::Load(GetColliderText()));
}

void MeshColliderRead_Subject(benchmark::State& state)
{
    // One asset and one error string serve all iterations, so creating them is not measured.
    Ref<MeshColliderAsset> collider = Ref<MeshColliderAsset>::Create();
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(MeshColliderSerializer::DeserializeFromYAML(GetColliderText(), collider, error));
    state.SetLabel("limit=1.3");
}

BENCHMARK(PrefabInstantiate_Baseline)->Name("PrefabInstantiate/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(PrefabInstantiate_Subject)->Name("PrefabInstantiate/Subject")->Unit(benchmark::kMicrosecond);
BENCHMARK(PhysicsKeysRead_Baseline)->Name("PhysicsKeysRead/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(PhysicsKeysRead_Subject)->Name("PhysicsKeysRead/Subject")->Unit(benchmark::kMillisecond);
BENCHMARK(MeshColliderRead_Baseline)->Name("MeshColliderRead/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(MeshColliderRead_Subject)->Name("MeshColliderRead/Subject")->Unit(benchmark::kMicrosecond);

} // namespace
