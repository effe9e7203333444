/*
 * Times the byte forms of graph values and graph prototypes. For decoding and reading, the
 * baseline builds the same object directly in memory, so the ratio shows what going through bytes
 * adds. For the size, the baseline is a complete write of the prototype. The Build helpers supply
 * both sides of each pair, so a change to them shifts both figures.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Tovin/GraphValue/ByteForm.h"
#include "Tovin/NodeGraph/GraphPrototypeSerializer.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/Serialization/MemoryStreamReader.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

using namespace Tovin;

namespace {
    constexpr int WideMembers = 10000;
    constexpr int PrototypeNodes = 5000;

    // The names are formatted once and kept, so BuildWideObject times the adding of members and
    // not the making of strings.
    const std::vector<std::string>& MemberNames()
    {
        static const std::vector<std::string> names = [] {
            std::vector<std::string> result;
            for (int i = 0; i < WideMembers; ++i)
                result.push_back("member" + std::to_string(i));
            return result;
        }();
        return names;
    }

    // Gives members "member0" to "member9999", each holding its own index as a float.
    GraphValue::Value BuildWideObject()
    {
        GraphValue::Value object = GraphValue::CreateObject("Wide");
        for (int i = 0; i < WideMembers; ++i)
            object.AddMember(MemberNames()[size_t(i)], float(i));
        return object;
    }

    // Every node carries the default of every animation-graph pin kind.
    std::unique_ptr<GraphPrototype> BuildPrototype()
    {
        auto prototype = std::make_unique<GraphPrototype>(AssetHandle(1));
        prototype->Nodes.resize(PrototypeNodes);
        for (int n = 0; n < PrototypeNodes; ++n) {
            PrototypeNode& node = prototype->Nodes[size_t(n)];
            node.NodeTypeID = Identifier("Blend");
            // Ids run from 1 to 5,000, so no node gets id 0.
            node.ID = UUID(uint64_t(n + 1));
            // The final count is known, so the pushes below never reallocate.
            node.DefaultValues.reserve(AnimationGraph::DefaultPins.size());
            for (size_t pin = 0; pin < AnimationGraph::DefaultPins.size(); ++pin)
                node.DefaultValues.push_back({ Identifier(uint32_t(pin)), AnimationGraph::DefaultPins[pin].Value });
        }
        return prototype;
    }

    // The size asked for up front also sets how many bytes are copied out, so it must equal what
    // Serialize writes.
    std::vector<uint8_t> WriteRecord(const GraphPrototype& prototype)
    {
        Buffer buffer;
        uint64_t size = GraphPrototypeSerializer::GetSerializedSize(prototype);
        MemoryStreamWriter writer(buffer, size);
        GraphPrototypeSerializer::Serialize(writer, prototype);
        std::vector<uint8_t> bytes(buffer.Data, buffer.Data + size);
        // The buffer is freed by hand, and only after its bytes have been copied into the vector.
        buffer.Release();
        return bytes;
    }
}

static void GraphValueDecode_Baseline(benchmark::State& state)
{
    // Builds the name list before timing; otherwise the first iteration would pay for it.
    MemberNames();
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildWideObject());
}
BENCHMARK(GraphValueDecode_Baseline)->Name("GraphValueDecode/Baseline")->Unit(benchmark::kMillisecond);

static void GraphValueDecode_Subject(benchmark::State& state)
{
    // Encoded once outside the loop, so only decoding is timed.
    std::vector<uint8_t> bytes = GraphValue::Serialize(BuildWideObject());
    for (auto _ : state)
        benchmark::DoNotOptimize(GraphValue::Deserialize(bytes));
    state.SetLabel("limit=1.5");
}
BENCHMARK(GraphValueDecode_Subject)->Name("GraphValueDecode/Subject")->Unit(benchmark::kMillisecond);

static void GraphPrototypeRead_Baseline(benchmark::State& state)
{
    // The value is dropped; the access only makes sure that any first-use set-up is over before
    // timing starts.
    AnimationGraph::DefaultPins[0];
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildPrototype());
}
BENCHMARK(GraphPrototypeRead_Baseline)->Name("GraphPrototypeRead/Baseline")->Unit(benchmark::kMillisecond);

static void GraphPrototypeRead_Subject(benchmark::State& state)
{
    std::vector<uint8_t> bytes = WriteRecord(*BuildPrototype());
    for (auto _ : state) {
        // A new reader starts at the first byte again, and a new prototype keeps one pass from
        // adding to the last.
        MemoryStreamReader reader(bytes);
        auto prototype = GraphPrototype::Create();
        benchmark::DoNotOptimize(GraphPrototypeSerializer::Deserialize(reader, *prototype));
    }
    state.SetLabel("limit=2");
}
BENCHMARK(GraphPrototypeRead_Subject)->Name("GraphPrototypeRead/Subject")->Unit(benchmark::kMillisecond);

static void GraphPrototypeSize_Baseline(benchmark::State& state)
{
    std::unique_ptr<GraphPrototype> prototype = BuildPrototype();
    Buffer buffer;
    // Allocated once at full size, so the loop times writing rather than allocation. Each new
    // writer starts over on the same memory.
    buffer.Allocate(GraphPrototypeSerializer::GetSerializedSize(*prototype));
    for (auto _ : state) {
        MemoryStreamWriter writer(buffer, buffer.Size);
        GraphPrototypeSerializer::Serialize(writer, *prototype);
        benchmark::DoNotOptimize(writer.GetStreamPosition());
    }
    buffer.Release();
}
BENCHMARK(GraphPrototypeSize_Baseline)->Name("GraphPrototypeSize/Baseline")->Unit(benchmark::kMillisecond);

static void GraphPrototypeSize_Subject(benchmark::State& state)
{
    // The same prototype as the baseline's, but only its size is asked for, with no buffer to
    // fill.
    std::unique_ptr<GraphPrototype> prototype = BuildPrototype();
    for (auto _ : state)
        benchmark::DoNotOptimize(GraphPrototypeSerializer::GetSerializedSize(*prototype));
    state.SetLabel("limit=1.2");
}
BENCHMARK(GraphPrototypeSize_Subject)->Name("GraphPrototypeSize/Subject")->Unit(benchmark::kMillisecond);
