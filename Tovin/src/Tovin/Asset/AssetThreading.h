#pragma once

#include <thread>

namespace Tovin::AssetThreading {

// Whether the caller is the main thread, which alone may load into and read the managers' unlocked tables.
// The main thread is the one that ran static initialisation unless SetMainThread named another.
bool IsMainThread();

// Any thread, but only while no manager is in use on another thread (tests mark their own thread).
void SetMainThread(std::thread::id id = std::this_thread::get_id());

} // namespace Tovin::AssetThreading
