#include <atomic>
#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

#include "Tovin/Core/ExternalActionGate.h"

using namespace Tovin;

namespace {

// The client's side of a ping-pong: it waits for the step to finish, then gives the next action.
struct Client {
    std::atomic<uint32_t> StepsDone = 0;
    std::atomic<bool> Quit = false;

    template <typename Signal>
    void Run(Signal&& signal)
    {
        uint32_t seen = 0;
        signal();
        while (true) {
            StepsDone.wait(seen);
            if (Quit.load())
                return;
            seen = StepsDone.load();
            signal();
        }
    }
    void FinishStep()
    {
        StepsDone.fetch_add(1);
        StepsDone.notify_one();
    }
    void Stop(std::thread& thread)
    {
        Quit.store(true);
        FinishStep();
        thread.join();
    }
};

} // namespace

// One action and one step per iteration over a bare atomic flag.
static void ExternalActionGatePingPong_Baseline(benchmark::State& state)
{
    std::atomic<bool> action = false;
    Client client;
    std::thread thread([&] {
        client.Run([&] {
            action.store(true);
            action.notify_one();
        });
    });
    for (auto _ : state) {
        action.wait(false);
        action.store(false);
        client.FinishStep();
    }
    client.Stop(thread);
}
BENCHMARK(ExternalActionGatePingPong_Baseline)->Name("ExternalActionGatePingPong/Baseline")->UseRealTime();

// The same exchange through the gate: the gate task waits, the client signals.
static void ExternalActionGatePingPong_Gate(benchmark::State& state)
{
    ExternalActionGate::ResetForTesting();
    // A short watchdog period, so that ending the run does not wait for a whole second.
    ExternalActionGate::Clock clock = ExternalActionGate::DefaultClock();
    clock.SleepOnePeriod = [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); };
    ExternalActionGate::SetClock(clock);
    ExternalActionGate::SetActive(true);
    Client client;
    std::thread thread([&] { client.Run([] { ExternalActionGate::SignalActionReady(); }); });
    for (auto _ : state) {
        benchmark::DoNotOptimize(ExternalActionGate::WaitForAction());
        client.FinishStep();
    }
    client.Stop(thread);
    ExternalActionGate::SetActive(false);
    ExternalActionGate::WaitForWatchdogToEnd();
    ExternalActionGate::ResetForTesting();
    state.SetLabel("limit=1.3");
}
BENCHMARK(ExternalActionGatePingPong_Gate)->Name("ExternalActionGatePingPong/Gate")->UseRealTime();
