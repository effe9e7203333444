/*
 * Compares recording 100,000 indexed draws on the null device with appending the same number of
 * call records to a vector. The baseline is the least a recorder has to do, so the difference is
 * the command list's own overhead per draw.
 */
#include <vector>

#include <benchmark/benchmark.h>

#include "Tovin/RHI/Null/NullDevice.h"

using namespace rhi;

namespace {

constexpr uint32_t DrawCount = 100000;
// A SPIR-V header (magic, version 1.0, generator, id bound, schema) and no instructions.
constexpr uint32_t kWords[] = {0x07230203, 0x00010000, 0, 1, 0};

void NullDraws_Baseline(benchmark::State& state)
{
    std::vector<null::Call> calls;
    for (auto _ : state) {
        // Clearing keeps the capacity, so the reserve allocates in the first iteration alone.
        calls.clear();
        calls.reserve(DrawCount);
        for (uint32_t i = 0; i < DrawCount; ++i) {
            null::Call& call = calls.emplace_back();
            call.kind = null::CallKind::DrawIndexed;
            call.values[0] = 3;
            call.values[1] = 1;
            // The index varies per record just as startIndexLocation does in the subject, which
            // also draws 3 vertices each time.
            call.values[2] = i;
        }
        benchmark::DoNotOptimize(calls.data());
    }
}
BENCHMARK(NullDraws_Baseline)->Name("NullDraws/Baseline");

void NullDraws_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.2");
    null::DeviceHandle device = null::CreateDevice({});
    TextureHandle color = device->createTexture(TextureDesc{.format = Format::RGBA8_UNORM, .isRenderTarget = true});
    FramebufferHandle framebuffer = device->createFramebuffer(FramebufferDesc().addColorAttachment(color));
    GraphicsPipelineDesc desc;
    desc.VS = device->createShader({ShaderType::Vertex, "Bench.vert"}, kWords, sizeof(kWords));
    GraphicsPipelineHandle pipeline = device->createGraphicsPipeline(desc, framebuffer);
    GraphicsState graphics;
    graphics.pipeline = pipeline;
    graphics.framebuffer = framebuffer;
    CommandListHandle list = device->createCommandList();
    for (auto _ : state) {
        list->open();
        list->setGraphicsState(graphics);
        for (uint32_t i = 0; i < DrawCount; ++i)
            list->drawIndexed({.vertexCount = 3, .startIndexLocation = i});
        list->close();
        // Recording is measured; execution moves the calls to the device's trace, which is dropped.
        state.PauseTiming();
        // The call takes an array of raw pointers, so the single handle is converted into one.
        ICommandList* lists[] = {list};
        device->executeCommandLists(lists, 1);
        // Taking the trace each time keeps the calls of earlier iterations from piling up in the
        // device.
        device->takeTrace();
        state.ResumeTiming();
    }
}
BENCHMARK(NullDraws_Subject)->Name("NullDraws/Subject");

} // namespace
