/*
 * Measures the cost per mesh of drawing through the renderer against the same draws issued
 * straight on a command list. MeshScene sets up the device, target, pipeline and triangle, and its
 * RecordAndExecute runs one full pass of draws. The subject times that pass; the baseline runs it
 * once untimed, takes over the graphics state it left, and times its own loop. Both wait for the
 * GPU in every iteration, so recording, submission and execution are all in the figure.
 */
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchVulkanRenderer.h"
#include "Tovin/Asset/MaterialTable.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/MeshSource.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/ShaderLibrary.h"

using namespace Tovin;

namespace {

constexpr uint32_t MeshDraws = 10000;

// The renderer on a headless Vulkan device (lavapipe under scripts/bench) with one mesh pass into a 64 x 64
// target: the wireframe program, a triangle and a material without uniforms. Made and destroyed by each benchmark.
struct MeshScene {
    // Declared first because Device is initialized from it, and so that it is destroyed after the
    // resources declared below it.
    Bench::VulkanRendererSession Session;
    rhi::IDevice* Device = Session.Device;
    Ref<Framebuffer> Target;
    Ref<Pipeline> MeshPipeline;
    Ref<MaterialPass> Pass;
    Ref<RenderPass> Geometry;
    Ref<RenderCommandBuffer> Commands;
    Ref<Material> MeshMaterial;
    Ref<MeshSource> Triangle;

    // Without a device the constructor leaves the resources null, so a caller must check Device
    // before it uses the scene.
    MeshScene()
    {
        if (!Device)
            return;
        FramebufferSpecification target;
        target.Width = target.Height = 64;
        target.Attachments = { ImageFormat::RGBA, ImageFormat::DEPTH32FSTENCIL8UINT };
        target.DebugName = "MeshTarget";
        Target = Framebuffer::Create(target);
        PipelineSpecification pipeline;
        pipeline.Shader = Renderer::GetShaderLibrary()->Get("Wireframe");
        pipeline.TargetFramebuffer = Target;
        // The attributes take 12, 8 and 8 bytes, 28 per vertex in all, and their order sets the
        // offsets 0, 12 and 20.
        pipeline.Layout = { { ShaderDataType::Float3, "a_Position" }, { ShaderDataType::Short4Snorm, "a_QTangent" },
                            { ShaderDataType::Float2, "a_TexCoord" } };
        pipeline.DebugName = "MeshPipeline";
        MeshPipeline = Pipeline::Create(pipeline);
        Pass = MaterialPass::Create({ MeshPipeline, "MeshPass" });
        Geometry = RenderPass::Create({ Target, "Geometry" });
        Commands = RenderCommandBuffer::Create(1, "MeshDraws");
        MeshMaterial = Material::Create(pipeline.Shader, "MeshMaterial");
        std::vector<Vertex> vertices(3);
        vertices[0].Position = { -0.5f, -0.5f, 0.5f };
        vertices[1].Position = { 0.5f, -0.5f, 0.5f };
        vertices[2].Position = { 0.0f, 0.5f, 0.5f };
        Triangle = Ref<MeshSource>::Create(vertices, std::vector<Index>(1, Index { 0, 1, 2 }), glm::mat4(1.0f));
        // Runs the work queued during set-up and waits for it, so that it doesn't fall into the
        // first timed pass.
        Session.Execute();
        WaitForGpu();
    }

    // The GPU must be done before the resources go. They are released users first: the pass before
    // its pipeline, the pipeline before its target. The final Execute runs the work queued by
    // then, while the session is still alive.
    ~MeshScene()
    {
        if (!Device)
            return;
        WaitForGpu();
        Triangle = nullptr;
        MeshMaterial = nullptr;
        Commands = nullptr;
        Geometry = nullptr;
        Pass = nullptr;
        MeshPipeline = nullptr;
        Target = nullptr;
        Session.Execute();
    }

    void WaitForGpu() { Session.WaitForGpu(); }

    // One pass of the draws, queued and then run as the render thread runs them, up to the GPU's finish.
    void RecordAndExecute()
    {
        MeshDrawParams params;
        params.MeshSource = Triangle;
        Commands->Begin();
        Renderer::BeginRenderPass(Commands, Geometry);
        Renderer::BindPassPipeline(Commands, Pass);
        for (uint32_t i = 0; i < MeshDraws; i++) {
            // Only this offset changes between draws, from 0 to 9999; mesh, material and pipeline
            // stay the same.
            params.TransformOffset = i;
            Renderer::RenderMeshWithMaterial(Commands, MeshPipeline, params, MeshMaterial, 1);
        }
        Renderer::EndRenderPass(Commands);
        Commands->End();
        Commands->Submit();
        // Has to come before the wait: the commands above are only queued, and the GPU has nothing
        // of this pass until they run.
        Session.Execute();
        WaitForGpu();
    }
};

// The same state, push block and indexed draw per mesh, straight on a command list. The state is the one the
// renderer's last draw set.
void MeshDraws_Baseline(benchmark::State& state)
{
    MeshScene scene;
    if (!scene.Device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    scene.RecordAndExecute();
    // Held by value, so the loop doesn't depend on the scene's command buffer for it.
    const rhi::GraphicsState graphicsState = scene.Commands->GetGraphicsState();
    rhi::CommandListHandle list = scene.Device->createCommandList();
    for (auto _ : state) {
        list->open();
        for (uint32_t i = 0; i < MeshDraws; i++) {
            list->setGraphicsState(graphicsState);
            // Four 32-bit words make a 16-byte block; draw 7 pushes 7, 1, 0, 0.
            const uint32_t words[4] = { i, 1, 0, 0 };
            list->setPushConstants(words, sizeof(words));
            rhi::DrawArguments args;
            args.vertexCount = 3;
            list->drawIndexed(args);
        }
        list->close();
        rhi::ICommandList* lists[] = { list };
        scene.Device->executeCommandLists(lists, 1);
        // The list is opened again in the next iteration, so its previous submission is finished
        // first.
        scene.WaitForGpu();
    }
}
// Wall-clock time is used because a thread that waits for the GPU uses little CPU time of its own.
BENCHMARK(MeshDraws_Baseline)->Name("MeshDraws/Baseline")->UseRealTime()->Unit(benchmark::kMillisecond);

void MeshDraws_RenderMeshWithMaterial(benchmark::State& state)
{
    MeshScene scene;
    if (!scene.Device) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    for (auto _ : state)
        scene.RecordAndExecute();
    // Guards against a good time from draws that never happened: fewer than one pass's 10,000
    // counted draws turns the result into an error.
    if (Renderer::GetDrawCallCount() < MeshDraws)
        state.SkipWithError("the draws were not counted");
    state.SetLabel("limit=2");
}
BENCHMARK(MeshDraws_RenderMeshWithMaterial)->Name("MeshDraws/RenderMeshWithMaterial")->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
