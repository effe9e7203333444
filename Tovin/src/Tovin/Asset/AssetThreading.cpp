#include "Tovin/Asset/AssetThreading.h"

#include <atomic>

#include "Tovin/Core/Application.h"

namespace Tovin::AssetThreading {

namespace {
    std::atomic<std::thread::id> s_MainThread { std::this_thread::get_id() };
}

bool IsMainThread()
{
    if (Application::HasInstance())
        return Application::IsMainThread();
    return std::this_thread::get_id() == s_MainThread.load(std::memory_order_relaxed);
}

void SetMainThread(std::thread::id id) { s_MainThread.store(id, std::memory_order_relaxed); }

PerformanceProfiler* GetProfiler()
{
    return Application::HasInstance() ? Application::Get().GetPerformanceProfiler() : nullptr;
}

} // namespace Tovin::AssetThreading
