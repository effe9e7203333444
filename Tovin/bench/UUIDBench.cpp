#include <benchmark/benchmark.h>

#include <mutex>
#include <random>

#include "Tovin/Core/UUID.h"

// The generator is shared by every thread and so locked; the fair baseline is a draw under an
// uncontended mutex.
static void UUID_Baseline(benchmark::State& state)
{
    std::mt19937_64 engine(std::random_device {}());
    std::mutex mutex;
    for (auto _ : state) {
        std::lock_guard lock(mutex);
        benchmark::DoNotOptimize(engine());
    }
}
BENCHMARK(UUID_Baseline)->Name("UUID/Baseline");

static void UUID_Subject(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(uint64_t(Tovin::UUID()));
    state.SetLabel("limit=1.2");
}
BENCHMARK(UUID_Subject)->Name("UUID/Subject");
