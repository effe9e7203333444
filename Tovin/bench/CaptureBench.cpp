#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchRenderer.h"
#include "BenchSampleScene.h"
#include "Tovin/Renderer/OffscreenSwapChain.h"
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

// The sample's frame at the player's size presented on an offscreen swap chain as the player presents it (three
// images, three frames in flight, the frame index following the swap chain's), its image filled with a
// picture of a rendered frame's detail; with a capture directory, every presented frame is written there.
struct PresentedSampleFrame {
    Bench::SampleScene Sample {1920, 1080};
    std::unique_ptr<OffscreenSwapChain> SwapChain;
    std::vector<uint8_t> Picture = std::vector<uint8_t>(size_t(1920) * 1080 * 4);
    std::filesystem::path Directory;

    explicit PresentedSampleFrame(bool capture)
    {
        if (!Sample.Renderer)
            return;
        if (capture) {
            Directory = std::filesystem::temp_directory_path() / ("tovin-frame-capture-" + std::to_string(getpid()));
            setenv("TV_CAPTURE_DIR", Directory.c_str(), 1);
        }
        SwapChain = std::make_unique<OffscreenSwapChain>(Sample.Session.Manager.get());
        unsetenv("TV_CAPTURE_DIR");
        if (!SwapChain->Create(1920, 1080))
            SwapChain = nullptr;
        // Smooth gradients with a little noise, as a lit frame compresses.
        for (size_t i = 0; i < Picture.size() / 4; i++) {
            const uint32_t x = uint32_t(i % 1920), y = uint32_t(i / 1920);
            const uint32_t noise = (uint32_t(i) * 2654435761u) >> 28;
            Picture[i * 4 + 0] = uint8_t(x / 8 + noise);
            Picture[i * 4 + 1] = uint8_t(y / 5 + noise);
            Picture[i * 4 + 2] = uint8_t((x + y) / 12);
            Picture[i * 4 + 3] = 255;
        }
    }
    ~PresentedSampleFrame()
    {
        SwapChain = nullptr; // waits for the captures to be written
        if (!Directory.empty()) {
            std::error_code error;
            std::filesystem::remove_all(Directory, error);
        }
    }

    void Frame()
    {
        OffscreenSwapChain* swapChain = SwapChain.get();
        Renderer::Submit([swapChain] {
            swapChain->BeginFrame();
            Renderer::RT_SetCurrentFrameIndex(swapChain->GetCurrentFrameIndex());
        });
        Sample.Owner->OnRenderRuntime(Sample.Renderer);
        Renderer::Submit([this, swapChain] {
            rhi::IDevice* device = Sample.Session.Device;
            rhi::CommandListHandle list = device->createCommandList();
            list->open();
            list->writeTexture(swapChain->GetCurrentImage(), 0, 0, Picture.data(), size_t(1920) * 4);
            list->close();
            rhi::ICommandList* lists[] = {list};
            RenderCommandBuffer::LockQueueMutex();
            device->executeCommandLists(lists, 1);
            RenderCommandBuffer::UnlockQueueMutex();
            swapChain->Present();
        });
        Bench::VulkanRendererSession::Execute();
        Renderer::AdvanceCurrentFrameIndex();
    }
};

void PresentedFrame(benchmark::State& state, bool capture)
{
    PresentedSampleFrame frame(capture);
    if (!frame.SwapChain) {
        state.SkipWithError("no Vulkan device");
        return;
    }
    for (int i = 0; i < 3; i++)
        frame.Frame();
    for (auto _ : state)
        frame.Frame();
}

void FrameCapture_Baseline(benchmark::State& state) { PresentedFrame(state, false); }

// The PNG encoding runs on the writer's threads, reading the frame's staging image where the read-back left it,
// and the copy into that image rides with the frame: a captured frame costs the presenting thread a hand-off.
void FrameCapture_Subject(benchmark::State& state)
{
    PresentedFrame(state, true);
    state.SetLabel("limit=1.1");
}

} // namespace

// Eight frames a repetition: a frame on the CPU device moves about a tenth from one to the next, which two frames
// a repetition left in the medians' ratio.
BENCHMARK(FrameCapture_Baseline)->Name("FrameCapture/Baseline")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(FrameCapture_Subject)->Name("FrameCapture/Subject")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(CaptureConvert_Baseline)->Name("CaptureConvert/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(CaptureConvert_Subject)->Name("CaptureConvert/Subject")->Unit(benchmark::kMicrosecond);
BENCHMARK(StepCaptureProcess_Baseline)->Name("StepCaptureProcess/Baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(StepCaptureProcess_Subject)->Name("StepCaptureProcess/Subject")->Unit(benchmark::kMicrosecond);
