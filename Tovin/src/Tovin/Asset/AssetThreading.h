#pragma once

#include <thread>

namespace Tovin {
class PerformanceProfiler;
}

namespace Tovin::AssetThreading {

// Whether the caller is the main thread, which alone may load into and read the managers' unlocked tables:
// the application's main thread while an application exists, otherwise the thread that ran static
// initialisation unless SetMainThread named another.
bool IsMainThread();

// Names the main thread for processes without an application object (tests, tools). Only while no manager
// is in use on another thread.
void SetMainThread(std::thread::id id = std::this_thread::get_id());

// The application's profiler, or null without an application. Any thread; samples go in under the
// profiler's own mutex.
PerformanceProfiler* GetProfiler();

} // namespace Tovin::AssetThreading
