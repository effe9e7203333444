#include <string>

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "BenchVulkanRenderer.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Asset/AssetManager.h"
#include "Tovin/Asset/RuntimeAssetManager.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/Mesh.h"
#include "Tovin/Renderer/MeshFactory.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/SceneRenderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Scene/Scene.h"

// The bloom chain and anti-aliasing of a 256 x 144 frame on lavapipe, each against a fullscreen copy of the
// scene colour; all three are GPU timer sections, read as the command buffers smooth them over the frames.
using namespace Tovin;

namespace {

constexpr uint32_t Width = 256, Height = 144;
constexpr int WarmFrames = 20;

// A queued scene renderer (its command buffer keeps timers) drawing a crate on a ground slab under the sun,
// and a fullscreen copy of its scene colour into a target of the same size.
struct PostFrame {
    Bench::VulkanRendererSession Session;
    Ref<RuntimeAssetManager> Assets = Ref<RuntimeAssetManager>::Create();
    Ref<Scene> Owner = Ref<Scene>::Create("Bench");
    Ref<SceneRenderer> Renderer3D;
    SceneRendererCamera Camera;
    Ref<StaticMesh> Box;
    Ref<MeshSource> Source;

    Ref<RenderCommandBuffer> CopyCommands;
    Ref<Pipeline> CopyPipeline;
    Ref<Material> CopyMaterial;
    Ref<MaterialPass> CopyMaterialPass;
    Ref<RenderPass> CopyPass;

    PostFrame()
    {
        if (!Session.Device)
            return;
        Project::SetActiveAssetManager(Assets);
        SceneRendererSpecification specification;
        specification.ViewportWidth = Width;
        specification.ViewportHeight = Height;
        specification.NumShadowCascades = 4;
        Renderer3D = Ref<SceneRenderer>::Create(Owner, specification);
        Renderer3D->GetOptions().ShowGrid = false;
        Bench::VulkanRendererSession::Execute();
        const glm::mat4 reversed = glm::perspectiveRH_ZO(glm::radians(45.0f), 16.0f / 9.0f, 1000.0f, 0.1f);
        const glm::mat4 standard = glm::perspectiveRH_ZO(glm::radians(45.0f), 16.0f / 9.0f, 0.1f, 1000.0f);
        Camera.Camera = Tovin::Camera(reversed, standard);
        Camera.ViewMatrix = glm::lookAtRH(glm::vec3(0.0f, 3.0f, 6.0f), glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        SceneLights& lights = Owner->GetLightEnvironment();
        lights.DirectionalLights[0].Direction = glm::normalize(glm::vec3(0.558f, 0.789f, 0.259f));
        lights.DirectionalLights[0].Intensity = 1.0f;
        Box = AssetManager::GetAsset<StaticMesh>(MeshFactory::CreateBox(glm::vec3(1.0f)));
        Source = AssetManager::GetAsset<MeshSource>(Box->GetMeshSource());
        Frame(); // the size-dependent targets exist from here on

        FramebufferSpecification target;
        target.Width = Width;
        target.Height = Height;
        target.Attachments = {ImageFormat::RGBA16F};
        target.DebugName = "FullscreenCopy";
        PipelineSpecification pipeline;
        pipeline.Shader = Renderer::GetShaderLibrary()->Get("TexturePass");
        pipeline.TargetFramebuffer = Framebuffer::Create(target);
        pipeline.Layout = {{ShaderDataType::Float3, "a_Position"}, {ShaderDataType::Float2, "a_TexCoord"}};
        pipeline.DebugName = "FullscreenCopy";
        CopyPipeline = Pipeline::Create(pipeline);
        CopyMaterial = Material::Create(CopyPipeline->GetShader(), "FullscreenCopy");
        CopyMaterial->SetImage("u_Texture", Renderer3D->GetResources().GeometryRenderPass->GetOutput(0));
        CopyMaterial->Set("u_Sampler", Renderer::GetPointSampler());
        CopyMaterialPass = MaterialPass::Create({CopyPipeline, "FullscreenCopy"});
        CopyPass = RenderPass::Create({pipeline.TargetFramebuffer, "FullscreenCopy"});
        CopyCommands = RenderCommandBuffer::Create(0, "FullscreenCopy", true);
    }
    ~PostFrame()
    {
        CopyCommands = nullptr;
        CopyPass = nullptr;
        CopyMaterialPass = nullptr;
        CopyMaterial = nullptr;
        CopyPipeline = nullptr;
        Renderer3D = nullptr;
        Box = nullptr;
        Source = nullptr;
        Owner = nullptr;
        Bench::VulkanRendererSession::Execute();
        if (Session.Device) {
            Project::SetActiveAssetManager(nullptr);
            Assets->Shutdown();
            AssetImporter::Shutdown();
        }
    }

    void Frame()
    {
        Renderer3D->BeginScene(Camera);
        Renderer3D->SubmitStaticMesh(Box, Source, nullptr, glm::scale(glm::mat4(1.0f), glm::vec3(10.0f, 1.0f, 10.0f)));
        Renderer3D->SubmitStaticMesh(Box, Source, nullptr, glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
        Renderer3D->EndScene();
        Bench::VulkanRendererSession::Execute();
        Session.WaitForGpu();
    }

    void Copy()
    {
        CopyCommands->Begin();
        Renderer::BeginTimerQuery(CopyCommands, "FullscreenCopy");
        Renderer::BeginRenderPass(CopyCommands, CopyPass);
        Renderer::BindPassPipeline(CopyCommands, CopyMaterialPass);
        Renderer::SubmitFullscreenQuad(CopyCommands, CopyPipeline, CopyMaterial);
        Renderer::EndRenderPass(CopyCommands);
        Renderer::EndTimerQuery(CopyCommands);
        CopyCommands->End();
        CopyCommands->Submit();
        Bench::VulkanRendererSession::Execute();
        Session.WaitForGpu();
    }

    // Milliseconds of a timer section as its command buffer last smoothed it; 0 before it was measured.
    static float Section(const Ref<RenderCommandBuffer>& commands, const std::string& name)
    {
        const auto& timings = commands->GetNamedTimings();
        const auto it = timings.find(name);
        return it == timings.end() ? 0.0f : it->second;
    }
};

// Runs step each iteration and reports the section's GPU time as the iteration's time.
template <typename Step>
void RunSection(benchmark::State& state, PostFrame& frame, const Ref<RenderCommandBuffer>& commands, const char* section,
                Step&& step)
{
    if (!frame.Session.Device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    for (int i = 0; i < WarmFrames; i++)
        step();
    for (auto _ : state) {
        step();
        const float ms = PostFrame::Section(commands, section);
        if (ms <= 0.0f) {
            state.SkipWithError((std::string("no GPU time for ") + section).c_str());
            return;
        }
        state.SetIterationTime(double(ms) / 1000.0);
    }
}

// The fullscreen copy (baseline) or a section of the renderer's frame, under the scripts' benchmark names.
void PostSection(benchmark::State& state, const char* section, const char* label)
{
    PostFrame frame;
    if (!section)
        RunSection(state, frame, frame.CopyCommands, "FullscreenCopy", [&] { frame.Copy(); });
    else
        RunSection(state, frame, frame.Renderer3D ? frame.Renderer3D->GetResources().CommandBuffer : nullptr, section,
                   [&] { frame.Frame(); });
    state.SetLabel(label);
}

void Bloom_Baseline(benchmark::State& state) { PostSection(state, nullptr, "256x144"); }
void Bloom_Subject(benchmark::State& state) { PostSection(state, "BloomComputePass", "limit=3"); }
void SMAA_Baseline(benchmark::State& state) { PostSection(state, nullptr, "256x144"); }
void SMAA_Subject(benchmark::State& state) { PostSection(state, "SMAA", "limit=4"); }
BENCHMARK(Bloom_Baseline)->Name("BloomComputePass/Baseline")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Bloom_Subject)->Name("BloomComputePass/Subject")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SMAA_Baseline)->Name("SMAA/Baseline")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(SMAA_Subject)->Name("SMAA/Subject")->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
