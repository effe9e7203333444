#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "BenchRuntime.h"
#include "Brenn/ManagedObject.h"
#include "Brenn/Type.h"
#include "InternalCalls.g.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Scene/Scene.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Tovin;

namespace {

// An entity of a scene with a live Bench.Mover: its Speed field's storage bound to the object, and the
// script's own getter for unmanaged callers with the object's GC handle. Made by the first benchmark that
// needs it and kept until the process ends.
struct BoundMover {
    Ref<Scene> TheScene;
    FieldStorage* Speed = nullptr;
    void* Handle = nullptr;
    float (*GetSpeed)(void*) = nullptr;
    std::string Error;

    static BoundMover* Get(benchmark::State& state)
    {
        static BoundMover* s_Mover = [] {
            auto* mover = new BoundMover;
            mover->Start();
            return mover;
        }();
        if (!s_Mover->Error.empty()) {
            state.SkipWithError(s_Mover->Error.c_str());
            return nullptr;
        }
        return s_Mover;
    }

    void Start()
    {
        Error = Bench::StartScriptRuntime();
        if (!Error.empty())
            return;
        const uint64_t scriptID = Identifier("Bench.Mover").GetHash();
        ScriptEngine& engine = ScriptEngine::GetMutable();
        TheScene = Ref<Scene>::Create("Bench");
        Entity entity = TheScene->CreateEntity("Mover");
        entity.AddComponent<ScriptComponent>().ScriptID = scriptID;
        ScriptStorage& storage = TheScene->GetScriptStorage();
        storage.InitializeEntityStorage(scriptID, entity.GetUUID());
        storage.EntityStorage.at(entity.GetUUID()).Fields.at(Identifier("Bench.Mover.Speed").GetHash()).SetValue(2.5f);
        {
            Bench::SceneContextScope context(TheScene);
            engine.Instantiate(entity.GetUUID(), storage, uint64_t(entity.GetUUID()));
        }
        EntityScriptStorage& script = storage.EntityStorage.at(entity.GetUUID());
        Speed = &script.Fields.at(Identifier("Bench.Mover.Speed").GetHash());
        Handle = script.Instance ? static_cast<Brenn::ManagedObject*>(script.Instance)->GetHandle() : nullptr;
        GetSpeed = reinterpret_cast<float (*)(void*)>(Bench::GetFunctionPointer("Bench.Mover", "GetSpeedPointer"));
        if (!Handle || !GetSpeed)
            Error = "Bench.Mover has no live object or no getter";
        else if (GetSpeed(Handle) != 2.5f || Speed->GetValue<float>() != 2.5f)
            Error = "Bench.Mover's Speed does not read back as written";
    }
};

} // namespace

// The script's getter for unmanaged callers, by the object's GC handle.
static void ScriptBoundGet_Baseline(benchmark::State& state)
{
    BoundMover* mover = BoundMover::Get(state);
    if (!mover)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(mover->GetSpeed(mover->Handle));
}
BENCHMARK(ScriptBoundGet_Baseline)->Name("ScriptBoundGet/Baseline");

// The engine's read of a field bound to its live object.
static void ScriptBoundGet_Subject(benchmark::State& state)
{
    state.SetLabel("limit=12");
    BoundMover* mover = BoundMover::Get(state);
    if (!mover)
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(mover->Speed->GetValue<float>());
}
BENCHMARK(ScriptBoundGet_Subject)->Name("ScriptBoundGet/Subject");

namespace {

constexpr int32_t kNoiseCalls = 1000;

// Managed loops of kNoiseCalls calls of Noise_GetFrequency on one noise object, each timed as a whole.
struct NoiseLoops {
    using Loop = float (*)(int32_t);
    Loop ThroughField = nullptr;
    Loop ThroughLocal = nullptr;
    uint64_t Handle = 0;

    // Both loops are called often enough, with pauses for the runtime's background compiler, that each runs its
    // final (optimised) code before the first benchmark times it: which loop was promoted when otherwise depends
    // on the order the benchmarks run in.
    void WarmUp() const
    {
        if (!ThroughField || !ThroughLocal)
            return;
        for (int round = 0; round < 3; round++) {
            for (int call = 0; call < 100; call++) {
                benchmark::DoNotOptimize(ThroughField(kNoiseCalls));
                benchmark::DoNotOptimize(ThroughLocal(kNoiseCalls));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
    }

    static NoiseLoops* Get(benchmark::State& state)
    {
        static NoiseLoops* s_Loops = [] {
            auto* loops = new NoiseLoops;
            if (Brenn::Type* type = Bench::FindType("Bench.NoiseLoops")) {
                type->InvokeStaticMethodRaw("Setup", nullptr, nullptr, 0, nullptr);
                type->InvokeStaticMethodRaw("Handle", nullptr, nullptr, 0, &loops->Handle);
                loops->ThroughField = reinterpret_cast<Loop>(Bench::GetFunctionPointer("Bench.NoiseLoops", "ThroughFieldPointer"));
                loops->ThroughLocal = reinterpret_cast<Loop>(Bench::GetFunctionPointer("Bench.NoiseLoops", "ThroughLocalPointer"));
                loops->WarmUp();
            }
            return loops;
        }();
        if (!s_Loops->ThroughField || !s_Loops->ThroughLocal || !s_Loops->Handle) {
            const std::string& error = Bench::StartScriptRuntime();
            state.SkipWithError(error.empty() ? "Bench.NoiseLoops gave no loops or no noise object" : error.c_str());
            return nullptr;
        }
        return s_Loops;
    }
};

void RunManagedLoop(benchmark::State& state, NoiseLoops::Loop loop)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(loop(kNoiseCalls));
    state.SetItemsProcessed(state.iterations() * kNoiseCalls);
}

} // namespace

// A C# loop through a function pointer held in a local.
static void NoiseTableCall_Baseline(benchmark::State& state)
{
    if (NoiseLoops* loops = NoiseLoops::Get(state))
        RunManagedLoop(state, loops->ThroughLocal);
}
BENCHMARK(NoiseTableCall_Baseline)->Name("NoiseTableCall/Baseline");

// The same C# loop through the core assembly's InternalCalls field.
static void NoiseTableCall_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.1");
    if (NoiseLoops* loops = NoiseLoops::Get(state))
        RunManagedLoop(state, loops->ThroughField);
}
BENCHMARK(NoiseTableCall_Subject)->Name("NoiseTableCall/Subject");

// The same number of calls from a C++ loop through a function pointer.
static void NoiseManagedCall_Baseline(benchmark::State& state)
{
    NoiseLoops* loops = NoiseLoops::Get(state);
    if (!loops)
        return;
    float (*getFrequency)(uint64_t) = &InternalCalls::Noise_GetFrequency;
    for (auto _ : state) {
        benchmark::DoNotOptimize(getFrequency);
        float sum = 0.0f;
        for (int32_t i = 0; i < kNoiseCalls; i++)
            sum += getFrequency(loops->Handle);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kNoiseCalls);
}
BENCHMARK(NoiseManagedCall_Baseline)->Name("NoiseManagedCall/Baseline");

// The C# loop through the InternalCalls field, against the C++ one.
static void NoiseManagedCall_Subject(benchmark::State& state)
{
    state.SetLabel("limit=8");
    if (NoiseLoops* loops = NoiseLoops::Get(state))
        RunManagedLoop(state, loops->ThroughField);
}
BENCHMARK(NoiseManagedCall_Subject)->Name("NoiseManagedCall/Subject");
