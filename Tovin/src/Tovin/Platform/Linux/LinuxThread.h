#pragma once

#include <cstdint>
#include <string_view>

#include <pthread.h>

namespace Tovin::LinuxThread {

// Names a thread for debuggers and tools; Linux keeps at most 15 characters, so longer names are cut.
void SetName(pthread_t thread, std::string_view name);

// Pins a thread to the CPUs in the mask, keeping only CPUs this process may run on. Returns false when
// none of them is allowed (the thread is then left as it was).
bool SetAffinity(pthread_t thread, uint64_t mask);

} // namespace Tovin::LinuxThread
