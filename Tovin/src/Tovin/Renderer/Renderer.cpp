#include "Tovin/Renderer/Renderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>

#include "Tovin/Core/Assert.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Platform/Linux/LinuxClock.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/RenderThread.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/SwapChain.h"

namespace Tovin {

namespace {
    constexpr uint32_t MaxFramesInFlight = 3;

    RendererConfig s_Config;
    std::array<std::unique_ptr<RenderCommandQueue>, 2> s_CommandQueues;
    std::atomic<uint32_t> s_RenderCommandQueueSubmissionIndex = 0;
    // One per possible frame in flight; they live for the whole process.
    RenderCommandQueue s_ResourceFreeQueues[MaxFramesInFlight];

    std::atomic<uint32_t> s_CurrentFrameIndex = 0;
    std::atomic<uint32_t> s_SubmissionFrameIndex = 0;
    std::atomic<uint64_t> s_QueueSwapCount = 0;
    std::atomic<uint32_t> s_RTCurrentFrameIndex = 0;

    std::atomic<uint32_t> s_DrawCallCount = 0;
    std::atomic<uint32_t> s_DrawInstanceCount = 0;
    RenderThreadTimings s_RenderThreadTimings;

    // Whole microseconds, as milliseconds.
    float MillisecondsSince(uint64_t start)
    {
        uint64_t microseconds = (LinuxClock::Counter() - start) / 1000;
        return float(microseconds) * 0.001f;
    }

    RenderCommandQueue& GetExecutionQueue()
    {
        return *s_CommandQueues[(s_RenderCommandQueueSubmissionIndex.load() + 1) % 2];
    }

    // One cycle: wait for the kick, run the queue filled during the previous frame, report idle;
    // returns whether the render thread was still running when the kick came.
    bool RunRenderCycle(RenderThread& renderThread)
    {
        uint64_t waitStart = LinuxClock::Counter();
        renderThread.WaitAndSet(RenderThread::State::Kick, RenderThread::State::Busy);
        s_RenderThreadTimings.WaitTime.store(MillisecondsSince(waitStart), std::memory_order_relaxed);
        bool running = renderThread.IsRunning();
        uint64_t workStart = LinuxClock::Counter();
        // A throwing command ends the batch; the main thread takes the fatal exit at its next wait.
        try {
            RenderCommandScope scope;
            GetExecutionQueue().Execute();
        } catch (...) {
            renderThread.KeepCommandException(std::current_exception());
        }
        renderThread.Set(RenderThread::State::Idle);
        s_RenderThreadTimings.WorkTime.store(MillisecondsSince(workStart), std::memory_order_relaxed);
        return running;
    }

    uint32_t ClampFramesInFlight(uint32_t requested)
    {
        // A dedicated render thread must use other release queues than the main thread: two at least.
        uint32_t minimum = RenderThread::HasDedicatedThread() ? 2 : 1;
        uint32_t clamped = std::clamp(requested, minimum, MaxFramesInFlight);
        if (clamped != requested)
            TV_CORE_WARN_TAG("Renderer", "FramesInFlight {} is outside the supported range {}..{}; using {}", requested,
                             minimum, MaxFramesInFlight, clamped);
        return clamped;
    }
}

void Renderer::SetConfig(const RendererConfig& config)
{
    s_Config = config;
    s_Config.FramesInFlight = ClampFramesInFlight(config.FramesInFlight);
}

RendererConfig& Renderer::GetConfig() { return s_Config; }

RenderCommandQueue& Renderer::GetRenderCommandQueue()
{
    return *s_CommandQueues[s_RenderCommandQueueSubmissionIndex.load()];
}

void* Renderer::AllocateRenderCommand(RenderCommandFn fn, uint32_t size)
{
    void* storage = GetRenderCommandQueue().Allocate(fn, size);
    TV_CORE_VERIFY(storage);
    return storage;
}

void Renderer::AllocateResourceFree(uint32_t index, RenderCommandFn fn, uint32_t size, void (*construct)(void*, void*), void* source)
{
    void* storage = GetRenderResourceReleaseQueue(index).AllocateConstructed(fn, size, construct, source);
    TV_CORE_VERIFY(storage);
}

RenderCommandQueue& Renderer::GetRenderResourceReleaseQueue(uint32_t index)
{
    TV_CORE_VERIFY(index < MaxFramesInFlight, "Release queue index {} is out of range (at most {} frames in flight)",
                   index, MaxFramesInFlight);
    return s_ResourceFreeQueues[index];
}

void Renderer::ExecuteReleaseQueue()
{
    // Holding the queue's mutex makes a render-thread release filed under this index wait until the
    // queue is empty again; it then runs at the next execution of this index.
    GetRenderResourceReleaseQueue(GetCurrentFrameIndex()).ExecuteExclusive();
    s_DrawCallCount.store(0, std::memory_order_relaxed);
    s_DrawInstanceCount.store(0, std::memory_order_relaxed);
}

void Renderer::Init()
{
    for (auto& queue : s_CommandQueues)
        queue = std::make_unique<RenderCommandQueue>();
    s_CurrentFrameIndex = 0;
    s_SubmissionFrameIndex = 0;
    s_RTCurrentFrameIndex = 0;
    // No more frames in flight than the window has images; the result then passes the usual range check.
    if (SwapChain* swapChain = GetWindowSwapChain()) {
        const uint32_t images = swapChain->GetImageCount();
        TV_CORE_VERIFY(images > 0, "Swap chain has no images; cannot start the renderer");
        RendererConfig config = s_Config;
        config.FramesInFlight = std::min(config.FramesInFlight, images);
        SetConfig(config);
    }
    InitResources();
}

bool Renderer::IsInitialized() { return s_CommandQueues[0] != nullptr; }

void Renderer::Shutdown()
{
    ShutdownResources();
    // Commands still queued here may only release resources; their releases file themselves into
    // the release queues, which run last.
    RenderCommandScope scope;
    s_CommandQueues[0]->Execute();
    s_CommandQueues[1]->Execute();
    for (uint32_t i = 0; i < s_Config.FramesInFlight; i++)
        GetRenderResourceReleaseQueue(i).ExecuteExclusive();
    for (auto& queue : s_CommandQueues)
        queue.reset();
}

uint32_t Renderer::SwapQueues()
{
    s_SubmissionFrameIndex.store(GetCurrentFrameIndex());
    s_QueueSwapCount.fetch_add(1);
    return s_RenderCommandQueueSubmissionIndex.fetch_xor(1);
}

uint64_t Renderer::GetQueueSwapCount() { return s_QueueSwapCount.load(); }

void Renderer::RenderThreadLoop(RenderThread* renderThread)
{
    // Running is read after each kick, not between cycles: Terminate clears it once the thread is idle
    // and then kicks once more, and that kick must be answered however the two threads interleave.
    while (RunRenderCycle(*renderThread)) {
    }
}

void Renderer::RunRenderCommandsInline(RenderThread* renderThread)
{
    RunRenderCycle(*renderThread);
}

RenderThreadTimings& Renderer::GetRenderThreadTimings() { return s_RenderThreadTimings; }

uint32_t Renderer::GetCurrentFrameIndex() { return s_CurrentFrameIndex.load(); }

void Renderer::AdvanceCurrentFrameIndex()
{
    s_CurrentFrameIndex.store((s_CurrentFrameIndex.load() + 1) % s_Config.FramesInFlight);
}

uint32_t Renderer::RT_GetCurrentFrameIndex()
{
    TV_ASSERT_RENDER_THREAD();
    return s_RTCurrentFrameIndex.load();
}

void Renderer::RT_SetCurrentFrameIndex(uint32_t index)
{
    TV_ASSERT_RENDER_THREAD();
    s_RTCurrentFrameIndex.store(index);
}

void Renderer::RT_CountDrawCall(uint32_t instanceCount)
{
    TV_ASSERT_RENDER_THREAD();
    s_DrawCallCount.fetch_add(1, std::memory_order_relaxed);
    s_DrawInstanceCount.fetch_add(instanceCount, std::memory_order_relaxed);
}

uint32_t Renderer::GetDrawCallCount() { return s_DrawCallCount.load(std::memory_order_relaxed); }
uint32_t Renderer::GetDrawInstanceCount() { return s_DrawInstanceCount.load(std::memory_order_relaxed); }

bool Renderer::IsRenderThread() { return RenderThread::IsCurrentThreadRT(); }
uint32_t Renderer::GetSubmissionFrameIndex() { return s_SubmissionFrameIndex.load(); }

} // namespace Tovin
