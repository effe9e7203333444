/*
 * Measures what TimeManager costs on top of the callbacks it runs. A fixture registers ten small
 * summing tasks on two runners; the tick baseline calls them from a list flattened beforehand, and
 * the tick benchmark lets the manager do it. The update pair then takes Tick itself as its
 * baseline, so its ratio shows what Update adds around a tick.
 */
#include <array>
#include <vector>

#include <benchmark/benchmark.h>

#include "Tovin/Core/TimeManager.h"

using namespace Tovin;

namespace {
    constexpr int TaskCount = 10;

    struct Work {
        std::array<float, 256> Values {};
        float Sum = 0.0f;
    };

    // The manager passes user data untyped, so each task must be registered with a pointer to a
    // Work. Storing the sum and marking it as used keeps the loop from being optimised away.
    void SumValues(void* userData, const StepContext*)
    {
        auto* work = static_cast<Work*>(userData);
        float sum = 0.0f;
        for (float value : work->Values)
            sum += value;
        work->Sum = sum;
        benchmark::DoNotOptimize(work->Sum);
    }

    // The tasks are registered with pointers into the Tasks array, so a fixture must stay where it
    // was constructed; a copied or moved one would still point at the old array.
    struct Fixture {
        std::array<Work, TaskCount> Tasks;
        TimeManager Manager;

        Fixture()
        {
            for (int i = 0; i < TaskCount; i++)
                Tasks[i].Values.fill(float(i));
            // Two runners of the same rate: both fire on every tick.
            Manager.AddRunner(64.0, "A");
            Manager.AddRunner(64.0, "B");
            Manager.BeginTaskBatch();
            for (int i = 0; i < TaskCount; i++)
                Manager.AddTask(TimeTask { { "", 0.0, uint8_t(i % 2), false }, i % 5, 0, &Tasks[i], &SumValues });
            Manager.EndTaskBatch();
        }
    };

    // The same callbacks in the order a tick runs them, called from a prepared list.
    void RunPrepared(const std::vector<TimeManager::PhaseEntry>& entries, const RunnerTiming* timing)
    {
        for (const TimeManager::PhaseEntry& entry : entries) {
            StepContext context { timing[entry.RunnerIndex].StepNanoseconds, entry.RunnerIndex, timing };
            entry.Callback(entry.UserData, &context);
        }
    }

    // Copies the entries phase by phase into one vector, so the baseline's loop reads no phase
    // table.
    std::vector<TimeManager::PhaseEntry> PreparedOrder(const TimeManager& manager)
    {
        std::vector<TimeManager::PhaseEntry> entries;
        for (int32_t phase = 0; phase < TimeManager::PhaseCount; phase++)
            for (const auto& entry : manager.GetPhaseTable(phase, 3))
                entries.push_back(entry);
        return entries;
    }
}

static void TimeManagerTick_Baseline(benchmark::State& state)
{
    Fixture fixture;
    std::vector<TimeManager::PhaseEntry> entries = PreparedOrder(fixture.Manager);
    for (auto _ : state)
        RunPrepared(entries, fixture.Manager.GetTiming().data());
}
BENCHMARK(TimeManagerTick_Baseline)->Name("TimeManagerTick/Baseline");

static void TimeManagerTick_Tick(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
        fixture.Manager.Tick();
    state.SetLabel("limit=1.3");
}
BENCHMARK(TimeManagerTick_Tick)->Name("TimeManagerTick/Tick");

static void TimeManagerUpdate_Baseline(benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
        fixture.Manager.Tick();
}
BENCHMARK(TimeManagerUpdate_Baseline)->Name("TimeManagerUpdate/Baseline");

static void TimeManagerUpdate_Update(benchmark::State& state)
{
    Fixture fixture;
    // The step used below, 1/64 = 0.015625, is a power of two and exact in float, so no rounding
    // error builds up against the runners' rate of 64.
    fixture.Manager.SetSimulationMode(SceneTimeMode::LowPerformanceDeterministic);
    // Frames of exactly one step: every update runs one tick.
    for (auto _ : state)
        fixture.Manager.Update(Timestep(1.0f / 64.0f));
    state.SetLabel("limit=1.5");
}
BENCHMARK(TimeManagerUpdate_Update)->Name("TimeManagerUpdate/Update");
