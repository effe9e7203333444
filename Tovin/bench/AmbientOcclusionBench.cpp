#include <benchmark/benchmark.h>

#include "BenchLitFrame.h"

// The ambient-occlusion chain's GPU time in a 256 x 144 frame (a crate on a ground slab, sunlit), against the
// same frame's geometry pass, both from the frame command buffer's timers on the headless Vulkan device.
using namespace Tovin;

namespace {

void MeasureFrameTimers(benchmark::State& state, std::initializer_list<const char*> timers)
{
    Bench::LitCrateFrame frame;
    Bench::MeasureTimers(state, frame.Renderer ? frame.Renderer->GetResources().CommandBuffer : nullptr, timers,
                         [&] { frame.Draw(); });
}

void AOChain_Baseline(benchmark::State& state) { MeasureFrameTimers(state, {"GeometryPass"}); }
BENCHMARK(AOChain_Baseline)->Name("AOChain/Baseline")->UseManualTime()->Unit(benchmark::kMillisecond);

// The prefilter, the ambient occlusion, its denoise passes and the composite; at most 1.5 times the geometry pass.
void AOChain_Subject(benchmark::State& state)
{
    MeasureFrameTimers(state, {"GTAOPrefilterDepths", "GTAOPass", "GTAODenoisePass", "AOCompositePass"});
    state.SetLabel("limit=1.5");
}
BENCHMARK(AOChain_Subject)->Name("AOChain/Subject")->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
