#pragma once

#include <atomic>
#include <thread>

namespace Tovin::Audio::DSP {

// The lock between a spatializer node's gain writers. Writers almost never meet (the spatializer writes on
// the audio thread; only tests and teardown write from elsewhere), so taking it is one exchange and
// releasing it one store, where a mutex pays a call and a second atomic operation each time. A writer that
// finds it taken yields until it is free.
class SpatializerWriteLock {
public:
    void lock()
    {
        while (m_Taken.exchange(true, std::memory_order_acquire))
            while (m_Taken.load(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    void unlock() { m_Taken.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_Taken{false};
};

} // namespace Tovin::Audio::DSP
