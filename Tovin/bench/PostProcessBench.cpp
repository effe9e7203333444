#include <benchmark/benchmark.h>

#include "BenchLitFrame.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/ShaderLibrary.h"

// The bloom chain and anti-aliasing of a 256 x 144 frame on the headless Vulkan device, each against a
// fullscreen copy of the scene colour; all three are GPU timer sections, as their command buffers smooth them.
using namespace Tovin;

namespace {

// The lit frame and a fullscreen copy of its scene colour into a target of the same size.
struct PostFrame {
    Bench::LitCrateFrame Frame;
    Ref<RenderCommandBuffer> CopyCommands;
    Ref<Pipeline> CopyPipeline;
    Ref<Material> CopyMaterial;
    Ref<MaterialPass> CopyMaterialPass;
    Ref<RenderPass> CopyPass;

    PostFrame()
    {
        if (!Frame.Renderer)
            return;
        Frame.Draw(); // the scene colour has the render size from here on
        FramebufferSpecification target;
        target.Width = Frame.Renderer->GetViewportWidth();
        target.Height = Frame.Renderer->GetViewportHeight();
        target.Attachments = {ImageFormat::RGBA16F};
        target.DebugName = "FullscreenCopy";
        PipelineSpecification pipeline;
        pipeline.Shader = Renderer::GetShaderLibrary()->Get("TexturePass");
        pipeline.TargetFramebuffer = Framebuffer::Create(target);
        pipeline.Layout = {{ShaderDataType::Float3, "a_Position"}, {ShaderDataType::Float2, "a_TexCoord"}};
        pipeline.DebugName = "FullscreenCopy";
        CopyPipeline = Pipeline::Create(pipeline);
        CopyMaterial = Material::Create(CopyPipeline->GetShader(), "FullscreenCopy");
        CopyMaterial->SetImage("u_Texture", Frame.Renderer->GetResources().GeometryRenderPass->GetOutput(0));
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
        Bench::VulkanRendererSession::Execute();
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
        Frame.Session.WaitForGpu();
    }
};

// The fullscreen copy (no section) or a timer section of the frame.
void PostSection(benchmark::State& state, const char* section, const char* label)
{
    PostFrame post;
    if (!section)
        Bench::MeasureTimers(state, post.CopyCommands, {"FullscreenCopy"}, [&] { post.Copy(); }, 20);
    else
        Bench::MeasureTimers(state, post.Frame.Renderer ? post.Frame.Renderer->GetResources().CommandBuffer : nullptr, {section},
                             [&] { post.Frame.Draw(); }, 20);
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
