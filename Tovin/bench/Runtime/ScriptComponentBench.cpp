#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "BenchRuntime.h"
#include "Brenn/Type.h"
#include "Brenn/TypeCode.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;

namespace {

constexpr int32_t kCalls = 1000;

// A scene with a live entity and a destroyed one, the scripts' scene context for each run, and the managed
// loops of Bench.TransformLoops over them; made by the first benchmark that needs them and kept until the
// process ends.
struct TransformLoops {
    using Loop = float (*)(int32_t);
    Ref<Scene> TheScene;
    UUID Live = 0, Stale = 0;
    Loop Read = nullptr, Write = nullptr, ReadStale = nullptr;
    // The same loops over the empty calls of their shapes (Bench.EmptyCalls).
    Loop ReadEmpty = nullptr, WriteEmpty = nullptr, ReadStaleEmpty = nullptr;

    static TransformLoops* Get(benchmark::State& state)
    {
        static TransformLoops* s_Loops = [] {
            auto* loops = new TransformLoops;
            loops->Start();
            return loops;
        }();
        if (!s_Loops->Read || !s_Loops->Write || !s_Loops->ReadStale || !s_Loops->ReadEmpty || !s_Loops->WriteEmpty ||
            !s_Loops->ReadStaleEmpty) {
            const std::string& error = Bench::StartScriptRuntime();
            state.SkipWithError(error.empty() ? "Bench.TransformLoops gave no loops" : error.c_str());
            return nullptr;
        }
        return s_Loops;
    }

    void Start()
    {
        if (!Bench::StartScriptRuntime().empty())
            return;
        // The same UUIDs in every run: with random ones the UUID map's layout, and so the length of the
        // probe that finds the destroyed entity missing, changed from one run to the next, and with it the
        // baseline's failed lookups, by three times.
        TheScene = Ref<Scene>::Create("Bench");
        uint64_t seed = 0x5EED;
        auto nextID = [&seed] {
            uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return UUID(z ^ (z >> 31));
        };
        for (int i = 0; i < 1000; i++)
            TheScene->CreateEntityWithID(nextID(), EntityDomain::Client, "Filler");
        Live = TheScene->CreateEntityWithID(nextID(), EntityDomain::Client, "Live").GetUUID();
        Entity gone = TheScene->CreateEntityWithID(nextID(), EntityDomain::Client, "Gone");
        Stale = gone.GetUUID();
        TheScene->DestroyEntity(gone);
        Bench::SceneContextScope context(TheScene);
        Brenn::Type* type = Bench::FindType("Bench.TransformLoops");
        if (!type)
            return;
        const uint64_t live = Live, stale = Stale;
        const void* arguments[] = {&live, &stale};
        const int32_t codes[] = {int32_t(Brenn::TypeCode::UInt64), int32_t(Brenn::TypeCode::UInt64)};
        type->InvokeStaticMethodRaw("Setup", arguments, codes, 2, nullptr);
        Read = reinterpret_cast<Loop>(Bench::GetFunctionPointer("Bench.TransformLoops", "ReadPointer"));
        Write = reinterpret_cast<Loop>(Bench::GetFunctionPointer("Bench.TransformLoops", "WritePointer"));
        ReadStale = reinterpret_cast<Loop>(Bench::GetFunctionPointer("Bench.TransformLoops", "ReadStalePointer"));
        ReadEmpty = reinterpret_cast<Loop>(Bench::GetFunctionPointer("Bench.TransformLoops", "ReadEmptyPointer"));
        WriteEmpty = reinterpret_cast<Loop>(Bench::GetFunctionPointer("Bench.TransformLoops", "WriteEmptyPointer"));
        ReadStaleEmpty = reinterpret_cast<Loop>(Bench::GetFunctionPointer("Bench.TransformLoops", "ReadStaleEmptyPointer"));
        // Each loop runs its optimised code before the first timing.
        const Loop all[] = {Read, Write, ReadStale, ReadEmpty, WriteEmpty, ReadStaleEmpty};
        for (Loop loop : all)
            if (!loop)
                return;
        for (int round = 0; round < 3; round++) {
            for (int call = 0; call < 100; call++)
                for (Loop loop : all)
                    benchmark::DoNotOptimize(loop(kCalls));
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }
};

// One of the loops per iteration, in their scene.
void RunManagedLoop(benchmark::State& state, TransformLoops::Loop TransformLoops::*loop)
{
    TransformLoops* loops = TransformLoops::Get(state);
    if (!loops)
        return;
    Bench::SceneContextScope context(loops->TheScene);
    for (auto _ : state)
        benchmark::DoNotOptimize((loops->*loop)(kCalls));
    state.SetItemsProcessed(state.iterations() * kCalls);
}

// What a generated getter does, from C++: the UUID lookup, the pool lookup and the copy.
void RunNativeReads(benchmark::State& state, UUID id)
{
    TransformLoops* loops = TransformLoops::Get(state);
    if (!loops)
        return;
    const Scene& scene = *loops->TheScene;
    for (auto _ : state) {
        float sum = 0.0f;
        for (int32_t i = 0; i < kCalls; i++) {
            benchmark::DoNotOptimize(id);
            Entity entity = scene.TryGetEntityWithUUID(id);
            if (entity.IsValid())
                if (const auto* transform = entity.TryGetComponent<TransformComponent>())
                    sum += transform->Translation.x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

} // namespace

static void ScriptComponentGet_Baseline(benchmark::State& state)
{
    if (TransformLoops* loops = TransformLoops::Get(state))
        RunNativeReads(state, loops->Live);
}
BENCHMARK(ScriptComponentGet_Baseline)->Name("ScriptComponentGet/Baseline");

// The C# loop over an empty call of the getter's shape: the transition the subject pays, without the engine.
static void ScriptComponentGet_EmptyCall(benchmark::State& state)
{
    RunManagedLoop(state, &TransformLoops::ReadEmpty);
}
BENCHMARK(ScriptComponentGet_EmptyCall)->Name("ScriptComponentGet/Baseline.EmptyCall");

// A C# loop of TransformComponent.Translation reads through the generated body.
static void ScriptComponentGet_Subject(benchmark::State& state)
{
    state.SetLabel("limit.EmptyCall=1.5");
    RunManagedLoop(state, &TransformLoops::Read);
}
BENCHMARK(ScriptComponentGet_Subject)->Name("ScriptComponentGet/Subject");

static void ScriptComponentSet_Baseline(benchmark::State& state)
{
    TransformLoops* loops = TransformLoops::Get(state);
    if (!loops)
        return;
    Scene& scene = *loops->TheScene;
    for (auto _ : state) {
        for (int32_t i = 0; i < kCalls; i++) {
            UUID id = loops->Live;
            benchmark::DoNotOptimize(id);
            Entity entity = scene.TryGetEntityWithUUID(id);
            if (entity.IsValid())
                if (auto* transform = entity.TryGetComponent<TransformComponent>())
                    transform->Translation = {float(i), 0.0f, 0.0f};
        }
    }
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(ScriptComponentSet_Baseline)->Name("ScriptComponentSet/Baseline");

static void ScriptComponentSet_EmptyCall(benchmark::State& state)
{
    RunManagedLoop(state, &TransformLoops::WriteEmpty);
}
BENCHMARK(ScriptComponentSet_EmptyCall)->Name("ScriptComponentSet/Baseline.EmptyCall");

// Writes of an entity without a body: the sync after each finds none.
static void ScriptComponentSet_Subject(benchmark::State& state)
{
    state.SetLabel("limit.EmptyCall=1.5");
    RunManagedLoop(state, &TransformLoops::Write);
}
BENCHMARK(ScriptComponentSet_Subject)->Name("ScriptComponentSet/Subject");

static void ScriptCallStaleEntity_Baseline(benchmark::State& state)
{
    if (TransformLoops* loops = TransformLoops::Get(state))
        RunNativeReads(state, loops->Stale);
}
BENCHMARK(ScriptCallStaleEntity_Baseline)->Name("ScriptCallStaleEntity/Baseline");

static void ScriptCallStaleEntity_EmptyCall(benchmark::State& state)
{
    RunManagedLoop(state, &TransformLoops::ReadStaleEmpty);
}
BENCHMARK(ScriptCallStaleEntity_EmptyCall)->Name("ScriptCallStaleEntity/Baseline.EmptyCall");

// Reads of a destroyed entity, each reported to the repeat limit, which writes one line a second.
static void ScriptCallStaleEntity_Subject(benchmark::State& state)
{
    state.SetLabel("limit.EmptyCall=3");
    RunManagedLoop(state, &TransformLoops::ReadStale);
}
BENCHMARK(ScriptCallStaleEntity_Subject)->Name("ScriptCallStaleEntity/Subject");
