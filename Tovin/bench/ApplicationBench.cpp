/*
 * Measures what the application layer costs over hand-built equivalents: one turn of the frame
 * loop, the queueing and delivery of 1000 key events, and a profiler scope around a small sum.
 * ScratchDirectory changes process-wide state (current directory, TV_GPU, renderer API, script
 * start-up), so it is created before the application or device and outlives it. In the frame loop
 * subject control is inverted: Application runs the loop, and BenchLayer asks the benchmark on
 * each update whether to go on.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Tovin/Application/Application.h"
#include "Tovin/Core/Events/ApplicationEvent.h"
#include "Tovin/Core/Events/KeyEvent.h"
#include "Tovin/Core/Layer.h"
#include "Tovin/Core/PerformanceProfiler.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererAPI.h"
#include "Support/FakeScripts.h"

using namespace Tovin;

namespace {
    // The application writes its editor settings into the current directory; keep them out of the build.
    // Its script engine starts over the benchmarks' own managed side: this program has no .NET runtime beside it.
    // Its window takes the null device, as the baseline does: with an ICD present it would otherwise open a real
    // device and the frame would time that device's swap chain rather than the loop.
    class ScratchDirectory {
    public:
        ScratchDirectory() : m_Previous(std::filesystem::current_path())
        {
            // The value is copied into a string because the setenv below may invalidate the
            // pointer from getenv. An empty optional means the variable was not set, which the
            // destructor restores with unsetenv; a variable set to an empty string is kept apart
            // from that.
            if (const char* gpu = std::getenv("TV_GPU"))
                m_PreviousGpu = gpu;
            setenv("TV_GPU", "null", 1);
            Testing::FakeScripts::UseForStartUp(true);
            Testing::FakeScripts::Reset();
            m_Path = std::filesystem::temp_directory_path() / "tovin-application-bench";
            // The directory must exist before it can become the current one; one left over from an
            // earlier run is accepted.
            std::filesystem::create_directories(m_Path);
            std::filesystem::current_path(m_Path);
            RendererAPI::SetCurrent(RendererAPIType::None);
        }
        ~ScratchDirectory()
        {
            // Leaves the directory before deleting it, so the process is not left with a current
            // path that no longer exists.
            std::filesystem::current_path(m_Previous);
            std::filesystem::remove_all(m_Path);
            Testing::FakeScripts::UseForStartUp(false);
            if (m_PreviousGpu)
                setenv("TV_GPU", m_PreviousGpu->c_str(), 1);
            else
                unsetenv("TV_GPU");
        }

    private:
        std::filesystem::path m_Previous, m_Path;
        std::optional<std::string> m_PreviousGpu;
    };

    ApplicationSpecification HeadlessSpecification()
    {
        ApplicationSpecification specification;
        specification.EnableImGui = false;
        specification.RendererConfiguration.ShaderPackPath = TV_SHADER_PACK_PATH;
        return specification;
    }

    // Drives the benchmark from inside the frame loop: one benchmark iteration per frame.
    class BenchLayer : public Layer {
    public:
        explicit BenchLayer(benchmark::State& state) : m_State(state) {}

        void OnUpdate(Timestep ts) override
        {
            // The first KeepRunning call starts the timer, so start-up is not measured, and the
            // call that returns false stops it, so shutdown is not either. N iterations therefore
            // take N + 1 updates, the last of which sends the close event that ends Run.
            if (!m_State.KeepRunning()) {
                WindowCloseEvent close;
                Application::Get().OnEvent(close);
            }
        }

    private:
        benchmark::State& m_State;
    };

    class BenchApplication : public Application {
    public:
        BenchApplication(benchmark::State& state) : Application(HeadlessSpecification()), m_State(state) {}
        // A virtual call made by the Application constructor would not reach this override, so the
        // layer depends on OnInit being called after construction; m_State keeps the benchmark
        // until then.
        void OnInit() override { PushLayer(new BenchLayer(m_State)); }

    private:
        benchmark::State& m_State;
    };
}

static void FrameLoop_Baseline(benchmark::State& state)
{
    ScratchDirectory scratch;
    RenderThread renderThread(ThreadingPolicy::MultiThreaded);
    renderThread.Run();
    rhi::null::DeviceHandle device = rhi::null::CreateDevice({});
    // The device and the shader pack path are put in place before Init, which takes neither as an
    // argument.
    Renderer::InstallDevice(device);
    Renderer::GetConfig().ShaderPackPath = TV_SHADER_PACK_PATH;
    Renderer::Init();
    for (auto _ : state)
        renderThread.Pump();
    // Teardown order matters: the render thread stops first, then the renderer shuts down, and the
    // device is uninstalled last.
    renderThread.Terminate();
    Renderer::Shutdown();
    Renderer::InstallDevice(nullptr);
}
BENCHMARK(FrameLoop_Baseline)->Name("FrameLoop/Baseline");

static void FrameLoop_Subject(benchmark::State& state)
{
    ScratchDirectory scratch;
    {
        // The inner block destroys the application while scratch is still in force, before the
        // directory and TV_GPU are restored.
        BenchApplication app(state);
        app.Run();
    }
    state.SetLabel("limit=1.3");
}
BENCHMARK(FrameLoop_Subject)->Name("FrameLoop/Subject");

static constexpr int EventCount = 1000;

static void EventQueue_Baseline(benchmark::State& state)
{
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    uint32_t delivered = 0;
    for (auto _ : state) {
        for (int i = 0; i < EventCount; i++) {
            // The callback shares ownership of the event, which therefore lives until its queue
            // entry has run and been destroyed.
            auto event = std::make_shared<KeyPressedEvent>(KeyCode(i), 0);
            std::lock_guard lock(mutex);
            queue.push_back([event, &delivered] { delivered += event->GetRepeatCount() + 1; });
        }
        for (;;) {
            // The lock covers only taking the front entry. It is released before the callback
            // runs, so a callback could queue more work without deadlocking on the mutex.
            std::function<void()> function;
            {
                std::lock_guard lock(mutex);
                if (queue.empty())
                    break;
                function = std::move(queue.front());
                queue.pop_front();
            }
            function();
        }
    }
    benchmark::DoNotOptimize(delivered);
}
BENCHMARK(EventQueue_Baseline)->Name("EventQueue/Baseline");

static void EventQueue_Subject(benchmark::State& state)
{
    ScratchDirectory scratch;
    // Run is never called on this application; the loop below queues and processes the events
    // directly.
    Application app(HeadlessSpecification());
    for (auto _ : state) {
        for (int i = 0; i < EventCount; i++)
            app.DispatchEvent<KeyPressedEvent>(KeyCode(i), 0);
        // One sync and one process call serve the whole batch, as the baseline fills its queue
        // completely before draining it.
        app.SyncQueuedEvents();
        app.ProcessEvents();
    }
    state.SetLabel("limit=1.2");
}
BENCHMARK(EventQueue_Subject)->Name("EventQueue/Subject");

// Both variants share this body so that they sum the same values. The choice is made at compile
// time, so the baseline has neither a scope nor a branch for one.
template <bool Scoped>
static void AddFloats(benchmark::State& state)
{
    PerformanceProfiler profiler;
    PerformanceProfiler* target = &profiler; // opaque, so the disabled test cannot be folded away
    benchmark::DoNotOptimize(target);
    float values[64];
    for (int i = 0; i < 64; i++)
        values[i] = float(i) * 0.5f;
    for (auto _ : state) {
        float sum = 0.0f;
        if constexpr (Scoped) {
            // The scope encloses the sum, so both its constructor and its destructor fall inside
            // the timed iteration.
            ProfilerScope scope("Bench", target);
            for (float value : values)
                sum += value;
            benchmark::DoNotOptimize(sum);
        } else {
            for (float value : values)
                sum += value;
            benchmark::DoNotOptimize(sum);
        }
        benchmark::ClobberMemory();
    }
}

static void DisabledProfilerScope_Baseline(benchmark::State& state) { AddFloats<false>(state); }
BENCHMARK(DisabledProfilerScope_Baseline)->Name("DisabledProfilerScope/Baseline");

static void DisabledProfilerScope_Subject(benchmark::State& state)
{
    AddFloats<true>(state);
    state.SetLabel("limit=1.05");
}
BENCHMARK(DisabledProfilerScope_Subject)->Name("DisabledProfilerScope/Subject");
