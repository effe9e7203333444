#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>

#include "Tovin/Core/Thread.h"

namespace Tovin {

enum class ThreadingPolicy : uint32_t {
    SingleThreaded = 1, // no extra thread: the kicking thread runs the commands inside Kick
    MultiThreaded = 2,  // commands run on a dedicated thread named "Render Thread"
};

struct RenderThreadData;

// Runs the render commands recorded during one main-thread frame while the main thread records the
// next. Every method except IsCurrentThreadRT is for the main thread; the render thread itself only
// uses WaitAndSet and Set (through Renderer::RenderThreadLoop).
class RenderThread {
public:
    enum class State : uint32_t { Idle = 0, Busy = 1, Kick = 2 };

    explicit RenderThread(ThreadingPolicy policy);
    // Call Terminate first: destroying a wrapper that still holds a running thread ends the process.
    ~RenderThread();

    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    void Run();
    // Runs one last cycle (the commands recorded since the previous kick), then joins the thread.
    // Commands recorded afterwards stay queued for Renderer::Shutdown.
    void Terminate();

    // NextFrame, Kick, BlockUntilRenderComplete: one full cycle, done when it returns.
    void Pump();
    // Swaps the command queues: the queue filled since the last swap becomes the execution queue.
    // Only while the render thread is idle.
    void NextFrame();
    // Starts a cycle on the render thread; under SingleThreaded runs it here before returning.
    void Kick();
    // Waits until the render thread is idle again; returns at once under SingleThreaded. If a render
    // command threw since the last wait, logs the first exception and ends the process here, on the
    // main thread.
    void BlockUntilRenderComplete();

    // Render thread (or the kicking thread under SingleThreaded): keeps the first exception a command
    // threw; later ones are dropped.
    void KeepCommandException(std::exception_ptr exception);

    // The handshake: both return at once under SingleThreaded. Every change wakes all waiters.
    void Set(State state);
    void WaitAndSet(State expected, State state);

    State GetState() const;
    ThreadingPolicy GetThreadingPolicy() const { return m_ThreadingPolicy; }
    bool IsRunning() const { return m_Running.load(); }
    uint32_t GetAppThreadFrame() const { return m_AppThreadFrame.load(); }

    // Any thread. False everywhere under SingleThreaded and before Run / after Terminate.
    static bool IsCurrentThreadRT();
    // Any thread; a dedicated render thread exists between Run and Terminate under MultiThreaded.
    static bool HasDedicatedThread();

private:
    std::unique_ptr<RenderThreadData> m_Data;
    ThreadingPolicy m_ThreadingPolicy;
    Thread m_RenderThreadHandle;
    std::atomic<bool> m_Running = false;
    std::atomic<uint32_t> m_AppThreadFrame = 0;
};

// Milliseconds of the render thread's last cycle. Written once per cycle by whichever thread ran it;
// readers may see the previous cycle's values.
struct RenderThreadTimings {
    std::atomic<float> WaitTime = 0.0f; // time the last cycle waited for its kick
    std::atomic<float> WorkTime = 0.0f; // time the last cycle spent executing commands
};

} // namespace Tovin
