/*
 * Builds a frame on the null device and times one stage of it at a time. A frame runs in a fixed
 * order: BeginScene opens it, SubmitStaticMesh fills the draw lists and FlushDrawList records
 * them, after which the queued render commands are executed. FrameScene owns all that a frame
 * needs, and FlushScene adds the meshes to draw. Stages that are not under test run with the timer
 * paused, so a flush benchmark counts the recording but not the execution of what was recorded.
 */
#include <cstring>
#include <map>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "BenchRenderer.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/MaterialAsset.h"
#include "Tovin/Renderer/MeshFactory.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Scene/Scene.h"

// The scene renderer's CPU side of a frame: filing submissions, BeginScene's per-frame data and the flush's
// recording, each against the plain work it cannot do without.
using namespace Tovin;

namespace {

constexpr uint32_t SubmittedInstances = 10000;
constexpr uint32_t FlushedEntries = 1000;
// The light counts also size the copies in the BeginScene baseline, so they must not exceed the
// Lights arrays of the two blocks.
constexpr uint32_t PointLights = 1000;
constexpr uint32_t SpotLights = 100;

// The renderer on the null device, a runtime asset manager and a ready scene renderer over a scene.
struct FrameScene {
    // Declared first so that it is constructed before the assets, scene and renderer and destroyed
    // after them.
    Bench::RendererSession Session;
    Ref<RuntimeAssetManager> Assets = Ref<RuntimeAssetManager>::Create();
    Ref<Scene> Owner = Ref<Scene>::Create("Bench");
    Ref<SceneRenderer> Renderer;
    SceneRendererCamera Camera;

    explicit FrameScene(bool immediate)
    {
        // The manager has to be active before assets are created or fetched through AssetManager,
        // which the benchmarks do once this constructor is done.
        Project::SetActiveAssetManager(Assets);
        SceneRendererSpecification specification;
        specification.ViewportWidth = 1920;
        specification.ViewportHeight = 1080;
        specification.ShadowResolution = 1;
        specification.Immediate = immediate;
        Renderer = Ref<SceneRenderer>::Create(Owner, specification);
        // Commands queued while the renderer was created are run here, so they do not spill into
        // the first measured iteration.
        RunRenderCommands();
        // Swapping the near and far arguments reverses depth: 0.1 units from the camera maps to 1
        // and 1,000 units to 0. The second matrix keeps the usual direction, and the camera
        // carries both.
        const glm::mat4 reversed = glm::perspectiveRH_ZO(glm::radians(45.0f), 16.0f / 9.0f, 1000.0f, 0.1f);
        const glm::mat4 standard = glm::perspectiveRH_ZO(glm::radians(45.0f), 16.0f / 9.0f, 0.1f, 1000.0f);
        Camera.Camera = Tovin::Camera(reversed, standard);
        Camera.ViewMatrix = glm::lookAtRH(glm::vec3(0.0f, 20.0f, 60.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        SceneLights& lights = Owner->GetLightEnvironment();
        lights.DirectionalLights[0].Direction = glm::normalize(glm::vec3(0.558f, 0.789f, 0.259f));
        lights.DirectionalLights[0].Intensity = 1.0f;
    }
    ~FrameScene()
    {
        // The renderer is released while the session and the asset manager still exist, and the
        // queue is run straight after so that anything the release queued is finished before the
        // manager is shut down.
        Renderer = nullptr;
        RunRenderCommands();
        Project::SetActiveAssetManager(nullptr);
        Assets->Shutdown();
        AssetImporter::Shutdown();
    }
    // Runs the queued commands and drops the null device's trace of them, which would otherwise grow with
    // every iteration.
    void RunRenderCommands()
    {
        {
            // The inner block ends the scope before the trace is taken from the device.
            RenderCommandScope scope;
            Tovin::Renderer::GetRenderCommandQueue().Execute();
        }
        Session.Device->takeTrace();
    }
    // The lists emptied and the frame begun again, outside the measured time.
    void NextFrame(benchmark::State& state)
    {
        state.PauseTiming();
        // The old frame is flushed and its commands executed before BeginScene opens the next, so
        // every timed stretch starts with empty lists.
        Renderer->FlushDrawList();
        RunRenderCommands();
        Renderer->BeginScene(Camera);
        state.ResumeTiming();
    }
};

// Instance i on a 100 x 100 grid in front of the camera.
glm::mat4 GridTransform(uint32_t i)
{
    // Instance 250 lands at (0, 0, -2): the remainder 50 less 50 gives x, and the quotient 2 is
    // negated for z. The whole grid spans x from -50 to 49 and z from 0 to -99.
    return glm::translate(glm::mat4(1.0f), glm::vec3(float(i % 100) - 50.0f, 0.0f, float(i / 100) * -1.0f));
}

void SubmitStaticMesh_Baseline(benchmark::State& state)
{
    std::vector<InstanceTransform> rows;
    std::map<DrawKey, std::vector<uint32_t>> lists;
    // A single key serves all instances, so every index goes into the same list, as happens when
    // one mesh is submitted over and over.
    const DrawKey key{1, 2, 0, false};
    for (auto _ : state) {
        state.PauseTiming();
        // Clearing rows keeps its capacity, while clearing the map frees the index list, which
        // therefore grows afresh in each iteration.
        rows.clear();
        lists.clear();
        state.ResumeTiming();
        for (uint32_t i = 0; i < SubmittedInstances; i++) {
            // The index is taken before the row is appended, so it equals the position the row is
            // about to get.
            lists[key].push_back(uint32_t(rows.size()));
            rows.push_back(InstanceTransform::FromMatrix(GridTransform(i)));
        }
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(SubmitStaticMesh_Baseline)->Name("SubmitStaticMesh/Baseline");

void SubmitStaticMesh_Subject(benchmark::State& state)
{
    FrameScene scene(true);
    const Ref<StaticMesh> box = AssetManager::GetAsset<StaticMesh>(MeshFactory::CreateBox(glm::vec3(1.0f)));
    const Ref<MeshSource> source = AssetManager::GetAsset<MeshSource>(box->GetMeshSource());
    // NextFrame starts with a flush, so a frame must already be open when the first iteration
    // calls it.
    scene.Renderer->BeginScene(scene.Camera);
    for (auto _ : state) {
        scene.NextFrame(state);
        for (uint32_t i = 0; i < SubmittedInstances; i++)
            scene.Renderer->SubmitStaticMesh(box, source, nullptr, GridTransform(i));
        benchmark::DoNotOptimize(scene.Renderer->GetDrawLists().Transforms.data());
    }
    state.SetLabel("limit=2");
}
BENCHMARK(SubmitStaticMesh_Subject)->Name("SubmitStaticMesh/Subject");

// 1,000 static boxes of their own, each one entry whose material casts no shadow: the flush draws every entry
// once in the depth pre-pass and once in the geometry pass.
struct FlushScene : FrameScene {
    // As members of the derived struct these references are dropped before the FrameScene
    // destructor shuts down the renderer and the assets.
    std::vector<Ref<StaticMesh>> Meshes;
    Ref<MeshSource> Source;
    Ref<Material> DepthMaterial;

    FlushScene() : FrameScene(false)
    {
        const Ref<StaticMesh> box = AssetManager::GetAsset<StaticMesh>(MeshFactory::CreateBox(glm::vec3(1.0f)));
        Source = AssetManager::GetAsset<MeshSource>(box->GetMeshSource());
        Ref<MaterialAsset> material = Ref<MaterialAsset>::Create();
        material->GetMaterial()->SetFlags(16);
        const AssetHandle materialHandle = AssetManager::AddMemoryOnlyAsset(material);
        for (uint32_t i = 0; i < FlushedEntries; i++) {
            // Every mesh is an asset of its own over the same source and material, so it is the
            // mesh alone that keeps the entries apart.
            Ref<StaticMesh> mesh = Ref<StaticMesh>::Create(Source->Handle);
            mesh->GetMaterials()->SetMaterial(0, materialHandle);
            AssetManager::AddMemoryOnlyAsset(mesh);
            Meshes.push_back(mesh);
        }
        DepthMaterial = Renderer->GetResources().PreDepthMaterial;
    }
    // Opens a frame and files every entry. A FlushDrawList must follow before the next call, or
    // the entries would pile up.
    void Submit()
    {
        Renderer->BeginScene(Camera);
        for (uint32_t i = 0; i < FlushedEntries; i++)
            Renderer->SubmitStaticMesh(Meshes[i], Source, nullptr, GridTransform(i));
    }
};

// One bare draw per entry. The flush draws each entry twice (depth pre-pass and geometry), so the subject
// cannot come below twice this.
void FlushDrawList_Baseline(benchmark::State& state)
{
    FlushScene scene;
    const SceneRendererResources& r = scene.Renderer->GetResources();
    for (auto _ : state) {
        r.CommandBuffer->Begin();
        for (uint32_t i = 0; i < FlushedEntries; i++) {
            MeshDrawParams params;
            params.MeshSource = scene.Source;
            // Gives each draw its own transform offset, so that no two draws have the same
            // parameters.
            params.TransformOffset = i;
            Renderer::RenderMeshWithMaterial(r.CommandBuffer, r.PreDepthPipeline, params, scene.DepthMaterial, 0xFFFFFFFF);
        }
        r.CommandBuffer->End();
        // Only recording is timed. The commands still have to be executed in each iteration, or
        // the queue would keep growing.
        state.PauseTiming();
        scene.RunRenderCommands();
        state.ResumeTiming();
    }
    state.SetLabel("draws=1000");
}
BENCHMARK(FlushDrawList_Baseline)->Name("FlushDrawList/Baseline");

void FlushDrawList_Subject(benchmark::State& state)
{
    FlushScene scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Submit();
        state.ResumeTiming();
        scene.Renderer->FlushDrawList();
        state.PauseTiming();
        scene.RunRenderCommands();
        state.ResumeTiming();
    }
    state.SetLabel("limit=1.3 entries=1000");
}
BENCHMARK(FlushDrawList_Subject)->Name("FlushDrawList/Subject");

// 1,000 point and 100 spot lights spread over the view.
void FillLights(Scene& scene)
{
    SceneLights& lights = scene.GetLightEnvironment();
    lights.PointLights.resize(PointLights);
    for (uint32_t i = 0; i < PointLights; i++) {
        // The quotient is converted to float before the minus sign is applied, because negating an
        // unsigned value would wrap. Light 999 gets x = 19 and z = -24.
        lights.PointLights[i].Position = {float(i % 40) - 20.0f, 1.0f, -float(i / 40)};
        lights.PointLights[i].Radius = 3.0f;
    }
    lights.SpotLights.resize(SpotLights);
    for (uint32_t i = 0; i < SpotLights; i++) {
        SpotLightRecord& spot = lights.SpotLights[i];
        // Spots stand four units apart in rows of ten: light 57 gets x = 7 * 4 - 20 = 8 and z =
        // -20.
        spot.Position = {float(i % 10) * 4.0f - 20.0f, 4.0f, -float(i / 10) * 4.0f};
        spot.Direction = {0.0f, 1.0f, 0.0f};
        spot.Range = 8.0f;
        spot.Angle = 60.0f;
    }
}

// The records copied into their blocks by hand, and the cascades.
void BeginScene_Baseline(benchmark::State& state)
{
    FrameScene scene(true);
    FillLights(*scene.Owner);
    const SceneLights& lights = scene.Owner->GetLightEnvironment();
    auto points = std::make_unique<PointLightBlock>();
    auto spots = std::make_unique<SpotLightBlock>();
    CascadeInput input;
    input.View = scene.Camera.ViewMatrix;
    // The cascades take the projection with the usual depth direction, not the reversed one.
    input.CascadeProjection = scene.Camera.Camera.GetStandardDepthProjectionMatrix();
    input.LightDirection = lights.DirectionalLights[0].Direction;
    CascadeRecords cascades;
    for (auto _ : state) {
        points->LightCount = PointLights;
        // A raw byte copy is valid only while the block's array has the same element type and
        // layout as the scene's records.
        std::memcpy(points->Lights, lights.PointLights.data(), PointLights * sizeof(PointLightRecord));
        spots->LightCount = SpotLights;
        std::memcpy(spots->Lights, lights.SpotLights.data(), SpotLights * sizeof(SpotLightRecord));
        ComputeCascades(input, {0.92f, 5.0f, -5.0f, 0.0f}, cascades);
        benchmark::DoNotOptimize(points.get());
        benchmark::DoNotOptimize(spots.get());
        benchmark::DoNotOptimize(cascades.data());
    }
}
BENCHMARK(BeginScene_Baseline)->Name("BeginScene/Baseline");

void BeginScene_Subject(benchmark::State& state)
{
    FrameScene scene(true);
    FillLights(*scene.Owner);
    // Matches the 0.92 that the baseline hands to ComputeCascades, so that both sides split by the
    // same value.
    scene.Renderer->CascadeSplitLambda = 0.92f;
    for (auto _ : state) {
        scene.Renderer->BeginScene(scene.Camera);
        benchmark::DoNotOptimize(scene.Renderer->GetFrameData().SpotLights.get());
    }
    state.SetLabel("limit=2");
}
BENCHMARK(BeginScene_Subject)->Name("BeginScene/Subject");

} // namespace
