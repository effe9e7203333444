#include "Tovin/Renderer/RenderThread.h"

#include <condition_variable>
#include <mutex>

#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/Renderer.h"

namespace Tovin {

// The handshake between the main thread and the render thread. State is read and written only
// under Mutex; both waits re-test their condition after every wake-up.
struct RenderThreadData {
    mutable std::mutex Mutex;
    std::condition_variable Condition;
    RenderThread::State State = RenderThread::State::Idle;
    std::exception_ptr CommandException; // the first one a command threw
};

namespace {
    std::atomic<std::thread::id> s_RenderThreadID {};
}

RenderThread::RenderThread(ThreadingPolicy policy)
    : m_Data(std::make_unique<RenderThreadData>()), m_ThreadingPolicy(policy), m_RenderThreadHandle("Render Thread")
{
}

RenderThread::~RenderThread()
{
    s_RenderThreadID.store(std::thread::id());
}

void RenderThread::Run()
{
    m_Running = true;
    if (m_ThreadingPolicy == ThreadingPolicy::MultiThreaded) {
        m_RenderThreadHandle.Dispatch(Renderer::RenderThreadLoop, this);
        m_RenderThreadHandle.SetName(m_RenderThreadHandle.GetName());
    }
    // Under SingleThreaded the wrapper never started a thread, so this stays the null id.
    s_RenderThreadID.store(m_RenderThreadHandle.GetID());
}

void RenderThread::Terminate()
{
    BlockUntilRenderComplete();
    m_Running = false;
    Pump();
    if (m_ThreadingPolicy == ThreadingPolicy::MultiThreaded)
        m_RenderThreadHandle.Join();
    s_RenderThreadID.store(std::thread::id());
}

void RenderThread::Pump()
{
    NextFrame();
    Kick();
    BlockUntilRenderComplete();
}

void RenderThread::NextFrame()
{
    m_AppThreadFrame++;
    Renderer::SwapQueues();
}

void RenderThread::Kick()
{
    if (m_ThreadingPolicy == ThreadingPolicy::MultiThreaded)
        Set(State::Kick);
    else
        Renderer::RunRenderCommandsInline(this);
}

void RenderThread::BlockUntilRenderComplete()
{
    std::exception_ptr exception;
    {
        std::unique_lock lock(m_Data->Mutex);
        if (m_ThreadingPolicy == ThreadingPolicy::MultiThreaded)
            m_Data->Condition.wait(lock, [this] { return m_Data->State == State::Idle; });
        exception = m_Data->CommandException;
    }
    if (!exception)
        return;
    try {
        std::rethrow_exception(exception);
    } catch (const std::exception& e) {
        TV_CORE_ERROR_TAG("Renderer", "Render command threw an exception: {}", e.what());
    } catch (...) {
        TV_CORE_ERROR_TAG("Renderer", "Render command threw an exception: {}", "unknown exception");
    }
    FatalError();
}

void RenderThread::KeepCommandException(std::exception_ptr exception)
{
    std::lock_guard lock(m_Data->Mutex);
    if (!m_Data->CommandException)
        m_Data->CommandException = std::move(exception);
}

void RenderThread::Set(State state)
{
    if (m_ThreadingPolicy == ThreadingPolicy::SingleThreaded)
        return;
    {
        std::lock_guard lock(m_Data->Mutex);
        m_Data->State = state;
    }
    // Woken after the unlock: a waiter woken under the lock would at once block on the mutex again.
    m_Data->Condition.notify_all();
}

void RenderThread::WaitAndSet(State expected, State state)
{
    if (m_ThreadingPolicy == ThreadingPolicy::SingleThreaded)
        return;
    std::unique_lock lock(m_Data->Mutex);
    m_Data->Condition.wait(lock, [&] { return m_Data->State == expected; });
    m_Data->State = state;
    lock.unlock();
    // Nobody waits for Busy (the main thread waits for Idle, the render thread for Kick): waking the main
    // thread here would only have it test its condition and sleep again, a context switch per frame.
    if (state != State::Busy)
        m_Data->Condition.notify_all();
}

RenderThread::State RenderThread::GetState() const
{
    std::lock_guard lock(m_Data->Mutex);
    return m_Data->State;
}

bool RenderThread::IsCurrentThreadRT()
{
    return std::this_thread::get_id() == s_RenderThreadID.load();
}

bool RenderThread::HasDedicatedThread()
{
    return s_RenderThreadID.load() != std::thread::id();
}

} // namespace Tovin
