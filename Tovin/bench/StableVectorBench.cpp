#include <cstdint>
#include <deque>

#include <benchmark/benchmark.h>

#include "Brenn/StableVector.h"

namespace {

constexpr uint32_t Appends = 4096; // 16 pages

// A 16-byte slot, as the script engine's object store holds managed-object handles.
struct Handle {
    uint64_t Object = 0;
    uint64_t Type = 0;
};

} // namespace

static void StableVectorAppend_Baseline(benchmark::State& state)
{
    for (auto _ : state) {
        std::deque<Handle> handles;
        for (uint32_t i = 0; i < Appends; i++)
            handles.emplace_back(Handle{i, 1});
        benchmark::DoNotOptimize(handles.back());
    }
}
BENCHMARK(StableVectorAppend_Baseline)->Name("StableVectorAppend/Baseline");

// The object store's locked append: the lock is taken only to add a page.
static void StableVectorAppend_Insert(benchmark::State& state)
{
    for (auto _ : state) {
        Brenn::StableVector<Handle> handles;
        for (uint32_t i = 0; i < Appends; i++)
            benchmark::DoNotOptimize(handles.Insert(Handle{i, 1}).second);
    }
    state.SetLabel("limit=1.5");
}
BENCHMARK(StableVectorAppend_Insert)->Name("StableVectorAppend/Insert");

static void StableVectorAppend_EmplaceBack(benchmark::State& state)
{
    for (auto _ : state) {
        Brenn::StableVector<Handle> handles;
        for (uint32_t i = 0; i < Appends; i++)
            *handles.EmplaceBack().second = Handle{i, 1};
        benchmark::DoNotOptimize(handles[Appends - 1]);
    }
    state.SetLabel("limit=1.5");
}
BENCHMARK(StableVectorAppend_EmplaceBack)->Name("StableVectorAppend/EmplaceBack");
