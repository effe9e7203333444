#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "Tovin/NodeGraph/GraphPrototype.h"

// The graph both graph runtimes' process and instantiate benchmarks run: Add (Float) nodes 1 to 1000, the
// first adding the graph input "X" and 1, each next one its predecessor and 1.
namespace Tovin::Bench {

constexpr int ChainLength = 1000;

// target: the mesh or model the prototype is compiled for; output: the runtime's required output.
inline GraphPrototype AddChainPrototype(AssetHandle target, std::string_view output)
{
    GraphPrototype prototype(target);
    prototype.Inputs.push_back({Identifier("X"), 0.5f});
    prototype.Outputs.push_back({Identifier(output), int64_t(0)});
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

// The same processors, their pointers bound by hand.
template <typename Add>
std::vector<std::unique_ptr<Add>> HandAddChain(const float* input, const float* one)
{
    std::vector<std::unique_ptr<Add>> nodes;
    nodes.reserve(ChainLength);
    for (int i = 1; i <= ChainLength; i++) {
        nodes.push_back(std::make_unique<Add>(UUID(uint64_t(i))));
        nodes.back()->in_First = i == 1 ? input : &nodes[size_t(i - 2)]->out_Out;
        nodes.back()->in_Second = one;
    }
    return nodes;
}

// The hand loop the processed chain is measured against: the same additions through the same pointers.
template <typename Add>
void RunHandAddChain(const std::vector<std::unique_ptr<Add>>& nodes)
{
    for (const std::unique_ptr<Add>& node : nodes)
        node->out_Out = *node->in_First + *node->in_Second;
}

// The four benchmarks of a runtime, whose Chain names its Add<float> (Add), and makes and initialises a graph
// of a prototype (Instantiate, null on failure) for the prototype Prototype() gives.
template <typename Chain>
void ChainProcessBaseline(benchmark::State& state)
{
    const float input = 0.5f, one = 1.0f;
    auto nodes = HandAddChain<typename Chain::Add>(&input, &one);
    for (auto _ : state) {
        RunHandAddChain(nodes);
        benchmark::DoNotOptimize(nodes.back()->out_Out);
    }
}

template <typename Chain>
void ChainProcessSubject(benchmark::State& state)
{
    const GraphPrototype prototype = Chain::Prototype();
    auto graph = Chain::Instantiate(prototype);
    if (!graph) {
        state.SkipWithError("the chain did not instantiate");
        return;
    }
    for (auto _ : state) {
        graph->Process(0.02f);
        benchmark::DoNotOptimize(graph->Nodes.back().get());
    }
    state.SetLabel("limit=1.3");
}

template <typename Chain>
void ChainInstantiateBaseline(benchmark::State& state)
{
    const float input = 0.5f, one = 1.0f;
    for (auto _ : state) {
        auto nodes = HandAddChain<typename Chain::Add>(&input, &one);
        benchmark::DoNotOptimize(nodes.data());
    }
}

// Beyond the hand-made chain's processors, instantiating looks each node's type up in the registry, copies
// each default value, finds both nodes of each connection and binds every input.
template <typename Chain>
void ChainInstantiateSubject(benchmark::State& state)
{
    const GraphPrototype prototype = Chain::Prototype();
    for (auto _ : state) {
        auto graph = Chain::Instantiate(prototype);
        benchmark::DoNotOptimize(graph.Raw());
    }
    state.SetLabel("limit=2");
}

} // namespace Tovin::Bench
