/*
 * Times reading one script field of an entity and setting up an entity's ten fields, each against
 * nested standard maps of raw bytes. The subjects call RegisterScript() first, because
 * ScriptStorage is given a script id and the script behind it has to be registered, and they reset
 * the fake scripts when done. The baselines build maps of the same shape from RawField and need no
 * script.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "Tovin/Script/ScriptEngine.h"
#include "Support/FakeScripts.h"

using namespace Tovin;

namespace {

constexpr uint64_t kScript = 900;
constexpr uint32_t kFields = 10;
constexpr uint64_t kEntities = 256;

// A script of ten float fields, each with a 4-byte default.
void RegisterScript()
{
    // The benchmark library may run a function several times to settle its iteration count, so
    // registration starts from a clean slate each time.
    Testing::FakeScripts::Reset();
    ScriptMetadata metadata{"Bench.Mover", {}};
    for (uint32_t id = 1; id <= kFields; id++) {
        const float value = float(id);
        std::vector<uint8_t> bytes(sizeof(value));
        // Stores the float as its own bytes, so field 3 has the four bytes of 3.0f as its default.
        std::memcpy(bytes.data(), &value, sizeof(value));
        metadata.Fields[id] = {"Field" + std::to_string(id), DataType::Float, false, 0, "", bytes};
    }
    Testing::FakeScripts::AddScript(kScript, metadata);
}

// Keeps the bytes in a vector, so a read follows one more pointer after the two map lookups.
struct RawField {
    std::vector<uint8_t> Bytes;
};

void UnboundGet_Baseline(benchmark::State& state)
{
    std::unordered_map<uint64_t, std::unordered_map<uint32_t, RawField>> storage;
    for (uint64_t entity = 1; entity <= kEntities; entity++)
        for (uint32_t id = 1; id <= kFields; id++)
            storage[entity][id].Bytes.assign(4, uint8_t(id));
    uint64_t entity = 1;
    for (auto _ : state) {
        // Both lookups are used without a test for the end: the setup filled entities 1 to 256
        // with fields 1 to 10, and the loop stays within them.
        const RawField& field = storage.find(entity)->second.find(3)->second;
        float value;
        std::memcpy(&value, field.Bytes.data(), sizeof(value));
        benchmark::DoNotOptimize(value);
        // Cycles from 1 to 256 without touching 0: 255 gives 256, and 256 gives 1.
        entity = entity % kEntities + 1;
    }
}
BENCHMARK(UnboundGet_Baseline)->Name("ScriptUnboundGet/Baseline");

void UnboundGet_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.2");
    RegisterScript();
    ScriptStorage storage;
    for (uint64_t entity = 1; entity <= kEntities; entity++)
        storage.InitializeEntityStorage(kScript, UUID(entity));
    uint64_t entity = 1;
    for (auto _ : state) {
        // The same two lookups as the baseline, entity and then field 3, with the typed read in
        // place of the memcpy.
        const float value = storage.EntityStorage.find(UUID(entity))->second.Fields.find(3)->second.GetValue<float>();
        benchmark::DoNotOptimize(value);
        entity = entity % kEntities + 1;
    }
    Testing::FakeScripts::Reset();
}
BENCHMARK(UnboundGet_Subject)->Name("ScriptUnboundGet/Subject");

void InitializeStorage_Baseline(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> defaults(kFields, std::vector<uint8_t>(4, 1));
    for (auto _ : state) {
        // Built anew each turn, so allocating and freeing the ten entries are both timed.
        std::unordered_map<uint32_t, RawField> fields;
        // Field ids start at 1 and the defaults at index 0, hence the id - 1.
        for (uint32_t id = 1; id <= kFields; id++)
            fields[id].Bytes = defaults[id - 1];
        benchmark::DoNotOptimize(fields);
    }
}
BENCHMARK(InitializeStorage_Baseline)->Name("ScriptInitializeStorage/Baseline");

void InitializeStorage_Subject(benchmark::State& state)
{
    state.SetLabel("limit=1.5");
    RegisterScript();
    for (auto _ : state) {
        // A new storage per turn, so entity 1 is set up from nothing rather than found already
        // present.
        ScriptStorage storage;
        storage.InitializeEntityStorage(kScript, UUID(1));
        benchmark::DoNotOptimize(storage.EntityStorage);
    }
    Testing::FakeScripts::Reset();
}
BENCHMARK(InitializeStorage_Subject)->Name("ScriptInitializeStorage/Subject");

} // namespace
