/*
 * Routes events through the application's own handlers, then the layers, then the registered
 * callbacks, and carries window resizes over to the render thread. Events come in directly through
 * OnEvent or as queued closures, which ProcessEvents runs once SyncQueuedEvents has marked them. A
 * resize crosses threads as a packed size and an in-flight flag, so a burst of resizes collapses
 * into few render commands.
 */
#include "Tovin/Application/Application.h"

#include "Tovin/Core/Events/ApplicationEvent.h"
#include "Tovin/Core/Layer.h"
#include "Tovin/Renderer/SwapChain.h"
#include "Tovin/Application/Window.h"
#include "Tovin/Renderer/Renderer.h"

namespace Tovin {

namespace {
    // Both halves share one 64-bit value, so a reader cannot pair the width of one resize with the
    // height of another. 1280 by 720 packs to 0x00000500000002D0.
    uint64_t PackSize(uint32_t width, uint32_t height) { return (uint64_t(width) << 32) | height; }
}

void Application::OnEvent(Event& event)
{
    EventType type = event.GetEventType();
    // The three handlers return false, so these events still go on to the layers and callbacks.
    if (type == EventType::WindowResize && !event.Handled)
        event.Handled = OnWindowResize(static_cast<WindowResizeEvent&>(event));
    if (type == EventType::WindowMinimize && !event.Handled)
        event.Handled = OnWindowMinimize(static_cast<WindowMinimizeEvent&>(event));
    if (type == EventType::WindowClose && !event.Handled)
        event.Handled = OnWindowClose(static_cast<WindowCloseEvent&>(event));

    for (auto it = m_LayerStack.end(); it != m_LayerStack.begin();) {
        (*--it)->OnEvent(event);
        if (event.Handled)
            return;
    }
    for (auto& callback : m_EventCallbacks) {
        callback(event);
        if (event.Handled)
            return;
    }
}

// At most one resize command is in flight; it applies the latest pending size when it runs.
bool Application::OnWindowResize(WindowResizeEvent& event)
{
    uint32_t width = event.GetWidth(), height = event.GetHeight();
    if (width == 0 || height == 0)
        return false;
    // The size is stored before the flag is tested, so a command already in flight finds it when
    // it compares sizes again.
    m_PendingResize.store(PackSize(width, height));
    if (!m_ResizePending.exchange(true))
        SubmitPendingResize();
    return false;
}

bool Application::OnWindowMinimize(WindowMinimizeEvent& event)
{
    m_Minimized = event.IsMinimized();
    return false;
}

bool Application::OnWindowClose(WindowCloseEvent& event)
{
    m_Running = false;
    return false;
}

void Application::SubmitPendingResize()
{
    Renderer::Submit([app = this] { app->ApplyPendingResize(); });
}

// Render thread.
void Application::ApplyPendingResize()
{
    uint64_t size = m_PendingResize.load();
    uint32_t width = uint32_t(size >> 32), height = uint32_t(size);
    if (width == 0 || height == 0) {
        m_ResizePending.store(false);
        return;
    }
    if (SwapChain* swapChain = m_Window->GetSwapChain())
        swapChain->OnResize(width, height);
    // The flag is cleared before the second comparison. A resize that came after the load above
    // found the flag set and submitted nothing, so its command is submitted here; the exchange
    // lets one thread win.
    m_ResizePending.store(false);
    if (m_PendingResize.load() != size && !m_ResizePending.exchange(true))
        SubmitPendingResize();
}

void Application::QueueEvent(std::shared_ptr<Event> event)
{
    std::lock_guard lock(m_EventQueueMutex);
    m_EventQueue.push_back({ false, [event = std::move(event)] { Application::Get().OnEvent(*event); } });
}

void Application::SyncQueuedEvents()
{
    std::lock_guard lock(m_EventQueueMutex);
    for (QueuedEvent& entry : m_EventQueue)
        entry.Synced = true;
}

void Application::ProcessEvents()
{
    m_Window->ProcessEvents();
    for (;;) {
        std::function<void()> function;
        {
            std::lock_guard lock(m_EventQueueMutex);
            // An unmarked entry at the front ends the loop, which keeps the queue order.
            if (m_EventQueue.empty() || !m_EventQueue.front().Synced)
                return;
            function = std::move(m_EventQueue.front().Function);
            m_EventQueue.pop_front();
        }
        // Runs without the lock, so a handler can queue further events without deadlocking.
        function();
    }
}

} // namespace Tovin
