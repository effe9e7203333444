/*
 * Times the ordering and compiling of motion graphs built in memory by ChainGraph. The
 * ExecutionOrder pair runs the same code on 1,000 and 2,000 nodes, so its ratio shows how the cost
 * grows with size. The GraphCompile pair sets compiling a graph against reading the same graph's
 * document. Building and serializing happen before the timed loops.
 */
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "Tovin/Editor/NodeGraphEditor/GraphCompiler.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphDocument.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphNodeEditorModel.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/PinFactory.h"

using namespace Tovin;

namespace {

// Rest Pose -> Output, and a chain of Multiply (Float) nodes each feeding both inputs of the next, the last
// into the graph output "Scaled", so the walk from either Output reaches every node; `count` chain nodes have
// 2 x (count - 1) + 2 links.
Ref<MotionGraphAsset> ChainGraph(int count)
{
    Ref<MotionGraphAsset> asset = Ref<MotionGraphAsset>::Create();
    asset->Model = 1501;
    asset->GraphOutputs.SetValue("Scaled", GraphValue::Value(0.0f));
    MotionGraphNodeEditorModel model(asset);
    Node* pose = model.CreateNode("Motion", "Rest Pose");
    Node* output = model.CreateNode("Motion", "Output");
    model.CreateLink(pose->Outputs[0], output->Inputs[0]);
    // Built by hand with its single pin, then handed to the model. The pin has the name and the
    // float type of the graph output declared above.
    auto* scaled = new MotionGraph::Types::Node("Output", glm::vec4(1.0f));
    scaled->Category = "Output";
    scaled->Inputs.push_back(MotionGraph::CreatePinOfType(3, "Scaled")); // Float
    scaled->Inputs.back()->Value = GraphValue::Value(0.0f);
    model.AddSpawnedNode(scaled);
    Node* previous = nullptr;
    for (int i = 0; i < count; i++) {
        Node* node = model.CreateNode("Math", "Multiply (Float)");
        // The first node has no predecessor, so its inputs stay unlinked.
        if (previous)
            for (Pin* input : node->Inputs)
                model.CreateLink(previous->Outputs[0], input);
        previous = node;
    }
    // Needs a count of at least 1, as `previous` is null until the loop has run.
    model.CreateLink(previous->Outputs[0], scaled->Inputs[0]);
    return asset;
}

// Orders the finished graph through a new model. The label also gives the graph's real size, so a
// change in ChainGraph shows up in the output.
void OrderChain(benchmark::State& state, int count, const char* limit)
{
    Ref<MotionGraphAsset> asset = ChainGraph(count);
    MotionGraphNodeEditorModel model(asset);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.UpdateExecutionOrder());
    state.SetLabel(fmt::format("{}nodes={} links={}", limit, asset->Nodes.at(0).size(), asset->Links.at(0).size()));
}

// The 3 are Rest Pose, Output and the "Scaled" output: 997 chain nodes make 1,000 nodes and 2 x
// 996 + 2 = 1,994 links.
void ExecutionOrder_Baseline(benchmark::State& state) { OrderChain(state, 1000 - 3, ""); }
// Twice the baseline's nodes: linear work would take about 2 times as long, quadratic work about 4
// times.
void ExecutionOrder_Subject(benchmark::State& state) { OrderChain(state, 2000 - 3, "limit=4.5 "); }

constexpr int CompiledNodes = 500;

// Reading the graph's document.
void GraphCompile_Baseline(benchmark::State& state)
{
    const std::string text = SerializeToYAML(ChainGraph(CompiledNodes - 3));
    for (auto _ : state) {
        Ref<MotionGraphAsset> asset;
        benchmark::DoNotOptimize(DeserializeFromYAML(text, "bench.tmograph", asset));
    }
}

// Ordering, validating and building the prototype of what was read.
void GraphCompile_Subject(benchmark::State& state)
{
    Ref<MotionGraphAsset> asset;
    // Goes through the text, so that the compiler gets a graph as the reader produces it, not as
    // the model built it.
    DeserializeFromYAML(SerializeToYAML(ChainGraph(CompiledNodes - 3)), "bench.tmograph", asset);
    MotionGraphNodeEditorModel model(asset);
    for (auto _ : state) {
        // Validation runs again only on failure, to put its errors into the message. The break is
        // needed because SkipWithError doesn't leave the loop.
        if (!GraphCompiler::CompileAsset(model, *asset)) {
            const std::string errors = GraphCompiler::JoinStrings(GraphCompiler::ValidateGraph(model).Errors, "; ");
            state.SkipWithError(("the graph did not compile: " + errors).c_str());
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
