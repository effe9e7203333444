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

// The scene context with a live entity and a destroyed one, and the managed loops of Bench.TransformLoops
// over them; made by the first benchmark that needs them and kept until the process ends.
struct TransformLoops {
    using Loop = float (*)(int32_t);
    Ref<Scene> TheScene;
    UUID Live = 0, Stale = 0;
    Loop Read = nullptr, Write = nullptr, ReadStale = nullptr;

    static TransformLoops* Get(benchmark::State& state)
    {
        static TransformLoops* s_Loops = [] {
            auto* loops = new TransformLoops;
            loops->Start();
            return loops;
        }();
        if (!s_Loops->Read || !s_Loops->Write || !s_Loops->ReadStale) {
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
        TheScene = Ref<Scene>::Create("Bench");
        for (int i = 0; i < 1000; i++)
            TheScene->CreateEntity("Filler");
        Live = TheScene->CreateEntity("Live").GetUUID();
        Entity gone = TheScene->CreateEntity("Gone");
        Stale = gone.GetUUID();
        TheScene->DestroyEntity(gone);
        ScriptEngine::GetMutable().SetSceneContext(TheScene);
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
        // Each loop runs its optimised code before the first timing.
        for (int round = 0; round < 3 && Read && Write && ReadStale; round++) {
            for (int call = 0; call < 100; call++) {
                benchmark::DoNotOptimize(Read(kCalls));
                benchmark::DoNotOptimize(Write(kCalls));
                benchmark::DoNotOptimize(ReadStale(kCalls));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }
};

void RunManagedLoop(benchmark::State& state, TransformLoops::Loop loop)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(loop(kCalls));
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

// A C# loop of TransformComponent.Translation reads through the generated body.
static void ScriptComponentGet_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.5");
    if (TransformLoops* loops = TransformLoops::Get(state))
        RunManagedLoop(state, loops->Read);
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

// Writes of an entity without a body: the sync after each finds none.
static void ScriptComponentSet_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.5");
    if (TransformLoops* loops = TransformLoops::Get(state))
        RunManagedLoop(state, loops->Write);
}
BENCHMARK(ScriptComponentSet_Subject)->Name("ScriptComponentSet/Subject");

static void ScriptCallStaleEntity_Baseline(benchmark::State& state)
{
    if (TransformLoops* loops = TransformLoops::Get(state))
        RunNativeReads(state, loops->Stale);
}
BENCHMARK(ScriptCallStaleEntity_Baseline)->Name("ScriptCallStaleEntity/Baseline");

// Reads of a destroyed entity, each reported to the repeat limit, which writes one line a second.
static void ScriptCallStaleEntity_Subject(benchmark::State& state)
{
    state.SetLabel("limit=2");
    if (TransformLoops* loops = TransformLoops::Get(state))
        RunManagedLoop(state, loops->ReadStale);
}
BENCHMARK(ScriptCallStaleEntity_Subject)->Name("ScriptCallStaleEntity/Subject");
