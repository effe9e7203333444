/*
 * Runs an Application in tests with a recording window, a counted swap chain and hooks in place of
 * real platform parts. The fixture installs a window factory, so the window an application gets is
 * also reachable through s_Last. CountingLayer writes its update count into that window, which
 * lets placement calls be dated by update. The factory must be installed before an application
 * creates its window, and TearDown undoes the process-wide state that tests leave behind.
 */
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "Support/FakeScripts.h"
#include "Support/LogCapture.h"
#include "Support/NullRenderer.h"
#include "Support/TestSupport.h"
#include "Tovin/Application/Application.h"
#include "Tovin/Core/Events/Event.h"
#include "Tovin/Core/Layer.h"
#include "Tovin/Application/ProcessLifetime.h"
#include "Support/StandInRecorder.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Application/Window.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Platform/Vulkan/NullDeviceManager.h"
#include "Tovin/Renderer/SwapChain.h"

namespace Tovin::Testing {

// The frame calls of a window's swap chain, counted. Calls come from the render thread; tests read the
// counts on the main thread after the render thread is idle.
class CountingSwapChain : public SwapChain {
public:
    bool BeginFrame() override
    {
        // Counts and always succeeds, so this swap chain never makes its caller skip a frame.
        m_BeginFrameCount++;
        return true;
    }
    void Present() override { m_PresentCount++; }
    // Recreates only when the size differs from the stored one.
    void OnResize(uint32_t width, uint32_t height) override
    {
        // The stored size starts at 0 x 0, so a first OnResize(640, 360) counts as one resize and
        // repeating it leaves the count at 1.
        if (width == m_Width && height == m_Height)
            return;
        m_Width = width;
        m_Height = height;
        m_ResizeCount++;
    }

    uint32_t GetWidth() const override { return m_Width; }
    uint32_t GetHeight() const override { return m_Height; }
    uint32_t GetImageCount() const override { return s_ImageCount; }
    uint32_t GetBeginFrameCount() const { return m_BeginFrameCount; }
    uint32_t GetPresentCount() const { return m_PresentCount; }
    uint32_t GetResizeCount() const { return m_ResizeCount; }

    // Shared by all instances and not reset by the fixture, so a test that changes it has to put
    // it back.
    static inline uint32_t s_ImageCount = 3; // of every counted swap chain

private:
    std::atomic<uint32_t> m_Width = 0;
    std::atomic<uint32_t> m_Height = 0;
    std::atomic<uint32_t> m_BeginFrameCount = 0;
    std::atomic<uint32_t> m_PresentCount = 0;
    std::atomic<uint32_t> m_ResizeCount = 0;
};

// A window with a counted swap chain that records its placement calls together with the number of
// layer updates seen so far (set by the test's layer).
class RecordingWindow : public Window {
public:
    explicit RecordingWindow(const WindowSpecification& specification) : m_Specification(specification)
    {
        // The device is created here and not in Init, which is empty, so GetDeviceManager is
        // usable from construction on.
        DeviceSpecification device;
        device.headless = true;
        m_DeviceManager.CreateInstanceAndDevice(device);
    }

    void Init() override {}
    void Shutdown() override { StandIns::StandInRecorder::Record("Window::Shutdown"); }
    void ProcessEvents() override
    {
        // Calling an empty std::function throws, so a test that sets no hook gets a plain no-op.
        if (OnProcessEvents)
            OnProcessEvents();
    }
    void SwapBuffers() override { m_SwapChain.Present(); }
    void Show() override { Record("Show"); }
    void Hide() override { Record("Hide"); }
    // The size answers come from the specification alone. Resizing the swap chain does not change
    // them.
    uint32_t GetWidth() const override { return m_Specification.Width; }
    uint32_t GetHeight() const override { return m_Specification.Height; }
    std::pair<uint32_t, uint32_t> GetSize() const override { return { m_Specification.Width, m_Specification.Height }; }
    std::pair<float, float> GetWindowPos() const override { return { 0.0f, 0.0f }; }
    float GetContentScale() const override { return 1.0f; }
    // Kept in a public field so that a test can raise events as the platform would.
    void SetEventCallback(const EventCallbackFn& callback) override { Callback = callback; }
    void SetVSync(bool enabled) override {}
    // SetVSync does nothing, so this stays at the specified value whatever is set later.
    bool IsVSync() const override { return m_Specification.VSync; }
    void SetResizable(bool resizable) override {}
    void Maximize() override { Record("Maximize"); }
    void CenterWindow() override { Record("CenterWindow"); }
    const std::string& GetTitle() const override { return m_Specification.Title; }
    void SetTitle(const std::string& title) override {}
    CountingSwapChain* GetSwapChain() override { return &m_SwapChain; }
    DeviceManager* GetDeviceManager() override { return &m_DeviceManager; }
    void RunGarbageCollection() override { StandIns::StandInRecorder::Record("Window::RunGarbageCollection"); }

    std::vector<std::string> Placement; // "<call>@<updates so far>"
    // CountingLayer writes this after its update hook has run, so it counts completed updates.
    uint32_t UpdatesSoFar = 0;
    EventCallbackFn Callback;
    std::function<void()> OnProcessEvents;

    // Holds a counted reference, so the window's records can still be read after the application
    // is gone. The next window replaces it and TearDown drops it.
    static Ref<RecordingWindow> s_Last; // the window the last application created

private:
    // A Show before any update is stored as "Show@0", and one after two updates as "Show@2".
    void Record(const char* call) { Placement.push_back(std::string(call) + "@" + std::to_string(UpdatesSoFar)); }

    WindowSpecification m_Specification;
    NullDeviceManager m_DeviceManager;
    CountingSwapChain m_SwapChain;
};

// Records what it sees; a test adds behaviour per update through OnUpdateHook.
class CountingLayer : public Layer {
public:
    explicit CountingLayer(std::string name, bool handlesEvents = false) : Layer(name), m_HandlesEvents(handlesEvents) {}

    void OnAttach() override { StandIns::StandInRecorder::Record(m_DebugName + "::OnAttach"); }
    void OnDetach() override { StandIns::StandInRecorder::Record(m_DebugName + "::OnDetach"); }
    // The order matters: the step is stored first, then the hook runs, and only then is the
    // window's count raised. A placement call made from the hook of the first update is therefore
    // recorded with "@0". With several counting layers, the window holds the count of whichever
    // updated last.
    void OnUpdate(Timestep ts) override
    {
        Steps.push_back(ts);
        // Pushed once per update like Steps, so the same index in both vectors means the same
        // update.
        FrameIndices.push_back(Renderer::GetCurrentFrameIndex());
        // The step is already stored, so size minus one is the zero-based update: the first call
        // gets 0.
        if (OnUpdateHook)
            OnUpdateHook(uint32_t(Steps.size() - 1));
        if (RecordingWindow::s_Last)
            RecordingWindow::s_Last->UpdatesSoFar = uint32_t(Steps.size());
    }
    void OnImGuiRender() override { ImGuiRenders++; }
    void OnEvent(Event& event) override
    {
        // Recorded whether or not the layer handles the event, for example as "Layer::OnEvent
        // AssetReloaded". Tests count these exact strings.
        StandIns::StandInRecorder::Record(m_DebugName + "::OnEvent " + event.GetName());
        if (m_HandlesEvents)
            event.Handled = true;
    }

    std::vector<float> Steps;
    std::vector<uint32_t> FrameIndices;
    std::atomic<uint32_t> ImGuiRenders = 0;
    std::function<void(uint32_t update)> OnUpdateHook;

private:
    bool m_HandlesEvents;
};

// Pushes its layers in OnInit; the frame clock can be scripted.
class TestApplication : public Application {
public:
    explicit TestApplication(const ApplicationSpecification& specification) : Application(specification) {}

    void OnInit() override
    {
        StandIns::StandInRecorder::Record("OnInit");
        // InitHook has to be set before OnInit runs. It receives the application, so it can push
        // layers itself.
        if (InitHook)
            InitHook(*this);
    }
    // Samples the flag during shutdown, because TearDown sets it to true again and a later read
    // would tell nothing.
    void OnShutdown() override { ProcessRunningAtShutdown = s_ProcessRunning; }

    std::function<void(TestApplication&)> InitHook;
    std::function<double()> Clock;
    // Starts as true, so false proves that OnShutdown ran and found the process flag cleared.
    bool ProcessRunningAtShutdown = true;

protected:
    // Without a scripted clock the base class's clock is used, so a test only replaces it when it
    // needs known time steps.
    double ReadFrameClock() const override { return Clock ? Clock() : Application::ReadFrameClock(); }
};

// A fresh working directory, the recording window and clean stand-in and process state per test.
class ApplicationTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The recorder and the script fakes are shared by the whole process, so what an earlier
        // test left must go first.
        StandIns::StandInRecorder::Reset();
        Testing::FakeScripts::UseForStartUp(true);
        Testing::FakeScripts::Reset();
        Window::SetFactoryOverride([](const WindowSpecification& specification) -> Ref<Window> {
            RecordingWindow::s_Last = Ref<RecordingWindow>::Create(specification);
            return RecordingWindow::s_Last;
        });
    }
    void TearDown() override
    {
        // Removes the factory so that tests outside this fixture get the normal choice of window
        // from Window::Create.
        Window::SetFactoryOverride(nullptr);
        Testing::FakeScripts::UseForStartUp(false);
        // Releases the static reference here, so that it does not keep the window and its device
        // alive until the process exits.
        RecordingWindow::s_Last = nullptr;
        // A finished RunProcess leaves this false, and a RunProcess in the next test would then
        // return without creating an application.
        s_ProcessRunning = true;
    }

    static ApplicationSpecification HeadlessSpecification(uint64_t maxFrames)
    {
        ApplicationSpecification specification;
        specification.EnableImGui = false;
        specification.MaxFrames = maxFrames;
        specification.RendererConfiguration = TestRendererConfig();
        return specification;
    }

    // The order of these two members matters: m_Current needs the path of m_Directory, and it is
    // destroyed before the directory it refers to.
    TempDirectory m_Directory;
    ScopedCurrentDirectory m_Current { m_Directory.Path() };
};

} // namespace Tovin::Testing
