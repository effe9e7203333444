/*
 * Keeps the main thread's id in one relaxed atomic, so threads can compare themselves with it
 * without a lock.
 */
#include "Tovin/Core/MainThread.h"

#include <atomic>
#include <cstdint>

namespace Tovin {

namespace {
    std::atomic<std::thread::id> s_MainThread { std::this_thread::get_id() };
}

bool IsMainThread() { return std::this_thread::get_id() == s_MainThread.load(std::memory_order_relaxed); }

void SetMainThread(std::thread::id id) { s_MainThread.store(id, std::memory_order_relaxed); }

} // namespace Tovin
