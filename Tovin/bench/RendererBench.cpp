/*
 * Times three paths of the renderer's command submission against hand-written equivalents: a batch
 * of closures queued and then run, one round trip with the render thread, and a closure submitted
 * inline. The two sides of a pair share a name prefix, and the renderer's side also sets a limit
 * label. In the closure pairs every command adds into one counter held by reference, and its final
 * value goes to DoNotOptimize so that the additions count as used.
 */
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchRenderer.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/RenderCommandQueue.h"
#include "Tovin/Renderer/RenderThread.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"

using namespace Tovin;

namespace {

constexpr int CommandCount = 100000;

// Each closure captures its own Ref, so the counter lives until the last closure and the
// benchmark's own Ref are gone.
struct Counter : RefCounted {
    uint64_t Value = 0;
};

using Bench::RendererSession;

// 24 bytes of captured state: std::function has to allocate for it, the queue must not.
void SubmitExecute_Baseline(benchmark::State& state)
{
    Ref<Counter> counter = Ref<Counter>::Create();
    std::mutex mutex;
    std::vector<std::function<void()>> commands;
    for (auto _ : state) {
        for (int i = 0; i < CommandCount; i++) {
            std::lock_guard lock(mutex);
            // The sum is truncated for each command: add = 5 gives 2.5 and so adds 2.
            commands.emplace_back([counter, add = uint64_t(i), scale = 0.5f] { counter->Value += uint64_t(float(add) * scale); });
        }
        for (auto& command : commands)
            command();
        // Destroys the closures and drops their references, but the vector keeps its capacity, so
        // later iterations do not grow it again.
        commands.clear();
    }
    benchmark::DoNotOptimize(counter->Value);
}
BENCHMARK(SubmitExecute_Baseline)->Name("SubmitExecute/Baseline");

void SubmitExecute_Queue(benchmark::State& state)
{
    RendererSession session;
    Ref<Counter> counter = Ref<Counter>::Create();
    for (auto _ : state) {
        for (int i = 0; i < CommandCount; i++)
            Renderer::Submit([counter, add = uint64_t(i), scale = 0.5f] { counter->Value += uint64_t(float(add) * scale); });
        Renderer::GetRenderCommandQueue().Execute();
    }
    benchmark::DoNotOptimize(counter->Value);
    state.SetLabel("limit=1.0");
}
BENCHMARK(SubmitExecute_Queue)->Name("SubmitExecute/Queue");

// A bare two-thread mutex and condition-variable ping-pong: the least a handshake can cost.
void Pump_Baseline(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable condition;
    int turn = 0; // 0 main, 1 worker, 2 stop
    std::thread worker([&] {
        std::unique_lock lock(mutex);
        while (true) {
            // The predicate is tested before sleeping, so a turn set before the worker first gets
            // here is not missed.
            condition.wait(lock, [&] { return turn != 0; });
            if (turn == 2)
                return;
            turn = 0;
            condition.notify_all();
        }
    });
    for (auto _ : state) {
        std::unique_lock lock(mutex);
        turn = 1;
        condition.notify_all();
        // Waiting releases the mutex, which lets the worker take its turn; the wait ends once the
        // worker has put turn back to 0.
        condition.wait(lock, [&] { return turn == 0; });
    }
    {
        std::lock_guard lock(mutex);
        // The last round left turn at 0, so no pending turn is overwritten. Without the stop value
        // the worker would wait on and join would not return.
        turn = 2;
    }
    condition.notify_all();
    worker.join();
}
// Wall time is measured because part of each round passes on the worker while this thread sleeps.
BENCHMARK(Pump_Baseline)->Name("Pump/Baseline")->UseRealTime();

void Pump_RenderThread(benchmark::State& state)
{
    RendererSession session;
    RenderThread renderThread(ThreadingPolicy::MultiThreaded);
    renderThread.Run();
    for (auto _ : state)
        renderThread.Pump();
    renderThread.Terminate();
    state.SetLabel("limit=1.2");
}
BENCHMARK(Pump_RenderThread)->Name("Pump/RenderThread")->UseRealTime();

// Both sides build and run the same command, capturing what renderer commands typically do.
void InlineSubmit_Baseline(benchmark::State& state)
{
    Ref<Counter> counter = Ref<Counter>::Create();
    uint64_t add = 0;
    for (auto _ : state) {
        auto command = [counter, add = add++, scale = 0.5f] { counter->Value += uint64_t(float(add) * scale); };
        command();
    }
    benchmark::DoNotOptimize(counter->Value);
}
BENCHMARK(InlineSubmit_Baseline)->Name("InlineSubmit/Baseline");

void InlineSubmit_Submit(benchmark::State& state)
{
    Ref<Counter> counter = Ref<Counter>::Create();
    uint64_t add = 0;
    // Entered once around the whole loop, so switching the mode is not timed. Unlike the queue
    // benchmark, nothing here calls Execute.
    Renderer::BeginInlineSubmission();
    for (auto _ : state)
        Renderer::Submit([counter, add = add++, scale = 0.5f] { counter->Value += uint64_t(float(add) * scale); });
    Renderer::EndInlineSubmission();
    benchmark::DoNotOptimize(counter->Value);
    state.SetLabel("limit=1.1");
}
BENCHMARK(InlineSubmit_Submit)->Name("InlineSubmit/Submit");

} // namespace
