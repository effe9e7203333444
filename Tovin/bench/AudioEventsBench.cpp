#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "Tovin/Audio/AudioEventsManager.h"
#include "Tovin/Audio/AudioTaskQueueTraits.h"
#include "Tovin/Audio/AudioThread.h"

using namespace Tovin;

namespace {

constexpr int JobCount = 16384;

// The same records through a queue of the same traits and the same two threads: this thread enqueues all
// of them while the consumer waits, then the consumer takes them in bulk and runs them. What the subject
// adds is the audio thread's own work: the post checks, the ticks and the record handling.
void AudioThreadPost_Baseline(benchmark::State& state)
{
    moodycamel::ConcurrentQueue<Audio::AudioFunctionCallback, Audio::TaskQueueTraits> queue(AudioThread::TaskQueueCapacity, 2, 4);
    std::atomic<int> run = 0;
    std::atomic<bool> go = false, stop = false;
    std::thread consumer([&] {
        std::vector<Audio::AudioFunctionCallback> batch(JobCount);
        while (!stop.load()) {
            if (!go.load())
                continue;
            const size_t count = queue.try_dequeue_bulk(batch.begin(), batch.size());
            for (size_t i = 0; i < count; ++i) {
                batch[i].Job();
                batch[i].Job = nullptr;
            }
        }
    });
    int expected = 0;
    for (auto _ : state) {
        go = false;
        for (int i = 0; i < JobCount; ++i)
            queue.try_enqueue(Audio::AudioFunctionCallback { [&run] { run.fetch_add(1, std::memory_order_relaxed); }, "Job" });
        expected += JobCount;
        go = true;
        while (run.load(std::memory_order_acquire) < expected) {
        }
    }
    stop = true;
    consumer.join();
}
BENCHMARK(AudioThreadPost_Baseline)->Name("AudioThreadPost/Baseline")->UseRealTime();

// Posting from this thread, then waiting until the audio thread ran them. The clock seam makes every tick
// look 10 ms long, so the thread never sleeps and the wait measures the jobs, not the tick rate; a job
// (posted by another thread) holds the thread while the posts go in, so posting and running do not fight over the queue (as in the
// baseline, which does one after the other).
void AudioThreadPost_Subject(benchmark::State& state)
{
    std::atomic<int64_t> fakeMicros = 0;
    AudioThread::SetClockForTesting({ [&fakeMicros] {
                                         return std::chrono::steady_clock::time_point(
                                             std::chrono::microseconds(fakeMicros.fetch_add(10000)));
                                     },
                                      [](std::chrono::milliseconds) {} });
    AudioThread::Start();
    std::atomic<int> run = 0;
    std::atomic<int> holding = 0; // 1: the hold job runs; 2: released
    int expected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        holding = 0;
        // Posted from another thread, so that it takes no room from this thread's producer in the queue.
        std::thread([&holding] {
            AudioThread::AddTask([&holding] {
                holding = 1;
                while (holding.load() != 2) {
                }
            }, "Hold");
        }).join();
        while (holding.load() != 1) {
        }
        state.ResumeTiming();
        for (int i = 0; i < JobCount; ++i)
            AudioThread::AddTask([&run] { run.fetch_add(1, std::memory_order_relaxed); }, "Job");
        expected += JobCount;
        holding = 2;
        while (run.load(std::memory_order_acquire) < expected) {
        }
    }
    AudioThread::Stop();
    AudioThread::SetClockForTesting({});
    state.SetLabel("limit=1.5");
}
BENCHMARK(AudioThreadPost_Subject)->Name("AudioThreadPost/Subject")->UseRealTime();

constexpr int TriggerCount = 1000;

Ref<SoundConfig>& Target()
{
    static Ref<SoundConfig> target = SoundConfig::Create();
    return target;
}

// The handler and AddSource calls that 1,000 one-Play triggers come to, made by hand.
void AudioEventsUpdate_Baseline(benchmark::State& state)
{
    Audio::AudioActionHandlers handlers;
    int32_t next = 0;
    handlers.PlayOnObject = [&next](UUID, Audio::EventID, const Ref<SoundConfig>&) { return next++; };
    std::vector<Audio::EventInfo> infos(TriggerCount);
    std::optional<Audio::EventRegistry> registry;
    for (auto _ : state) {
        state.PauseTiming();
        registry.reset(); // the previous iteration's events go outside the timed part
        infos.assign(TriggerCount, {});
        registry.emplace();
        for (Audio::EventInfo& info : infos) {
            Audio::TriggerCommand trigger;
            trigger.Actions = { { Audio::EActionType::Play, Target() } };
            info.Command = std::make_shared<Audio::Command>(std::move(trigger));
            registry->AddEvent(info);
        }
        state.ResumeTiming();
        for (Audio::EventInfo& info : infos) {
            auto& action = std::get<Audio::TriggerCommand>(*info.Command).Actions[0];
            const int32_t source = handlers.PlayOnObject(info.ObjectID, info.ID, action.Target);
            registry->AddSource(info.ID, uint32_t(source));
            action.Handled = true;
        }
    }
}
BENCHMARK(AudioEventsUpdate_Baseline)->Name("AudioEventsUpdate/Baseline");

void AudioEventsUpdate_Subject(benchmark::State& state)
{
    Audio::AudioActionHandlers handlers;
    int32_t next = 0;
    handlers.PlayOnObject = [&next](UUID, Audio::EventID, const Ref<SoundConfig>&) { return next++; };
    std::optional<Audio::AudioEventsManager> manager;
    for (auto _ : state) {
        state.PauseTiming();
        manager.reset(); // the previous iteration's events go outside the timed part, as in the baseline
        manager.emplace();
        manager->SetActionHandlers(handlers);
        for (int i = 0; i < TriggerCount; ++i) {
            Audio::TriggerCommand trigger;
            trigger.Actions = { { Audio::EActionType::Play, Target() } };
            Audio::EventInfo info;
            info.Command = std::make_shared<Audio::Command>(std::move(trigger));
            manager->CreateEvent(info);
            manager->QueueEvent(info);
        }
        state.ResumeTiming();
        manager->Update();
    }
    state.SetLabel("limit=1.5");
}
BENCHMARK(AudioEventsUpdate_Subject)->Name("AudioEventsUpdate/Subject");

} // namespace
