#pragma once

#include <initializer_list>
#include <string>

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

namespace Tovin::Bench {

// The headless Vulkan device, a runtime asset manager and a scene; the owner makes Renderer, which the
// destructor drops once the GPU is done. Renderer stays null without a device.
struct SceneOnDevice {
    VulkanRendererSession Session;
    Ref<RuntimeAssetManager> Assets = Ref<RuntimeAssetManager>::Create();
    Ref<Scene> Owner;
    Ref<SceneRenderer> Renderer;

    explicit SceneOnDevice(const char* name) : Owner(Ref<Scene>::Create(name))
    {
        if (Session.Device)
            Project::SetActiveAssetManager(Assets);
    }
    // Whoever holds more renderer objects drops them before this.
    ~SceneOnDevice()
    {
        if (!Session.Device)
            return;
        Session.WaitForGpu();
        Renderer = nullptr;
        Owner = nullptr;
        Session.Execute();
        Project::SetActiveAssetManager(nullptr);
        Assets->Shutdown();
        AssetImporter::Shutdown();
    }
};

// A queued scene renderer (its command buffer keeps timers) drawing a 256 x 144 frame of a crate on a ground
// slab under the sun, on the headless Vulkan device. Renderer is null without a device.
struct LitCrateFrame : SceneOnDevice {
    SceneRendererCamera Camera;
    Ref<StaticMesh> Ground, Crate;

    LitCrateFrame() : SceneOnDevice("Bench")
    {
        if (!Session.Device)
            return;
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
    ~LitCrateFrame()
    {
        if (Session.Device)
            Session.WaitForGpu();
        Ground = Crate = nullptr;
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
};

// Milliseconds of the named timers of a command buffer, smoothed over the frames so far (0 for one never measured).
inline double TimerMilliseconds(const Ref<RenderCommandBuffer>& commands, std::initializer_list<const char*> timers)
{
    const auto& timings = commands->GetNamedTimings();
    double sum = 0.0;
    for (const char* timer : timers) {
        const auto found = timings.find(timer);
        sum += found == timings.end() ? 0.0 : found->second;
    }
    return sum;
}

// Runs step a few times, then once per iteration, reporting the timers' time as the iteration's.
template <typename Step>
void MeasureTimers(benchmark::State& state, const Ref<RenderCommandBuffer>& commands, std::initializer_list<const char*> timers,
                   Step&& step, int warmFrames = 3)
{
    if (!commands) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    for (int i = 0; i < warmFrames; i++)
        step();
    for (auto _ : state) {
        step();
        const double milliseconds = TimerMilliseconds(commands, timers);
        if (milliseconds <= 0.0) {
            state.SkipWithError("the frame's timers measured nothing");
            break;
        }
        state.SetIterationTime(milliseconds / 1000.0);
    }
}

} // namespace Tovin::Bench
