#include "Tovin/Audio/AudioThread.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include <unistd.h>

#include "Tovin/Audio/AudioTaskQueueTraits.h"
#include "Tovin/Core/Log.h"
#include "Tovin/Core/Thread.h"

namespace Tovin {

namespace {

    using TaskQueue = moodycamel::ConcurrentQueue<Audio::AudioFunctionCallback, Audio::TaskQueueTraits>;

    struct TaskQueueRecord {
        TaskQueue Queue { AudioThread::TaskQueueCapacity, 2, 4 };
        moodycamel::ProducerToken Token { Queue };
    };

    using SteadyClock = std::chrono::steady_clock;

    std::atomic<bool> s_Running = false;
    std::atomic<uint32_t> s_ThreadID = 0;
    std::unique_ptr<std::thread> s_Thread;
    std::unique_ptr<TaskQueueRecord> s_Queue;
    void* s_HookContext = nullptr;
    AudioThread::UpdateHook s_Hook = nullptr;
    SteadyClock::time_point s_TickStart = SteadyClock::now();
    Timestep s_LastTickDuration = 0.0f;
    std::array<Audio::AudioFunctionCallback, AudioThread::TaskQueueCapacity> s_Batch;
    AudioThread::Clock s_Clock;
    std::function<bool(const char*)> s_Refuse;

    SteadyClock::time_point Now() { return s_Clock.Now ? s_Clock.Now() : SteadyClock::now(); }

    void SleepFor(std::chrono::milliseconds duration)
    {
        if (s_Clock.Sleep)
            s_Clock.Sleep(duration);
        else
            std::this_thread::sleep_for(duration);
    }

    // Asked on every post: the system call is made once per thread.
    uint32_t CurrentThreadID()
    {
        thread_local const uint32_t id = uint32_t(gettid());
        return id;
    }

    void Tick()
    {
        s_TickStart = Now();
        const size_t count = s_Queue->Queue.try_dequeue_bulk(s_Batch.begin(), s_Batch.size());
        for (size_t i = 0; i < count; ++i) {
            s_Batch[i].Job();
            s_Batch[i].Job = nullptr;
            s_Batch[i].Name = "UKNOWN";
        }
        if (s_Hook)
            s_Hook(s_HookContext, s_LastTickDuration);

        const auto micros = [] {
            return std::chrono::duration_cast<std::chrono::microseconds>(Now() - s_TickStart).count();
        };
        const float elapsedMs = float(micros()) * 0.001f;
        if (elapsedMs < 10.0f)
            SleepFor(std::chrono::milliseconds(int64_t(10.0f - elapsedMs)));
        s_LastTickDuration = Timestep(float(double(micros()) * 0.001 * 0.001));
    }

    void Body()
    {
        SetCurrentThreadName("Tovin Audio Thread");
        TV_CORE_INFO_TAG("Audio", "Spinning up Audio Thread.");
        while (s_Running)
            Tick();
        TV_CORE_INFO_TAG("Audio", "Audio Thread stopped.");
    }

} // namespace

bool AudioThread::Start()
{
    if (s_Running)
        return false;
    // A process that ends without stopping the thread stops it before the statics it uses are destroyed
    // (a handler registered now runs before the destructors of everything made before it), instead of ending
    // in std::terminate on the joinable thread.
    static const bool s_StopsAtExit = std::atexit([] { AudioThread::Stop(); }) == 0;
    (void)s_StopsAtExit;
    s_Queue = std::make_unique<TaskQueueRecord>();
    // A restarted thread's first tick passes 0, not the length of the last run's final tick.
    s_LastTickDuration = 0.0f;
    s_Running = true;
    // The id is known before the first job can ask for it.
    std::atomic<bool> idStored = false;
    s_Thread = std::make_unique<std::thread>([&idStored] {
        s_ThreadID = CurrentThreadID();
        idStored = true;
        idStored.notify_one();
        Body();
    });
    idStored.wait(false);
    return true;
}

bool AudioThread::Stop()
{
    if (!s_Running)
        return false;
    s_Running = false;
    s_Thread->join();
    s_Thread.reset();
    s_Queue.reset();
    return true;
}

bool AudioThread::IsRunning() { return s_Running; }

void AudioThread::AddTask(std::function<void()> job, const char* name) { TryAddTask(std::move(job), name); }

bool AudioThread::TryAddTask(std::function<void()> job, const char* name)
{
    Audio::AudioFunctionCallback callback { std::move(job), name };
    if (!s_Running || !s_Queue) {
        TV_CORE_ERROR_TAG("AudioThread", "Failed to submit job '{}' to Audio Thread: the audio thread is not running", name);
        return false;
    }
    bool taken = false;
    if (!(s_Refuse && s_Refuse(name))) {
        if (IsAudioThread())
            taken = s_Queue->Queue.try_enqueue(s_Queue->Token, std::move(callback));
        else
            taken = s_Queue->Queue.try_enqueue(std::move(callback));
    }
    if (!taken)
        TV_CORE_ERROR_TAG("AudioThread",
                          "Failed to submit job '{}' to Audio Thread, Task Queue is full. Consider increasing capacity "
                          "of the Task Queue. Current capacity: {}",
                          name, TaskQueueCapacity);
    return taken;
}

uint32_t AudioThread::GetThreadID() { return s_ThreadID; }

bool AudioThread::IsAudioThread() { return CurrentThreadID() == s_ThreadID; }

void AudioThread::SetUpdateHook(void* context, UpdateHook hook)
{
    s_HookContext = context;
    s_Hook = hook;
}

void AudioThread::SetClockForTesting(Clock clock) { s_Clock = std::move(clock); }

void AudioThread::SetRefusalForTesting(std::function<bool(const char*)> refuse) { s_Refuse = std::move(refuse); }

namespace Audio {

    AudioThreadFence::AudioThreadFence() : m_Counter(new Counter()) {}

    AudioThreadFence::~AudioThreadFence()
    {
        Wait();
        delete m_Counter;
    }

    void AudioThreadFence::Begin()
    {
        if (!AudioThread::IsRunning())
            return;
        Wait();
        Counter* counter = m_Counter;
        counter->IncRefCount();
        // A fence job the full queue refused would leave Wait spinning for ever: it is posted again every
        // millisecond until it is taken or the thread stops.
        while (!AudioThread::TryAddTask([counter] { counter->DecRefCount(); }, "AudioThreadFence")) {
            if (!AudioThread::IsRunning()) {
                counter->DecRefCount();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void AudioThreadFence::Wait() const
    {
        // The count is read with acquire: the jobs' releases happen before what follows.
        while (m_Counter->GetRefCount() != 0)
            std::this_thread::yield();
    }

} // namespace Audio

} // namespace Tovin
