/*
 * Times three Brenn operations, each beside a baseline doing similar work: a managed method
 * invoked by name against a direct function pointer call, String::New against malloc and widening,
 * and StableVector inserts against std::deque. The two ManagedTick benchmarks share one
 * ManagedFixture on the engine's host; the others do not use it.
 */
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "Brenn/Assembly.h"
#include "Brenn/HostInstance.h"
#include "Brenn/ManagedObject.h"
#include "Brenn/StableVector.h"
#include "Brenn/String.h"
#include "Brenn/TypeCode.h"
#include "BenchRuntime.h"
#include "Tovin/Script/ScriptEngine.h"

using namespace Brenn;

namespace {

// The C# fixture of the host's tests in a load context of its own on the engine's running host, loaded by
// the first benchmark that needs it and kept until the process ends.
struct ManagedFixture {
    // Allocated with new and left alive, since ticker and tickUnmanaged come from the assembly
    // loaded through it.
    AssemblyLoadContext* context = nullptr;
    ManagedObject ticker;
    // Doubles as the ready flag: Start sets it last, and while it is null, error holds the reason.
    void (*tickUnmanaged)(float) = nullptr;
    std::string error;

    static ManagedFixture* Get(benchmark::State& state)
    {
        // Start runs once even if it fails; a later benchmark is then skipped with the same error.
        static ManagedFixture* s_Fixture = [] {
            auto* fixture = new ManagedFixture;
            fixture->Start();
            return fixture;
        }();
        if (!s_Fixture->tickUnmanaged) {
            state.SkipWithError(s_Fixture->error.c_str());
            return nullptr;
        }
        return s_Fixture;
    }

    void Start()
    {
        error = Tovin::Bench::StartScriptRuntime();
        // The host is dereferenced next, so a failed runtime start has to leave here.
        if (!error.empty())
            return;
        HostInstance& host = *Tovin::ScriptEngine::GetInstance().GetHost();
        const std::filesystem::path fixture = std::filesystem::path(TV_BENCH_FIXTURE_DIR) / "Brenn.TestFixture.dll";
        context = new AssemblyLoadContext(host.CreateAssemblyLoadContext("BenchContext", fixture.parent_path().string()));
        ManagedAssembly& assembly = context->LoadAssembly(fixture.string());
        if (assembly.GetLoadStatus() != AssemblyLoadStatus::Success) {
            error = "Brenn.TestFixture.dll did not load from " + fixture.string();
            return;
        }
        ticker = assembly.GetType("Brenn.TestFixture.Ticker").CreateInstanceRaw(nullptr, nullptr, 0);
        void* pointer = nullptr;
        assembly.GetType("Brenn.TestFixture.Greeter").InvokeStaticMethodRaw("GetTickUnmanaged", nullptr, nullptr, 0, &pointer);
        tickUnmanaged = reinterpret_cast<void (*)(float)>(pointer);
        if (!tickUnmanaged)
            error = "Greeter.GetTickUnmanaged gave no function pointer";
    }
};

// A C# method marked for unmanaged callers, called through its function pointer.
void ManagedTick_Baseline(benchmark::State& state)
{
    ManagedFixture* fixture = ManagedFixture::Get(state);
    if (!fixture)
        return;
    float dt = 0.016f;
    for (auto _ : state) {
        fixture->tickUnmanaged(dt);
        // Makes the compiler treat dt as used and possibly changed, so it cannot assume a constant
        // argument on the next pass.
        benchmark::DoNotOptimize(dt);
    }
}
BENCHMARK(ManagedTick_Baseline)->Name("ManagedTick/Baseline");

// Ticker.Tick(float) on an object through the host's invoke, the method cached after the first call.
void ManagedTick_Subject(benchmark::State& state)
{
    state.SetLabel("limit=20");
    ManagedFixture* fixture = ManagedFixture::Get(state);
    if (!fixture)
        return;
    float dt = 0.016f;
    // Arguments go by address, with the type code at the same index in codes; the count passed to
    // the call must match both arrays.
    const void* arguments[] = {&dt};
    const int32_t codes[] = {int32_t(TypeCode::Single)};
    // Untimed, so finding the method by name stays out of the results.
    fixture->ticker.InvokeMethodRaw("Tick", arguments, codes, 1);
    for (auto _ : state)
        fixture->ticker.InvokeMethodRaw("Tick", arguments, codes, 1);
}
BENCHMARK(ManagedTick_Subject)->Name("ManagedTick/Subject");

constexpr char kAscii32[] = "Tovin.Scripts.PlayerController.x";
// 32 characters and the terminator. It guards the literal 32 in both string views below: editing
// the text to another length stops the build.
static_assert(sizeof(kAscii32) == 33);

void NewString_Baseline(benchmark::State& state)
{
    const std::string_view text(kAscii32, 32);
    for (auto _ : state) {
        // Room for the terminator too: (32 + 1) * 2 = 66 bytes.
        auto* wide = static_cast<char16_t*>(std::malloc((text.size() + 1) * sizeof(char16_t)));
        // One byte becomes one UTF-16 unit, which is right for ASCII only. Going through unsigned
        // char keeps a byte above 127 from being sign-extended.
        for (size_t i = 0; i < text.size(); ++i)
            wide[i] = char16_t(static_cast<unsigned char>(text[i]));
        wide[text.size()] = u'\0';
        // Lets the pointer escape, so the compiler cannot drop the unused allocation and its free.
        benchmark::DoNotOptimize(wide);
        std::free(wide);
    }
}
BENCHMARK(NewString_Baseline)->Name("NewString/Baseline");

void NewString_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.5");
    const std::string_view text(kAscii32, 32);
    for (auto _ : state) {
        String string = String::New(text);
        benchmark::DoNotOptimize(string.m_String);
        // Freed inside the timed loop, as in the baseline, so both sides pay for allocation and
        // release.
        string.Free();
    }
}
BENCHMARK(NewString_Subject)->Name("NewString/Subject");

// A record of the size the script engine's instance store keeps.
struct Record {
    // With 8-byte pointers a record is 8 + 8 + 16 = 32 bytes, so 4096 of them hold 128 KiB.
    uint64_t Id = 0;
    void* Handle = nullptr;
    uint64_t Extra[2] = {};
};
constexpr uint32_t kRecords = 4096;

void StableInsert_Baseline(benchmark::State& state)
{
    for (auto _ : state) {
        // Built anew in each iteration, so the time covers growth from empty and the destruction
        // as well as the inserts.
        std::deque<Record> records;
        for (uint32_t i = 0; i < kRecords; ++i)
            records.push_back(Record{i});
        benchmark::DoNotOptimize(&records.back());
    }
}
BENCHMARK(StableInsert_Baseline)->Name("StableInsert/Baseline");

void StableInsert_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.5");
    for (auto _ : state) {
        StableVector<Record> records;
        for (uint32_t i = 0; i < kRecords; ++i)
            records.Insert(Record{i});
        // Index 4095 is the last record, which relies on inserts into a fresh container filling
        // the slots in order.
        benchmark::DoNotOptimize(&records[kRecords - 1]);
    }
}
BENCHMARK(StableInsert_Subject)->Name("StableInsert/Subject");

} // namespace
