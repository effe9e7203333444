/*
 * Times how a frame collects static meshes and lights from the scene's components. The baselines
 * walk the component pools by hand, while the subjects call Render, which prepares the whole scene
 * through ScenePrepare. CameraScene supplies the session, scene, renderer and camera, and
 * MeshScene and LightScene fill it with entities. After a Render that files meshes, EndFrame must
 * empty the draw lists before the next one.
 */
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchRenderer.h"

#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/SceneRenderer/ScenePrepare.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Scene/TransformHierarchy.h"

using namespace Tovin;

namespace {

constexpr int MeshEntityCount = 10000;
constexpr int MeshAssetCount = 100;
constexpr int LightCount = 1000;
// Meshes take handles 1 to 100 and sources 1,001 to 1,100. The ranges must stay apart because both
// kinds live in one manager, and subtracting the first handle of a range gives an index into the
// matching vector.
constexpr uint64_t FirstStaticMesh = 1;
constexpr uint64_t FirstMeshSource = 1001;

// A runtime asset manager without a pack for the benchmark's lifetime.
struct ActiveAssets {
    Ref<RuntimeAssetManager> Manager = Ref<RuntimeAssetManager>::Create();
    ActiveAssets() { Project::SetActiveAssetManager(Manager); }
    ~ActiveAssets()
    {
        // The manager is withdrawn from the project before it shuts down, so nothing can reach it
        // through the project afterwards.
        Project::SetActiveAssetManager(nullptr);
        Manager->Shutdown();
        AssetImporter::Shutdown();
    }
};

// A scene with a primary camera.
struct CameraScene {
    // Declared first because the renderer below needs a running session, both while it is created
    // and while it is destroyed.
    Bench::RendererSession Session;
    Ref<Scene> Owner = Ref<Scene>::Create("Bench");
    // Created without a scene, so one has to be set before a frame can read lights from it. The
    // specification function is static because this initializer runs before the constructor body.
    Ref<SceneRenderer> Renderer = Ref<SceneRenderer>::Create(nullptr, BenchSpecification());
    Entity Camera;

    // Immediate, so that EndScene leaves the passes out of what is measured; small shadow maps.
    static SceneRendererSpecification BenchSpecification()
    {
        SceneRendererSpecification specification;
        specification.ViewportWidth = 1920;
        specification.ViewportHeight = 1080;
        specification.ShadowResolution = 1;
        specification.Immediate = true;
        return specification;
    }

    CameraScene()
    {
        Camera = Owner->CreateEntity("Camera");
        Camera.AddComponent<CameraComponent>();
    }
    // The 2D passes' commands are run at once, so the queue never fills.
    void Render()
    {
        // The size matches the viewport in BenchSpecification. Prepare runs outside the command
        // scope, which covers only the execution below; both count towards the measured time.
        ScenePrepare::Prepare(*Owner, Renderer, Camera, 0, 0, 1920, 1080);
        RenderCommandScope scope;
        Tovin::Renderer::GetRenderCommandQueue().Execute();
    }
    // The frame's draw lists flushed outside the measured time, so that the next frame starts empty.
    void EndFrame(benchmark::State& state)
    {
        state.PauseTiming();
        // The flush comes before Execute so that the commands it queues are run within the same
        // pause.
        Renderer->FlushDrawList();
        RenderCommandScope scope;
        Tovin::Renderer::GetRenderCommandQueue().Execute();
        state.ResumeTiming();
    }
};

// 10,000 entities, each with a static mesh of 100 (and its mesh source), all in the asset manager.
struct MeshScene : CameraScene {
    // Constructed after the CameraScene base but before the constructor body, so a manager is
    // active by the time assets are added. The two vectors below are destroyed before it and let
    // go of their references first.
    ActiveAssets Assets;
    std::vector<Ref<StaticMesh>> StaticMeshes;
    std::vector<Ref<MeshSource>> MeshSources;

    MeshScene()
    {
        for (int i = 0; i < MeshAssetCount; i++) {
            Ref<MeshSource> source = Ref<MeshSource>::Create();
            // The handle is set before the source is registered and before the mesh is created,
            // because the mesh is given this handle to find its source by.
            source->Handle = FirstMeshSource + i;
            AssetManager::AddMemoryOnlyAsset(source);
            Ref<StaticMesh> mesh = Ref<StaticMesh>::Create(source->Handle);
            mesh->Handle = FirstStaticMesh + i;
            AssetManager::AddMemoryOnlyAsset(mesh);
            MeshSources.push_back(source);
            StaticMeshes.push_back(mesh);
        }
        for (int i = 0; i < MeshEntityCount; i++) {
            Entity entity = Owner->CreateEntity("Mesh");
            entity.GetComponent<TransformComponent>().Translation = {float(i), 0.0f, 0.0f};
            // The meshes are dealt out in turn, 100 entities to each: entity 257 takes mesh 57,
            // whose handle is 58.
            entity.AddComponent<StaticMeshComponent>(AssetHandle(FirstStaticMesh + i % MeshAssetCount));
        }
    }
};

// What a frame gathers for each visible static mesh before it is filed.
struct StaticMeshSubmission {
    Ref<StaticMesh> Mesh;
    Ref<MeshSource> Source;
    Ref<MaterialTable> Materials;
    glm::mat4 Transform;
};

void StaticMeshGather_Baseline(benchmark::State& state)
{
    MeshScene scene;
    std::vector<StaticMeshSubmission> submissions;
    // The pointer can be kept through the run because the loop neither adds nor removes
    // components.
    Pool<StaticMeshComponent>* pool = scene.Owner->GetRegistry().FindStorage<StaticMeshComponent>();
    for (auto _ : state) {
        submissions.clear();
        for (size_t i = pool->Size(); i > 0; i--) {
            const StaticMeshComponent& component = pool->RecordAt(i - 1);
            if (!component.Visible)
                continue;
            // Index arithmetic stands in for the asset lookup: handle 58 gives slot 57, and its
            // source handle 1,058 gives slot 57 as well. There is no range check, so every
            // component must refer to a mesh that MeshScene made.
            const Ref<StaticMesh>& mesh = scene.StaticMeshes[uint64_t(component.AssetID) - FirstStaticMesh];
            const Ref<MeshSource>& source = scene.MeshSources[uint64_t(mesh->GetMeshSource()) - FirstMeshSource];
            // At and RecordAt are read with the same index, which pairs a component with the
            // entity that owns it.
            const Entity entity(pool->At(i - 1), scene.Owner.Raw());
            const glm::mat4 transform = TransformHierarchy::ToMatrix(TransformHierarchy::GetWorldTRS(*scene.Owner, entity));
            submissions.push_back({mesh, source, component.MaterialTable, transform});
        }
        benchmark::DoNotOptimize(submissions.data());
    }
}
BENCHMARK(StaticMeshGather_Baseline)->Name("StaticMeshGather/Baseline");

void StaticMeshGather_Subject(benchmark::State& state)
{
    MeshScene scene;
    for (auto _ : state) {
        scene.Render();
        benchmark::DoNotOptimize(scene.Renderer->GetDrawLists().Transforms.data());
        // The transforms are read before this call, since the flush empties the lists they belong
        // to.
        scene.EndFrame(state);
    }
    state.SetLabel("limit=2");
}
BENCHMARK(StaticMeshGather_Subject)->Name("StaticMeshGather/Subject");

// 1,000 point and 1,000 spot lights at the root.
struct LightScene : CameraScene {
    LightScene()
    {
        for (int i = 0; i < LightCount; i++) {
            Entity point = Owner->CreateEntity("Point");
            point.GetComponent<TransformComponent>().Translation = {float(i), 1.0f, 0.0f};
            point.AddComponent<PointLightComponent>();
            Entity spot = Owner->CreateEntity("Spot");
            spot.GetComponent<TransformComponent>().Translation = {float(i), 2.0f, 0.0f};
            spot.AddComponent<SpotLightComponent>();
        }
    }
};

// Fills the scene's light records by hand and hands them to the scene renderer as a frame does: its
// BeginScene copies both lists into its light buffers, on this side as on the subject's.
void LightGather_Baseline(benchmark::State& state)
{
    LightScene scene;
    Scene& owner = *scene.Owner;
    // These refer to the vector objects inside the light environment, so they stay valid when a
    // resize moves the elements. From the second iteration on the size no longer changes and
    // nothing is allocated.
    std::vector<PointLight>& points = owner.GetLightEnvironment().PointLights;
    std::vector<SpotLight>& spots = owner.GetLightEnvironment().SpotLights;
    for (auto _ : state) {
        Pool<PointLightComponent>* pointPool = owner.GetRegistry().FindStorage<PointLightComponent>();
        points.resize(pointPool->Size());
        for (size_t i = pointPool->Size(); i > 0; i--) {
            const PointLightComponent& light = pointPool->RecordAt(i - 1);
            // The pool is walked backwards while the records are filled forwards: with 1,000
            // lights, pool slot 999 goes to record 0 and slot 0 to record 999.
            PointLight& record = points[pointPool->Size() - i];
            record.Position = TransformHierarchy::GetWorldTRS(owner, Entity(pointPool->At(i - 1), &owner)).Translation;
            record.Intensity = light.Intensity;
            record.Radiance = light.Radiance;
            record.MinRadius = light.MinRadius;
            record.Radius = light.Radius;
            record.Falloff = light.Falloff;
            record.SourceSize = light.LightSize;
            record.CastsShadows = light.CastShadows;
        }
        Pool<SpotLightComponent>* spotPool = owner.GetRegistry().FindStorage<SpotLightComponent>();
        spots.resize(spotPool->Size());
        for (size_t i = spotPool->Size(); i > 0; i--) {
            const SpotLightComponent& light = spotPool->RecordAt(i - 1);
            const TransformTRS world = TransformHierarchy::GetWorldTRS(owner, Entity(spotPool->At(i - 1), &owner));
            SpotLight& record = spots[spotPool->Size() - i];
            record.Position = world.Translation;
            record.Intensity = light.Intensity;
            // A spot's direction is its local x axis turned into world space, which for an
            // unrotated entity is (1, 0, 0).
            record.Direction = glm::normalize(world.Rotation * glm::vec3(1.0f, 0.0f, 0.0f));
            record.AngleAttenuation = light.AngleAttenuation;
            record.Radiance = light.Radiance;
            record.Range = light.Range;
            record.Angle = light.Angle;
            record.Falloff = light.Falloff;
            record.CastsShadows = light.CastsShadows;
        }
        // The scene has to be set before BeginScene, which copies the light lists from it. The
        // default camera is enough, as only the lights matter here.
        scene.Renderer->SetScene(scene.Owner);
        scene.Renderer->BeginScene(SceneRendererCamera());
        benchmark::DoNotOptimize(points.data());
        benchmark::DoNotOptimize(spots.data());
    }
}
BENCHMARK(LightGather_Baseline)->Name("LightGather/Baseline");

void LightGather_Subject(benchmark::State& state)
{
    LightScene scene;
    for (auto _ : state) {
        // Needs no EndFrame, because this scene has no mesh entities whose submissions would carry
        // over into the next frame.
        scene.Render();
        benchmark::DoNotOptimize(scene.Owner->GetLightEnvironment().SpotLights.data());
    }
    state.SetLabel("limit=1.5");
}
BENCHMARK(LightGather_Subject)->Name("LightGather/Subject");

} // namespace
