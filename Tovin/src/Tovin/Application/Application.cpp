#include "Tovin/Application/Application.h"
#include "Tovin/Application/ApplicationScriptServices.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>

#include "Tovin/Core/ApplicationSink.h"
#include "Tovin/Core/Events/ApplicationEvent.h"
#include "Tovin/Core/Input.h"
#include "Tovin/Core/Layer.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/Core/Platform.h"
#include "Tovin/Core/RuntimeMode.h"
#include "Tovin/Application/ProcessLifetime.h"
#include <GLFW/glfw3.h>

#include "Tovin/Application/GLFWWindow.h"
#include "Tovin/Application/SplashScreen.h"
#include "Tovin/ImGui/SplashScreenLayer.h"
#include "Tovin/Asset/AssetImporter.h"
#include "Tovin/Project/Project.h"
#include "Tovin/Core/Time.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Application/Window.h"
#include "Tovin/Audio/MiniAudioEngine.h"
#include "Tovin/Editor/EditorApplicationSettings.h"
#include "Tovin/ImGui/ImGuiLayer.h"
#include "Tovin/Physics/Mujoco/MujocoLibrary.h"
#include "Tovin/Renderer/Font.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererHost.h"
#include "Tovin/Script/ScriptEngine.h"

namespace Tovin {

Application* Application::s_Instance = nullptr;

namespace {

// The renderer draws for the application's window and render thread.
class ApplicationRendererHost final : public RendererHost {
public:
    uint32_t GetWindowWidth() override { return Application::Get().GetWindow().GetWidth(); }
    uint32_t GetWindowHeight() override { return Application::Get().GetWindow().GetHeight(); }
    DeviceManager* GetDeviceManager() override { return Application::Get().GetWindow().GetDeviceManager(); }
    SwapChain* GetSwapChain() override { return Application::Get().GetWindow().GetSwapChain(); }
    RenderThread& GetRenderThread() override { return Application::Get().GetRenderThread(); }
};
ApplicationRendererHost s_RendererHost;

// What script calls read of the application (its clock, settings, timings, the close request).
ApplicationScriptServices s_ScriptServices;

// How the floors below reach the application (their events, the profiler).
const ApplicationSink s_Sink = {
    [](Event& event) { Application::Get().OnEvent(event); },
    [](std::shared_ptr<Event> event) { Application::Get().QueueEvent(std::move(event)); },
    [] { Application::Get().SyncEvents(); },
    [] { return Application::Get().GetPerformanceProfiler(); },
};

} // namespace

namespace {
    constexpr float MaxTimestep = 0.333f;

    void LogStartupException(std::exception_ptr exception)
    {
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception& e) {
            TV_CORE_ERROR("Startup work threw an exception: {}", e.what());
        } catch (...) {
            TV_CORE_ERROR("Startup work threw an exception");
        }
    }

    WindowSpecification MakeWindowSpecification(const ApplicationSpecification& specification)
    {
        WindowSpecification window;
        window.Title = specification.Name;
        window.Width = specification.WindowWidth;
        window.Height = specification.WindowHeight;
        window.Decorated = specification.WindowDecorated;
        window.Fullscreen = specification.Fullscreen;
        window.VSync = specification.VSync;
        window.IconPath = specification.IconPath;
        return window;
    }
}

bool Application::IsMainThread() { return Tovin::IsMainThread(); }
bool Application::IsStartupThread() const { return std::this_thread::get_id() == m_StartupThreadID.load(); }
float Application::GetTime() { return float(Time::GetTime()); }

double Application::ReadFrameClock() const { return Time::GetTime(); }
bool Application::IsRuntime() { return RuntimeMode::IsRuntime(); }
void Application::SetIsRuntime(bool isRuntime) { RuntimeMode::SetIsRuntime(isRuntime); }

// The first iteration has no previous frame to measure: its frame time is not a rate.
float Application::FramesPerSecond(float frameTime)
{
    return frameTime > 0.0f && std::isfinite(frameTime) ? 1.0f / frameTime : 0.0f;
}

// Construction order is load-bearing: the render thread runs before the renderer records its first
// commands, and the window exists before the renderer initialises against it.
Application::Application(const ApplicationSpecification& specification)
    : m_Specification(specification), m_RenderThread(specification.ThreadingPolicy), m_AppSettings("App.tsettings")
{
    s_Instance = this;
    ApplicationSink::Set(&s_Sink);
    RendererHost::Set(&s_RendererHost);
    ScriptApplicationServices::Install(&s_ScriptServices);
    SetMainThread();
    m_AppSettings.Deserialize();
    m_SplashScreen = std::make_unique<SplashScreen>();
    m_RenderThread.Run();

    if (!m_Specification.WorkingDirectory.empty())
        std::filesystem::current_path(m_Specification.WorkingDirectory);

    m_Profiler = std::make_unique<PerformanceProfiler>();
    Renderer::SetConfig(m_Specification.RendererConfiguration);

    m_Window = Window::Create(MakeWindowSpecification(m_Specification));
    m_Window->Init();

    EditorApplicationSettings::Init();

    // Later start-up steps (dialogs, shell calls) need COM for the application's whole life.
    TV_CORE_VERIFY(Platform::InitializeCOM());

    Renderer::Init();
    m_RenderThread.Pump();
    m_Window->SetResizable(m_Specification.Resizable);

    if (m_Specification.EnableImGui) {
        ImGuiLayerWindow window;
        window.ContentScale = m_Window->GetContentScale();
        window.Width = m_Window->GetWidth();
        window.Height = m_Window->GetHeight();
        window.FramebufferWidth = window.Width;
        if (auto* glfw = dynamic_cast<GLFWWindow*>(m_Window.Raw())) {
            window.GlfwWindow = glfw->GetNativeWindow();
            int framebufferWidth = 0, framebufferHeight = 0;
            glfwGetFramebufferSize(glfw->GetNativeWindow(), &framebufferWidth, &framebufferHeight);
            window.FramebufferWidth = uint32_t(framebufferWidth);
        }
        m_ImGuiLayer = new ImGuiLayer(window);
        PushOverlay(m_ImGuiLayer);
        m_RenderThread.Pump();
    }

    m_Specification.StartupWork = [this](SplashScreen* splashScreen) { Startup(splashScreen); };
}

// The script engine stops after the layers and the project: detaching the runtime layer stops its
// scene, which still calls into scripts.
Application::~Application()
{
    Platform::UninitializeCOM();
    EditorApplicationSettings::Serialize();
    m_Window->SetEventCallback([](Event&) {});
    m_RenderThread.Terminate();

    // Each layer leaves the stack before it is deleted, so what a later layer dispatches while it detaches
    // reaches only live layers.
    while (m_LayerStack.Size() > 0) {
        Layer* layer = m_LayerStack[0];
        layer->OnDetach();
        m_LayerStack.Remove(layer);
        delete layer;
    }

    Project::SetActive(nullptr);
    ScriptEngine::GetMutable().Shutdown();
    AssetImporter::Shutdown();
    Font::Shutdown();
    MiniAudioEngine::Shutdown();
    Renderer::Shutdown();

    m_Window->Shutdown();
    m_Profiler.reset();
    RendererHost::Set(nullptr);
    ApplicationSink::Set(nullptr);
    ScriptApplicationServices::Install(nullptr);
    s_Instance = nullptr;
}

void Application::PushLayer(Layer* layer)
{
    m_LayerStack.PushLayer(layer);
    layer->OnAttach();
}

void Application::PushOverlay(Layer* overlay)
{
    m_LayerStack.PushOverlay(overlay);
    overlay->OnAttach();
}

// s_ProcessRunning is cleared before OnShutdown, so the hook already sees the process ending.
void Application::Run()
{
    if (m_Specification.ShowSplashScreen && m_Specification.EnableImGui && m_Specification.StartupWork)
        RunStartupSplash();
    else
        RunStartupInline();

    OnPostStartup();
    while (m_Running)
        RunFrame();

    m_EventCallbacks.clear();
    s_ProcessRunning = false;
    OnShutdown();
}

// The step handed to the layers is the previous iteration's duration, clamped so that one long frame
// (a breakpoint, a load) does not become one huge simulation step.
void Application::UpdateFrameTime()
{
    const double time = ReadFrameClock();
    m_FrameTime = float(time - m_LastFrameTime); // only the difference is narrowed
    m_TimeStep = std::min(m_FrameTime, MaxTimestep);
    m_LastFrameTime = time;
}

// Events are delivered only after start-up, so a layer pushed by OnInit never sees one before it
// is attached.
void Application::OnPostStartup()
{
    m_Window->SetEventCallback([this](Event& event) { OnEvent(event); });
}

// Start-up that fails without the splash has no one above to report to: it ends the process.
void Application::RunStartupInline()
{
    try {
        Startup(nullptr);
    } catch (...) {
        LogStartupException(std::current_exception());
        FatalError();
    }
}

void Application::Startup(SplashScreen* splashScreen)
{
    m_StartupThreadID = std::this_thread::get_id();
    if (splashScreen) {
        splashScreen->SetStatus("Initializing Script Engine...");
        splashScreen->SetProgress(0.1f);
    }
    ScriptEngine::GetMutable().Initialize();

    if (splashScreen) {
        splashScreen->SetStatus("Initializing systems...");
        splashScreen->SetProgress(0.2f);
    }
    TV_CORE_INFO_TAG("Physics", "MuJoCo version {}", MujocoLibrary::VersionString());

    // The library is loaded at run time; one that differs from the headers may lay out its structures
    // differently, which nothing can recover from.
    if (MujocoLibrary::Version() == MujocoLibrary::HeaderVersion()) {
        MujocoLibrary::RegisterBuiltinPlugins();
        int pluginCount = MujocoLibrary::GetPluginCount();
        if (pluginCount > 0) {
            TV_CORE_INFO_TAG("Physics", "Built-in plugins:");
            for (int slot = 0; slot < pluginCount; slot++)
                TV_CORE_INFO_TAG("Physics", "    {}", MujocoLibrary::GetPluginName(slot));
        }
        MiniAudioEngine::Init();
        Font::Init();
        if (splashScreen) {
            splashScreen->SetStatus("Initializing application...");
            splashScreen->SetProgress(0.3f);
        }
        OnInit();
        return;
    }

    TV_CORE_ERROR_TAG("Physics", "Mujoco Headers and library have different versions");
    TV_CORE_VERIFY(false);
}

// The main thread keeps events and the splash drawn while the start-up work runs on a worker; the
// render thread is neither kicked nor waited for meanwhile.
void Application::RunStartupSplash()
{
    m_SplashScreen->SetProgress(0.0f);
    m_SplashScreen->SetStatus("Initializing...");
    SplashScreen* splash = m_SplashScreen.get();
    std::unique_ptr<SplashScreenLayer> splashLayer(
        SplashScreenLayer::Create([splash] { return splash->GetStatus(); }, [splash] { return splash->GetProgress(); }));

    std::atomic<bool> done = false;
    std::exception_ptr exception;
    std::future<void> work = std::async(std::launch::async, [&] {
        try {
            m_Specification.StartupWork(m_SplashScreen.get());
        } catch (...) {
            exception = std::current_exception();
        }
        done = true;
    });

    while (m_Running && !done) {
        ProcessEvents();
        m_Profiler->TakeFrame(m_ProfilerPreviousFrameData);
        m_Minimized = false;
        m_ImGuiLayer->Begin();
        splashLayer->OnImGuiRender();
        m_ImGuiLayer->End(false);
        m_ImGuiLayer->UpdatePlatformWindows();
        Input::ClearReleased();
        UpdateFrameTime();
    }

    work.wait();
    splashLayer.reset();
    if (exception)
        LogStartupException(exception);
}

} // namespace Tovin
