#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/NodeCatalogue.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/PinFactory.h"
#include "Tovin/NodeGraph/Registry/MotionGraphRegistry.h"

using namespace Tovin;

namespace {

// The node a registry entry makes, built by hand: its pins copied from the default pins and named.
Node* MapRangeByHand()
{
    auto* node = new MotionGraph::Types::Node("Map Range (Float)", glm::vec4(147.0f, 226.0f, 74.0f, 255.0f) * (1.0f / 255.0f));
    node->Description = node->Name;
    for (const char* name : { "Value", "In Range Min", "In Range Max", "Out Range Min", "Out Range Max" })
        node->Inputs.push_back(MotionGraph::CreatePinOfType(3, name));
    node->Inputs.push_back(MotionGraph::CreatePinOfType(1, "Clamped"));
    node->Outputs.push_back(MotionGraph::CreatePinOfType(3, "Value"));
    for (Pin* pin : node->Outputs)
        pin->Kind = EPinKind::Output;
    for (Pin* pin : node->Inputs) {
        pin->Storage = EPinStorage::Value;
        pin->Value = GraphValue::Value(0.0f);
    }
    node->Inputs.back()->Value = GraphValue::Value(false);
    return node;
}

void MotionGraphRegistrySpawn_Baseline(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<Node> node(MapRangeByHand());
        node->Category = "Math";
        benchmark::DoNotOptimize(node.get());
    }
}

// The entry's description: names split at their capitals, two table look-ups per pin.
void MotionGraphRegistrySpawn_Subject(benchmark::State& state)
{
    const Nodes::NodeCatalogue& registry = MotionGraph::GraphNodeRegistry();
    for (auto _ : state) {
        std::unique_ptr<Node> node(Nodes::SpawnNodeStatic(registry, "Math", "Map Range (Float)"));
        benchmark::DoNotOptimize(node.get());
    }
    state.SetLabel("limit=2");
}

} // namespace

BENCHMARK(MotionGraphRegistrySpawn_Baseline)->Name("MotionGraphRegistrySpawn/Baseline");
BENCHMARK(MotionGraphRegistrySpawn_Subject)->Name("MotionGraphRegistrySpawn/Subject");
