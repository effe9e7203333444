#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "BenchFullscreenCopy.h"
#include "BenchSampleScene.h"

// The sample's whole frame on the headless Vulkan device at the player's size and at 256 x 144: the frame's GPU
// time, each pass's and the two threads' CPU time per frame, each as a ratio to one fullscreen copy of the scene
// colour at the same size. The frames are drawn once per size, by whichever of its benchmarks runs first; every
// benchmark of the size reports the median of those frames, and the table of them is printed when the run ends.
using namespace Tovin;

namespace {

struct Size {
    uint32_t Width, Height;
    int WarmFrames, Frames;
    std::string Name() const { return fmt::format("{}x{}", Width, Height); }
};
const Size Sizes[] = {{1920, 1080, 3, 5}, {256, 144, 5, 20}};

// A row of the table: the timer sections it sums, and its limit at the player's size (0: none; twice the room at
// the small size, where the driver's fixed cost per dispatch weighs more).
struct Row {
    const char* Name;
    std::vector<const char*> Timers;
    double Limit;
};
const Row FrameRow = {"Frame", {}, 40.0};
const Row MainThreadRow = {"MainThread", {}, 0.0};
const Row RenderThreadRow = {"RenderThread", {}, 0.0};
// At namespace scope, before the measurements, so that it outlives their printing at exit.
const std::vector<Row> PassRowList = {
    {"PreDepth", {"DepthPrePass"}, 3.0},
    {"ShadowCascade0", {"DirShadowMapPass-Cascade(0)"}, 3.0},
    {"ShadowCascade1", {"DirShadowMapPass-Cascade(1)"}, 3.0},
    {"SpotAtlas", {"SpotShadowMapPass"}, 0.0},
    {"HZB", {"HierarchicalDepth"}, 2.0},
    {"PreIntegration", {"PreIntegration"}, 0.0},
    {"LightCulling", {"LightCullingPass"}, 2.0},
    {"Sky", {"Skybox"}, 1.5},
    {"Geometry", {"GeometryPass"}, 8.0},
    {"AOChain", {"GTAOPrefilterDepths", "GTAOPass", "GTAODenoisePass", "AOCompositePass"}, 6.0},
    {"AOPrefilter", {"GTAOPrefilterDepths"}, 0.0},
    {"AOPass", {"GTAOPass"}, 0.0},
    {"AODenoise", {"GTAODenoisePass"}, 0.0},
    {"AOComposite", {"AOCompositePass"}, 0.0},
    {"Bloom", {"BloomComputePass"}, 3.0},
    {"Composite", {"Composite"}, 1.5},
    {"SMAA", {"SMAA"}, 4.0},
    {"Items2D", {"Renderer2D"}, 1.0},
};
const std::vector<Row>& PassRows() { return PassRowList; }

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds per row and the copy's, medians over the measured frames; Error set when nothing could be measured.
struct Measurement {
    double CopyMs = 0.0;
    std::map<std::string, double> Ms;
    std::string Error;
};

// The measurements of the run, printed as a table when the program ends.
struct Measurements {
    std::map<std::string, Measurement> BySize;
    ~Measurements()
    {
        for (const Size& size : Sizes) {
            const auto found = BySize.find(size.Name());
            if (found == BySize.end() || !found->second.Error.empty())
                continue;
            const Measurement& m = found->second;
            std::fprintf(stderr, "\nSampleFrame %s (fullscreen copy %.3f ms)\n%-16s %10s %8s %8s\n", size.Name().c_str(), m.CopyMs,
                         "pass", "ms", "ratio", "limit");
            const double scale = size.Width == 1920 ? 1.0 : 2.0;
            auto print = [&](const Row& row) {
                const double ms = m.Ms.at(row.Name);
                std::fprintf(stderr, "%-16s %10.3f %8.2f %8s\n", row.Name, ms, ms / m.CopyMs,
                             row.Limit > 0.0 ? fmt::format("{:.1f}", row.Limit * scale).c_str() : "-");
            };
            for (const Row& row : PassRows())
                print(row);
            for (const Row* row : {&FrameRow, &MainThreadRow, &RenderThreadRow})
                print(*row);
        }
    }
};
Measurements s_Measurements;

double SumTimers(const std::vector<Ref<RenderCommandBuffer>>& buffers, const std::vector<const char*>& timers)
{
    double sum = 0.0;
    for (const Ref<RenderCommandBuffer>& buffer : buffers)
        for (const char* timer : timers)
            if (const auto found = buffer->GetLatestNamedTimings().find(timer); found != buffer->GetLatestNamedTimings().end())
                sum += found->second;
    return sum;
}

Measurement MeasureSize(const Size& size)
{
    Measurement m;
    Bench::SampleScene sample(size.Width, size.Height);
    if (!sample.Renderer) {
        m.Error = "no Vulkan device";
        return m;
    }
    std::map<std::string, std::vector<double>> samples;
    const std::vector<Ref<RenderCommandBuffer>> buffers = sample.FrameCommandBuffers();
    // A frame's timers are read when its command buffer begins again: the last frame drawn reports the one before.
    for (int frame = 0; frame < size.WarmFrames + size.Frames + 1; frame++) {
        sample.Record();
        sample.Session.WaitForGpu();
        if (frame <= size.WarmFrames)
            continue;
        double frameMs = 0.0;
        for (const Row& row : PassRows()) {
            const double ms = SumTimers(buffers, row.Timers);
            samples[row.Name].push_back(ms);
        }
        for (const Ref<RenderCommandBuffer>& buffer : buffers)
            frameMs += buffer->GetExecutionGPUTime(0);
        samples[FrameRow.Name].push_back(frameMs);
        samples[MainThreadRow.Name].push_back(sample.MainThreadMs);
        samples[RenderThreadRow.Name].push_back(sample.RenderThreadMs);
    }
    {
        Bench::FullscreenCopy copy(sample.Renderer->GetResources().GeometryRenderPass->GetOutput(0));
        std::vector<double> copies;
        for (int i = 0; i < size.WarmFrames + size.Frames + 1; i++) {
            copy.Record();
            Bench::VulkanRendererSession::Execute();
            sample.Session.WaitForGpu();
            if (i > size.WarmFrames)
                copies.push_back(SumTimers({copy.Commands}, {"FullscreenCopy"}));
        }
        m.CopyMs = Median(copies);
    }
    for (auto& [name, values] : samples)
        m.Ms[name] = Median(values);
    if (m.CopyMs <= 0.0 || m.Ms[FrameRow.Name] <= 0.0)
        m.Error = "the frame's timers measured nothing";
    return m;
}

const Measurement& MeasurementOf(const Size& size)
{
    auto found = s_Measurements.BySize.find(size.Name());
    if (found == s_Measurements.BySize.end())
        found = s_Measurements.BySize.emplace(size.Name(), MeasureSize(size)).first;
    return found->second;
}

// Reports the row's median (or, without a row, the copy's) as the iteration's time.
void Report(benchmark::State& state, const Size& size, const Row* row)
{
    const Measurement& m = MeasurementOf(size);
    for (auto _ : state) {
        if (!m.Error.empty()) {
            state.SkipWithError(m.Error.c_str());
            break;
        }
        state.SetIterationTime((row ? m.Ms.at(row->Name) : m.CopyMs) / 1000.0);
    }
    const double scale = size.Width == 1920 ? 1.0 : 2.0;
    if (row && row->Limit > 0.0)
        state.SetLabel(fmt::format("limit={}", row->Limit * scale));
}

benchmark::internal::Benchmark* Register(const std::string& name, const Size& size, const Row* row)
{
    return benchmark::RegisterBenchmark(name.c_str(), [&size, row](benchmark::State& state) { Report(state, size, row); })
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

const bool s_Registered = [] {
    for (const Size& size : Sizes) {
        const std::string suffix = "/" + size.Name();
        Register("SampleFrame/Baseline" + suffix, size, nullptr);
        Register("SampleFrame/Subject" + suffix, size, &FrameRow);
        Register("SampleFrame.MainThread/Subject" + suffix, size, &MainThreadRow);
        Register("SampleFrame.RenderThread/Subject" + suffix, size, &RenderThreadRow);
        for (const Row& row : PassRows())
            Register(fmt::format("SampleFrame.{}/Subject{}", row.Name, suffix), size, &row);
    }
    return true;
}();

} // namespace
