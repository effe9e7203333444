#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "Tovin/Core/Ref.h"
#include "Tovin/Core/Timestep.h"

namespace Tovin {

namespace Audio {

    // One job of the audio thread. The name is not copied: it must be a string literal.
    struct AudioFunctionCallback {
        std::function<void()> Job;
        const char* Name = "UKNOWN";
    };

    // Lets a thread other than the audio thread wait until the audio thread has run every job that this
    // thread posted before Begin. Never used on the audio thread, nor while AudioThread::Stop may run.
    class AudioThreadFence {
    public:
        // Its reference count is the number of this fence's jobs posted and not yet run; nothing holds it
        // through a Ref, the fence deletes it.
        class Counter : public RefCounted {};

        AudioThreadFence();
        ~AudioThreadFence();
        AudioThreadFence(const AudioThreadFence&) = delete;
        AudioThreadFence& operator=(const AudioThreadFence&) = delete;

        // Posts the fence job when the thread runs. A full queue is asked again every millisecond; when
        // the thread stops meanwhile nothing is left pending.
        void Begin();
        // Returns once the fence's job has run.
        void Wait() const;

    private:
        Counter* m_Counter;
    };

} // namespace Audio

// The one worker on which the audio engine runs: jobs are taken in ticks of about 10 ms, each followed
// by one call of the update hook. Static state, one set per process. Start and Stop run on one thread
// other than the audio thread; AddTask runs on any thread while the thread runs.
class AudioThread {
public:
    static constexpr size_t TaskQueueCapacity = 16384;
    using UpdateHook = void (*)(void* context, Timestep timestep);

    // False, changing nothing, when it already runs.
    static bool Start();
    // False when stopped. Jobs still queued are destroyed without being run.
    static bool Stop();
    static bool IsRunning();

    // Posts the job; a job the queue refuses, or one posted while the thread is stopped, is dropped with
    // an error.
    static void AddTask(std::function<void()> job, const char* name);
    // AddTask that tells whether the queue took the job.
    static bool TryAddTask(std::function<void()> job, const char* name);

    // Linux thread id of the audio thread; 0 before the first Start, kept after Stop.
    static uint32_t GetThreadID();
    static bool IsAudioThread();

    // Installed before Start; called once per tick with the duration of the previous tick (0 s first).
    static void SetUpdateHook(void* context, UpdateHook hook);

    // Test seams. The clock gives the tick's time and performs its sleep; null functions restore the
    // steady clock. The refusal predicate makes the queue refuse the posts it returns true for.
    struct Clock {
        std::function<std::chrono::steady_clock::time_point()> Now;
        std::function<void(std::chrono::milliseconds)> Sleep;
    };
    static void SetClockForTesting(Clock clock);
    static void SetRefusalForTesting(std::function<bool(const char* name)> refuse);
};

} // namespace Tovin
