#include <benchmark/benchmark.h>

#include <vector>

#include "BenchRenderer.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/Recording/GrpcCapturePool.h"
#include "Tovin/Recording/GrpcStepCapture.h"
#include "Tovin/Recording/HalfToRgba8.h"
#include "Tovin/Recording/SceneRecording.h"
#include "Tovin/Scene/Components/RenderComponents.h"
#include "Tovin/Scene/Scene.h"

using namespace Tovin;

namespace {

constexpr uint32_t kSize = 256;

const std::vector<uint16_t>& Halves()
{
    static const std::vector<uint16_t> s_Halves = [] {
        std::vector<uint16_t> halves(size_t(kSize) * kSize * 4);
        for (size_t i = 0; i < halves.size(); ++i)
            halves[i] = uint16_t(0x3000 + i % 0x0C00); // 0.125 to 1
        return halves;
    }();
    return s_Halves;
}

// The readback's halves as one tight block.
void CaptureConvert_Baseline(benchmark::State& state)
{
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    for (auto _ : state) {
        HalfToRgba8(Halves().data(), pixels.data(), size_t(kSize) * kSize);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// The pool's conversion, row by row at the readback's pitch.
void CaptureConvert_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.2");
    const Buffer readback(Halves().data(), Halves().size() * sizeof(uint16_t));
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    for (auto _ : state) {
        GrpcCapturePool::ConvertReadback(readback, kSize, kSize, pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
}

// Two cameras of a scene on the null device.
struct TwoCameraScene {
    Bench::RendererSession Session;
    Ref<Scene> Owner = Ref<Scene>::Create("Capture");
    Entity Front = Owner->CreateEntity("Front");
    Entity Side = Owner->CreateEntity("Side");

    TwoCameraScene()
    {
        Front.AddComponent<CameraComponent>();
        Side.AddComponent<CameraComponent>();
    }
    ~TwoCameraScene() { SceneRecording::GetStepCapture(*Owner)->Reset(); }
    // Anything the captures queued runs at once, so the queue never fills.
    static void RunQueued()
    {
        RenderCommandScope scope;
        Renderer::GetRenderCommandQueue().Execute();
    }
};

void StepCaptureProcess_Baseline(benchmark::State& state)
{
    TwoCameraScene scene;
    GrpcCapturePool pool;
    for (auto _ : state) {
        benchmark::DoNotOptimize(pool.Capture(scene.Owner, scene.Front, kSize, kSize).Data);
        benchmark::DoNotOptimize(pool.Capture(scene.Owner, scene.Side, kSize, kSize).Data);
        TwoCameraScene::RunQueued();
    }
}

// The step capture's cycle over the same two cameras: submit, the capture task, take, hand back.
void StepCaptureProcess_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.1");
    TwoCameraScene scene;
    GrpcStepCapture& capture = *SceneRecording::GetStepCapture(*scene.Owner);
    const StepCaptureRequest front {scene.Front.GetUUID(), "front", kSize, kSize};
    const StepCaptureRequest side {scene.Side.GetUUID(), "side", kSize, kSize};
    for (auto _ : state) {
        capture.Submit({front, side});
        capture.ProcessQueued();
        TwoCameraScene::RunQueued();
        std::vector<CapturedFrame> frames = capture.TakeFrames();
        benchmark::DoNotOptimize(frames.size());
        // As the script call does on its next wait, once the frames are read.
        capture.ReturnFrames(std::move(frames));
    }
}

} // namespace

BENCHMARK(CaptureConvert_Baseline)->Name("CaptureConvert/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(CaptureConvert_Subject)->Name("CaptureConvert/Subject")->Unit(benchmark::kMicrosecond);
BENCHMARK(StepCaptureProcess_Baseline)->Name("StepCaptureProcess/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(StepCaptureProcess_Subject)->Name("StepCaptureProcess/Subject")->Unit(benchmark::kMicrosecond);
