#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "Tovin/MotionGraph/Factory.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/MotionGraph/Nodes/MathNodes.h"

using namespace Tovin;
using namespace Tovin::MotionGraph;

namespace {
    constexpr int ChainLength = 1000;

    // Add (Float) nodes 1 to 1000: the first adds the graph input "X" and 1, each next one its predecessor
    // and 1.
    GraphPrototype ChainPrototype()
    {
        GraphPrototype prototype(AssetHandle(1));
        prototype.Inputs.push_back({Identifier("X"), 0.5f});
        prototype.Outputs.push_back({Identifier("JointStates"), int64_t(0)});
        const Identifier add(std::string_view("Add (Float)"));
        for (int i = 1; i <= ChainLength; i++) {
            PrototypeNode node;
            node.NodeTypeID = add;
            node.ID = UUID(uint64_t(i));
            node.DefaultValues.push_back({Identifier("Value2"), 1.0f});
            prototype.Nodes.push_back(std::move(node));
            PrototypeConnection connection;
            connection.Source = {UUID(uint64_t(i - 1)), Identifier(i == 1 ? "X" : "Out")};
            connection.Destination = {UUID(uint64_t(i)), Identifier("Value1")};
            connection.Type = i == 1 ? ConnectionType::GraphValue_NodeValue : ConnectionType::NodeValue_NodeValue;
            prototype.Connections.push_back(connection);
        }
        return prototype;
    }

    Ref<MotionGraph::MotionGraph> Instantiate(const GraphPrototype& prototype)
    {
        auto graph = Ref<MotionGraph::MotionGraph>::Create(prototype.ID, prototype.TargetAssetHandle, nullptr, nullptr);
        if (!Factory::Create(graph, graph, prototype, 0, 0))
            return nullptr;
        graph->Init(nullptr, nullptr);
        return graph;
    }

    // The same processors, their pointers bound by hand.
    std::vector<std::unique_ptr<Add<float>>> HandChain(const float* input, const float* one)
    {
        std::vector<std::unique_ptr<Add<float>>> nodes;
        nodes.reserve(ChainLength);
        for (int i = 1; i <= ChainLength; i++) {
            nodes.push_back(std::make_unique<Add<float>>(UUID(uint64_t(i))));
            nodes.back()->in_First = i == 1 ? input : &nodes[size_t(i - 2)]->out_Out;
            nodes.back()->in_Second = one;
        }
        return nodes;
    }
}

static void MotionGraphProcess_Baseline(benchmark::State& state)
{
    const float input = 0.5f, one = 1.0f;
    std::vector<std::unique_ptr<Add<float>>> nodes = HandChain(&input, &one);
    for (auto _ : state) {
        for (const std::unique_ptr<Add<float>>& node : nodes)
            node->out_Out = *node->in_First + *node->in_Second;
        benchmark::DoNotOptimize(nodes.back()->out_Out);
    }
}
BENCHMARK(MotionGraphProcess_Baseline)->Name("MotionGraphProcess/Baseline");

static void MotionGraphProcess_Subject(benchmark::State& state)
{
    const GraphPrototype prototype = ChainPrototype();
    Ref<MotionGraph::MotionGraph> graph = Instantiate(prototype);
    for (auto _ : state) {
        graph->Process(0.02f);
        benchmark::DoNotOptimize(graph->Nodes.back().get());
    }
    state.SetLabel("limit=1.3");
}
BENCHMARK(MotionGraphProcess_Subject)->Name("MotionGraphProcess/Subject");

static void MotionGraphInstantiate_Baseline(benchmark::State& state)
{
    const float input = 0.5f, one = 1.0f;
    for (auto _ : state) {
        std::vector<std::unique_ptr<Add<float>>> nodes = HandChain(&input, &one);
        benchmark::DoNotOptimize(nodes.data());
    }
}
BENCHMARK(MotionGraphInstantiate_Baseline)->Name("MotionGraphInstantiate/Baseline");

// Beyond the hand-made chain's processors, instantiating looks each node's type up in the registry, makes
// a writer (a processor of its own) per default value, finds both nodes of each connection and binds
// every input.
static void MotionGraphInstantiate_Subject(benchmark::State& state)
{
    const GraphPrototype prototype = ChainPrototype();
    for (auto _ : state) {
        Ref<MotionGraph::MotionGraph> graph = Instantiate(prototype);
        benchmark::DoNotOptimize(graph.Raw());
    }
    state.SetLabel("limit=2");
}
BENCHMARK(MotionGraphInstantiate_Subject)->Name("MotionGraphInstantiate/Subject");
