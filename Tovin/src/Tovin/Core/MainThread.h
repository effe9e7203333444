#pragma once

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
bool IsRenderCommandThread();

// Marks the calling thread as running render commands for the scope's lifetime. Scopes nest.
class RenderCommandScope {
public:
    RenderCommandScope();
    ~RenderCommandScope();
    RenderCommandScope(const RenderCommandScope&) = delete;
    RenderCommandScope& operator=(const RenderCommandScope&) = delete;
};

} // namespace Tovin
