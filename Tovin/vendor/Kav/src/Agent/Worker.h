#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Kav {

class FileServices;
class Settings;

// The agent's background worker: two thread slots under one mutex, a stop flag and the time it was made. Its
// destruction raises the stop flag and the process-wide request-cancel flag and lets a thread still in a slot
// go (detached): such a thread ends by itself once it sees the cancel flag and holds nothing of the worker.
class AgentWorker {
public:
    AgentWorker(Settings& settings, FileServices& fileServices);
    ~AgentWorker();
    AgentWorker(const AgentWorker&) = delete;
    AgentWorker& operator=(const AgentWorker&) = delete;

    std::thread firstThread;
    std::atomic<bool> stopRequested { false };
    const std::chrono::steady_clock::time_point createdAt;
    std::thread secondThread;
    // Guards the two thread slots.
    std::mutex threadsMutex;
    std::condition_variable wake;
    Settings& settings;
    FileServices& fileServices;
};

} // namespace Kav
