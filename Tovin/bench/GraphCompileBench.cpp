#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "Tovin/Editor/NodeGraphEditor/GraphCompiler.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphDocument.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphNodeEditorModel.h"
#include "Tovin/NodeGraph/SpecialNodes.h"

using namespace Tovin;

namespace {

// Rest Pose -> Output, beside a chain of Multiply (Float) nodes each feeding both inputs of the next, so
// `count` chain nodes have 2 x (count - 1) links.
Ref<MotionGraphAsset> ChainGraph(int count)
{
    Ref<MotionGraphAsset> asset = Ref<MotionGraphAsset>::Create();
    asset->Model = 1501;
    MotionGraphNodeEditorModel model(asset);
    Node* pose = model.CreateNode("Motion", "Rest Pose");
    Node* output = MotionGraph::CreateOutputNode();
    model.AddSpawnedNode(output);
    model.CreateLink(pose->Outputs[0], output->Inputs[0]);
    Node* previous = nullptr;
    for (int i = 0; i < count; i++) {
        Node* node = model.CreateNode("Math", "Multiply (Float)");
        if (previous)
            for (Pin* input : node->Inputs)
                model.CreateLink(previous->Outputs[0], input);
        previous = node;
    }
    return asset;
}

void OrderChain(benchmark::State& state, int count, const char* limit)
{
    Ref<MotionGraphAsset> asset = ChainGraph(count);
    MotionGraphNodeEditorModel model(asset);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.UpdateExecutionOrder());
    state.SetLabel(fmt::format("{}nodes={} links={}", limit, asset->Nodes.at(0).size(), asset->Links.at(0).size()));
}

void ExecutionOrder_Baseline(benchmark::State& state) { OrderChain(state, 1000, ""); }
void ExecutionOrder_Subject(benchmark::State& state) { OrderChain(state, 2000, "limit=4.5 "); }

constexpr int CompiledNodes = 500;

// Reading the graph's document.
void GraphCompile_Baseline(benchmark::State& state)
{
    const std::string text = SerializeToYAML(ChainGraph(CompiledNodes - 2));
    for (auto _ : state) {
        Ref<MotionGraphAsset> asset;
        benchmark::DoNotOptimize(DeserializeFromYAML(text, "bench.tmograph", asset));
    }
}

// Ordering, validating and building the prototype of what was read.
void GraphCompile_Subject(benchmark::State& state)
{
    Ref<MotionGraphAsset> asset;
    DeserializeFromYAML(SerializeToYAML(ChainGraph(CompiledNodes - 2)), "bench.tmograph", asset);
    MotionGraphNodeEditorModel model(asset);
    for (auto _ : state) {
        if (!GraphCompiler::CompileAsset(model, *asset)) {
            state.SkipWithError("the graph did not compile");
            break;
        }
    }
    state.SetLabel("limit=2");
}

} // namespace

BENCHMARK(ExecutionOrder_Baseline)->Name("ExecutionOrder/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ExecutionOrder_Subject)->Name("ExecutionOrder/Subject")->Unit(benchmark::kMillisecond);
BENCHMARK(GraphCompile_Baseline)->Name("GraphCompile/Baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(GraphCompile_Subject)->Name("GraphCompile/Subject")->Unit(benchmark::kMillisecond);
