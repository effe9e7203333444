#pragma once

#include <cstdint>
#include <thread>

namespace Tovin {

// Whether the caller is the process's main thread: the thread that created the application, or in a
// process without one (tests, tools) the thread that ran static initialisation unless SetMainThread
// named another. Any thread.
bool IsMainThread();

// Names the main thread. The application's constructor calls it; processes without an application may,
// while no main-thread-only table is in use on another thread.
void SetMainThread(std::thread::id id = std::this_thread::get_id());

// Whether the caller is running render commands right now: the dedicated render thread inside a
// cycle, the kicking thread under single-threaded rendering, an inline submitter, the main thread
// draining the queues at shutdown. Render-thread code runs only inside commands. Any thread.
namespace MainThreadDetail {
    // Render-command scopes open on this thread; inline, as a scope opens around every inline submission.
    inline constinit thread_local uint32_t t_RenderCommandDepth = 0;
}

inline bool IsRenderCommandThread() { return MainThreadDetail::t_RenderCommandDepth > 0; }

// Marks the calling thread as running render commands for the scope's lifetime. Scopes nest.
class RenderCommandScope {
public:
    RenderCommandScope() { MainThreadDetail::t_RenderCommandDepth++; }
    ~RenderCommandScope() { MainThreadDetail::t_RenderCommandDepth--; }
    RenderCommandScope(const RenderCommandScope&) = delete;
    RenderCommandScope& operator=(const RenderCommandScope&) = delete;
};

} // namespace Tovin
