#include <initializer_list>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "BenchVulkanRenderer.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/MeshFactory.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Scene/Scene.h"

// The ambient-occlusion chain's GPU time in a 256 x 144 frame (a crate on a ground slab, sunlit), against the
// same frame's geometry pass, both from the frame command buffer's timers on the headless Vulkan device.
using namespace Tovin;

namespace {

struct AmbientOcclusionFrame {
    Bench::VulkanRendererSession Session;
    Ref<RuntimeAssetManager> Assets = Ref<RuntimeAssetManager>::Create();
    Ref<Scene> Owner = Ref<Scene>::Create("Bench");
    Ref<SceneRenderer> Renderer;
    SceneRendererCamera Camera;
    Ref<StaticMesh> Ground, Crate;

    AmbientOcclusionFrame()
    {
        if (!Session.Device)
            return;
        Project::SetActiveAssetManager(Assets);
        SceneRendererSpecification specification; // ambient occlusion on by the override
        specification.ViewportWidth = 256;
        specification.ViewportHeight = 144;
        Renderer = Ref<SceneRenderer>::Create(Owner, specification);
        Session.Execute();
        const glm::mat4 reversed = glm::perspectiveRH_ZO(glm::radians(45.0f), 16.0f / 9.0f, 1000.0f, 0.1f);
        const glm::mat4 standard = glm::perspectiveRH_ZO(glm::radians(45.0f), 16.0f / 9.0f, 0.1f, 1000.0f);
        Camera.Camera = Tovin::Camera(reversed, standard);
        Camera.ViewMatrix = glm::lookAtRH(glm::vec3(0.0f, 3.0f, 6.0f), glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        SceneLights& lights = Owner->GetLightEnvironment();
        lights.DirectionalLights[0].Direction = glm::normalize(glm::vec3(0.558f, 0.789f, 0.259f));
        lights.DirectionalLights[0].Intensity = 1.0f;
        Ground = AssetManager::GetAsset<StaticMesh>(MeshFactory::CreateBox({10.0f, 1.0f, 10.0f}));
        Crate = AssetManager::GetAsset<StaticMesh>(MeshFactory::CreateBox({1.0f, 1.0f, 1.0f}));
    }
    ~AmbientOcclusionFrame()
    {
        if (!Session.Device)
            return;
        Session.WaitForGpu();
        Renderer = nullptr;
        Ground = Crate = nullptr;
        Session.Execute();
        Project::SetActiveAssetManager(nullptr);
        Assets->Shutdown();
        AssetImporter::Shutdown();
    }

    // One frame drawn and finished on the GPU; its timers are read when the next frame begins its command buffer.
    void Draw()
    {
        Renderer->BeginScene(Camera);
        Renderer->SubmitStaticMesh(Ground, AssetManager::GetAsset<MeshSource>(Ground->GetMeshSource()), nullptr, glm::mat4(1.0f));
        Renderer->SubmitStaticMesh(Crate, AssetManager::GetAsset<MeshSource>(Crate->GetMeshSource()), nullptr,
                                   glm::translate(glm::mat4(1.0f), {0.0f, 1.0f, 0.0f}));
        Renderer->EndScene();
        Session.Execute();
        Session.WaitForGpu();
    }

    // Milliseconds of the named timers, smoothed over the frames so far.
    double Milliseconds(std::initializer_list<const char*> timers) const
    {
        const auto& timings = Renderer->GetResources().CommandBuffer->GetNamedTimings();
        double sum = 0.0;
        for (const char* timer : timers) {
            const auto found = timings.find(timer);
            sum += found == timings.end() ? 0.0 : found->second;
        }
        return sum;
    }
};

void MeasureTimers(benchmark::State& state, std::initializer_list<const char*> timers)
{
    AmbientOcclusionFrame frame;
    if (!frame.Session.Device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    for (int i = 0; i < 3; i++)
        frame.Draw();
    for (auto _ : state) {
        frame.Draw();
        const double milliseconds = frame.Milliseconds(timers);
        if (milliseconds <= 0.0) {
            state.SkipWithError("the frame's timers measured nothing");
            break;
        }
        state.SetIterationTime(milliseconds / 1000.0);
    }
}

void AOChain_Baseline(benchmark::State& state) { MeasureTimers(state, {"GeometryPass"}); }
BENCHMARK(AOChain_Baseline)->Name("AOChain/Baseline")->UseManualTime()->Unit(benchmark::kMillisecond);

// The prefilter, the ambient occlusion, its denoise passes and the composite; at most 1.5 times the geometry pass.
void AOChain_Subject(benchmark::State& state)
{
    MeasureTimers(state, {"GTAOPrefilterDepths", "GTAOPass", "GTAODenoisePass", "AOCompositePass"});
    state.SetLabel("limit=1.5");
}
BENCHMARK(AOChain_Subject)->Name("AOChain/Subject")->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
