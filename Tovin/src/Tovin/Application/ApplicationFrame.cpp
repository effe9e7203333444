#include "Tovin/Application/Application.h"

#include <chrono>

#include "Tovin/Core/Events/ApplicationEvent.h"
#include "Tovin/Core/Input.h"
#include "Tovin/Core/Layer.h"
#include "Tovin/Core/Log.h"
#include "Tovin/ImGui/ImGuiLayer.h"
#include "Tovin/Platform/Vulkan/DeviceManager.h"
#include "Tovin/Renderer/SwapChain.h"
#include "Tovin/Script/ScriptEngine.h"
#include "Tovin/Application/Window.h"
#include "Tovin/Renderer/FrameOrder.h"
#include "Tovin/Renderer/Renderer.h"

namespace Tovin {

namespace {
    float MillisecondsSince(std::chrono::steady_clock::time_point start)
    {
        auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
        return float(elapsed.count()) * 0.001f;
    }
}

// Commands recorded in iteration N run on the render thread during iteration N + 1, so every submitted
// callable captures no more than the application and a flag.
void Application::RunFrame()
{
    auto waitStart = std::chrono::steady_clock::now();
    // The previous frame's render commands ran by now (the frame order waits for them anyway). When they,
    // or the previous update, saw the device lost, nothing more would reach the screen: the loop ends.
    m_RenderThread.BlockUntilRenderComplete();
    if (DeviceManager* deviceManager = m_Window->GetDeviceManager(); deviceManager && deviceManager->IsDeviceLost()) {
        TV_CORE_FATAL("The Vulkan device was lost; the player stops");
        m_ExitStatus = 1;
        m_Running = false;
        return;
    }
    auto workStart = waitStart;
    bool minimized = false;
    RunFrameOrder(
        m_RenderThread,
        [&] {
            m_PerformanceTimers.MainThreadWaitTime = MillisecondsSince(waitStart);
            // The window is created hidden; it is placed and shown once the first frames have been drawn.
            if (m_FrameCount == 2) {
                if (m_Specification.StartMaximized)
                    m_Window->Maximize();
                else
                    m_Window->CenterWindow();
                m_Window->Show();
            }
            ProcessEvents();
            m_Profiler->TakeFrame(m_ProfilerPreviousFrameData);
        },
        [&] {
            workStart = std::chrono::steady_clock::now();
            minimized = m_Minimized;
            if (!minimized) {
                Renderer::Submit([app = this] {
                    if (SwapChain* swapChain = app->m_Window->GetSwapChain()) {
                        swapChain->BeginFrame();
                        Renderer::RT_SetCurrentFrameIndex(swapChain->GetCurrentFrameIndex());
                    }
                });
            }
        },
        [&] {
            {
                ProfilerScope scope("Application Layer::OnUpdate", m_Profiler.get());
                for (Layer* layer : m_LayerStack)
                    layer->OnUpdate(m_TimeStep);
            }
            if (auto timings = ScriptEngine::GetInstance().GetActiveSceneTimings()) {
                m_PerformanceTimers.ScriptUpdateTime = timings->ScriptUpdateTimeMs;
                m_PerformanceTimers.PhysicsTime = timings->PhysicsStepTimeMs;
            }
            SubmitFrameEnd(minimized);
        });
    m_PerformanceTimers.MainThreadWorkTime = MillisecondsSince(workStart);

    Input::ClearReleased();
    UpdateFrameTime();
    m_FrameCount++;

    if (m_Specification.SyncQueuedEventsEachFrame)
        SyncQueuedEvents();
    if (m_Specification.MaxFrames != 0 && m_FrameCount == m_Specification.MaxFrames) {
        WindowCloseEvent close;
        OnEvent(close);
    }
}

void Application::SubmitFrameEnd(bool minimized)
{
    if (m_Specification.EnableImGui) {
        Renderer::Submit([app = this] { app->RenderImGui(); });
        Renderer::Submit([app = this, minimized] { app->m_ImGuiLayer->End(minimized); });
    }
    if (!minimized)
        Renderer::Submit([app = this] { app->m_Window->SwapBuffers(); });
    Renderer::Submit([app = this] { app->m_Window->RunGarbageCollection(); });
}

// Render thread. The stack's size is read before every call: a layer may be pushed meanwhile.
void Application::RenderImGui()
{
    ProfilerScope scope("Application::RenderImGui", m_Profiler.get());
    m_ImGuiLayer->Begin();
    for (size_t i = 0; i < m_LayerStack.Size(); i++)
        m_LayerStack[i]->OnImGuiRender();
}

uint32_t Application::GetCurrentFrameIndex() const { return Renderer::GetCurrentFrameIndex(); }

PerformanceTimers Application::GetPerformanceTimers() const
{
    PerformanceTimers timers = m_PerformanceTimers;
    const RenderThreadTimings& renderTimings = Renderer::GetRenderThreadTimings();
    timers.RenderThreadWorkTime = renderTimings.WorkTime.load(std::memory_order_relaxed);
    timers.RenderThreadWaitTime = renderTimings.WaitTime.load(std::memory_order_relaxed);
    return timers;
}

} // namespace Tovin
