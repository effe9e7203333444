#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Tovin/Application/ApplicationSettings.h"
#include "Tovin/Application/LayerStack.h"
#include "Tovin/Core/PerformanceProfiler.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Core/Timestep.h"
#include "Tovin/Renderer/RenderThread.h"
#include "Tovin/Renderer/RendererConfig.h"

namespace Tovin {

class Event;
class Layer;
class SplashScreen;
class Window;
class WindowCloseEvent;
class WindowMinimizeEvent;
class WindowResizeEvent;
class ImGuiLayer;

struct ApplicationSpecification {
    std::string Name = "Tovin";                   // window title
    uint32_t WindowWidth = 1600;
    uint32_t WindowHeight = 900;
    bool WindowDecorated = false;
    bool Fullscreen = false;
    bool VSync = true;
    std::filesystem::path WorkingDirectory;       // made the current directory when not empty
    bool StartMaximized = true;                   // third iteration: maximise, else centre the window
    bool Resizable = true;
    bool EnableImGui = true;                      // the ImGui layer and its render steps
    RendererConfig RendererConfiguration;
    Tovin::ThreadingPolicy ThreadingPolicy = Tovin::ThreadingPolicy::MultiThreaded;
    std::filesystem::path IconPath;
    bool ShowSplashScreen = false;                // run the start-up work behind the splash screen
    std::function<void(SplashScreen*)> StartupWork; // replaced by the constructor
    uint64_t MaxFrames = 0;                       // after this many iterations the loop closes; 0: no limit
    bool SyncQueuedEventsEachFrame = false;       // mark queued events deliverable at each iteration's end
};

// Milliseconds. The render-thread values are copies of the render thread's last cycle.
struct PerformanceTimers {
    float MainThreadWorkTime = 0.0f;
    float MainThreadWaitTime = 0.0f;
    float RenderThreadWorkTime = 0.0f;
    float RenderThreadWaitTime = 0.0f;
    float RenderThreadGPUWaitTime = 0.0f; // nothing fills it
    float ScriptUpdateTime = 0.0f;        // from the active scene
    float PhysicsTime = 0.0f;             // from the active scene
};

// The single application object: window, layer stack, render thread, queued main-thread functions and
// the frame loop. Constructed, run and destroyed on the main thread.
class Application {
public:
    using EventCallbackFn = std::function<void(Event&)>;

    explicit Application(const ApplicationSpecification& specification);
    virtual ~Application();

    void Run();

    virtual void OnInit() {}
    virtual void OnShutdown() {}
    virtual void OnUpdate(Timestep ts) {} // never called
    // Main thread. Window events reach the application's handlers, then the layers from last to first,
    // then the callbacks; each stage stops once the event is handled.
    virtual void OnEvent(Event& event);

    // The stack owns the layer and attaches it at once.
    void PushLayer(Layer* layer);
    void PushOverlay(Layer* overlay);
    void AddEventCallback(const EventCallbackFn& callback) { m_EventCallbacks.push_back(callback); }

    // Any thread. The event reaches OnEvent on the main thread in the first event processing after a
    // SyncQueuedEvents that followed this call.
    template <typename TEvent, typename... Args>
    void DispatchEvent(Args&&... args)
    {
        QueueEvent(std::make_shared<TEvent>(std::forward<Args>(args)...));
    }
    void QueueEvent(std::shared_ptr<Event> event);
    // Any thread: every entry queued so far becomes deliverable.
    void SyncQueuedEvents();
    void SyncEvents() { SyncQueuedEvents(); }
    // Main thread: the window's events, then the deliverable queued functions in order, up to the first
    // one that is not; each runs without the queue lock held, so it may queue more.
    void ProcessEvents();

    void Startup(SplashScreen* splashScreen);
    void RunStartupSplash();

    static Application& Get() { return *s_Instance; }
    static bool HasInstance() { return s_Instance != nullptr; }
    static bool IsMainThread();
    bool IsStartupThread() const;
    static float GetTime();

    static bool IsRuntime();
    static void SetIsRuntime(bool isRuntime);

    Window& GetWindow() { return *m_Window; }
    const ApplicationSpecification& GetSpecification() const { return m_Specification; }
    ApplicationSettings& GetSettings() { return m_AppSettings; }
    PerformanceTimers GetPerformanceTimers() const;
    // The renderer's application frame index, advanced at the end of every iteration.
    uint32_t GetCurrentFrameIndex() const;
    ImGuiLayer* GetImGuiLayer() { return m_ImGuiLayer; }
    RenderThread& GetRenderThread() { return m_RenderThread; }
    Timestep GetTimestep() const { return m_TimeStep; }
    float GetFrameTime() const { return m_FrameTime; }
    float GetFramesPerSecond() const { return FramesPerSecond(m_FrameTime); }
    PerformanceProfiler* GetPerformanceProfiler() { return m_Profiler.get(); }
    const PerformanceProfiler::PerFrameData& GetProfilerPreviousFrameData() const { return m_ProfilerPreviousFrameData; }
    SplashScreen* GetSplashScreen() { return m_SplashScreen.get(); }
    const LayerStack& GetLayerStack() const { return m_LayerStack; }
    bool IsMinimized() const { return m_Minimized; }
    // What the process returns after this application: 0, or 1 once the loop stopped on a lost device.
    int GetExitStatus() const { return m_ExitStatus; }

    // 1 / frame time, or 0 when the frame time is not a positive finite number (the first frame).
    static float FramesPerSecond(float frameTime);

protected:
    // Seconds since core start-up; the frame loop's only clock, so tests can replace it. Double: a float
    // of seconds cannot tell a frame from the next after a day of running.
    virtual double ReadFrameClock() const;

private:
    void RunStartupInline();
    void OnPostStartup();
    void RunFrame();
    void UpdateFrameTime();
    void SubmitFrameEnd(bool minimized);
    void RenderImGui();

    bool OnWindowResize(WindowResizeEvent& event);
    bool OnWindowMinimize(WindowMinimizeEvent& event);
    bool OnWindowClose(WindowCloseEvent& event);
    void SubmitPendingResize();
    void ApplyPendingResize();

    struct QueuedEvent {
        bool Synced = false;
        std::function<void()> Function;
    };

    ApplicationSpecification m_Specification;
    Ref<Window> m_Window;
    std::unique_ptr<SplashScreen> m_SplashScreen;
    bool m_Running = true;
    int m_ExitStatus = 0;
    bool m_Minimized = false;
    LayerStack m_LayerStack;
    ImGuiLayer* m_ImGuiLayer = nullptr; // owned by the layer stack
    float m_FrameTime = 0.0f;
    Timestep m_TimeStep;
    std::unique_ptr<PerformanceProfiler> m_Profiler;
    PerformanceProfiler::PerFrameData m_ProfilerPreviousFrameData;
    RenderThread m_RenderThread;
    std::mutex m_EventQueueMutex;
    std::deque<QueuedEvent> m_EventQueue;
    std::vector<EventCallbackFn> m_EventCallbacks;
    std::atomic<uint64_t> m_PendingResize = 0; // width << 32 | height, shared with the render thread
    std::atomic<bool> m_ResizePending = false;  // a resize command is in flight
    double m_LastFrameTime = 0.0;
    PerformanceTimers m_PerformanceTimers;
    uint64_t m_FrameCount = 0;                  // completed iterations of this application's loop
    std::atomic<std::thread::id> m_StartupThreadID;
    ApplicationSettings m_AppSettings;

    static Application* s_Instance;
};

} // namespace Tovin
