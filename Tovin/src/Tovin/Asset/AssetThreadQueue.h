#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <queue>
#include <string>
#include <thread>
#include <utility>

#include "Tovin/Core/Thread.h"

namespace Tovin {

// The worker thread of an asset system and the queue of requests it serves. The thread runs passes until
// stopped: the owner's per-pass work, then every queued request in the order queued, then a wait for the
// next request (or, with a wake interval, at most that long). Stopping lets the request in hand finish;
// requests still queued are not served. Everything but the pass itself runs on the owner's thread; the
// owner stops the queue before anything the pass or the handler touch goes away.
template <typename Request>
class AssetThreadQueue {
public:
    explicit AssetThreadQueue(std::string name) : m_Thread(std::move(name)) {}
    ~AssetThreadQueue() { StopAndWait(); }

    AssetThreadQueue(const AssetThreadQueue&) = delete;
    AssetThreadQueue& operator=(const AssetThreadQueue&) = delete;

    // Starts the thread. handle(request) serves one request; pass() runs at the start of every pass.
    template <typename Handle, typename Pass>
    void Start(Handle handle, Pass pass, std::optional<std::chrono::milliseconds> wakeInterval)
    {
        m_Thread.Dispatch([this, handle = std::move(handle), pass = std::move(pass), wakeInterval]() mutable {
            Run(handle, pass, wakeInterval);
        });
        m_Thread.SetName(m_Thread.GetName());
    }

    // Any thread, the worker included.
    void Push(const Request& request)
    {
        {
            std::scoped_lock lock(m_Mutex);
            m_Queue.push(request);
        }
        m_Condition.notify_one();
    }

    // Lets the request in hand finish and joins the thread; the queue keeps what was not served.
    void StopAndWait()
    {
        {
            // Cleared under the queue mutex: the thread tests Running and starts waiting under the same
            // mutex, so the wake-up below cannot fall between the two.
            std::scoped_lock lock(m_Mutex);
            m_Running = false;
        }
        m_Condition.notify_all();
        m_Thread.Join();
    }

    // Drops the requests still queued.
    void Clear()
    {
        std::scoped_lock lock(m_Mutex);
        m_Queue = {};
    }

    bool IsRunning() const { return m_Running; }
    std::thread::id GetThreadID() const { return m_Thread.GetID(); }

private:
    template <typename Handle, typename Pass>
    void Run(Handle& handle, Pass& pass, std::optional<std::chrono::milliseconds> wakeInterval)
    {
        while (m_Running) {
            pass();
            Request request;
            while (Take(request))
                handle(request);

            std::unique_lock lock(m_Mutex);
            auto woken = [this] { return !m_Running || !m_Queue.empty(); };
            if (wakeInterval)
                m_Condition.wait_for(lock, *wakeInterval, woken);
            else
                m_Condition.wait(lock, woken);
        }
    }

    bool Take(Request& request)
    {
        std::scoped_lock lock(m_Mutex);
        if (m_Queue.empty() || !m_Running)
            return false;
        request = std::move(m_Queue.front());
        m_Queue.pop();
        return true;
    }

    Thread m_Thread;
    std::atomic<bool> m_Running = true;
    std::mutex m_Mutex;
    std::condition_variable m_Condition;
    std::queue<Request> m_Queue;
};

} // namespace Tovin
