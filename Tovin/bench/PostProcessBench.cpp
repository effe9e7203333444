#include <benchmark/benchmark.h>

#include <memory>

#include "BenchFullscreenCopy.h"
#include "BenchLitFrame.h"

// The bloom chain and anti-aliasing of a 256 x 144 frame on the headless Vulkan device, each against a
// fullscreen copy of the scene colour; all three are GPU timer sections, as their command buffers smooth them.
using namespace Tovin;

namespace {

// The lit frame and a fullscreen copy of its scene colour into a target of the same size.
struct PostFrame {
    Bench::LitCrateFrame Frame;
    std::unique_ptr<Bench::FullscreenCopy> Copier;

    PostFrame()
    {
        if (!Frame.Renderer)
            return;
        Frame.Draw(); // the scene colour has the render size from here on
        Copier = std::make_unique<Bench::FullscreenCopy>(Frame.Renderer->GetResources().GeometryRenderPass->GetOutput(0));
    }

    void Copy()
    {
        Copier->Record();
        Bench::VulkanRendererSession::Execute();
        Frame.Session.WaitForGpu();
    }
};

// The fullscreen copy (no section) or a timer section of the frame.
void PostSection(benchmark::State& state, const char* section, const char* label)
{
    PostFrame post;
    if (!section)
        Bench::MeasureTimers(state, post.Copier ? post.Copier->Commands : nullptr, {"FullscreenCopy"}, [&] { post.Copy(); }, 20);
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
