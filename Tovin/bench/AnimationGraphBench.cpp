/*
 * Runs the four add-chain benchmark templates on the animation graph runtime, through a small type
 * that supplies its Add node, the prototype and a way to build an initialised graph.
 */
#include "AddChain.h"
#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "Tovin/AnimationGraph/Factory.h"
#include "Tovin/AnimationGraph/Nodes/MathNodes.h"

using namespace Tovin;

namespace {

// On a mesh no asset manager holds: the graph has no skeleton, which the chain does not need.
struct AnimationChain {
    using Add = AnimationGraph::Add<float>;
    static GraphPrototype Prototype() { return Bench::AddChainPrototype(AssetHandle(1), "Pose"); }
    static Ref<AnimationGraph::AnimationGraph> Instantiate(const GraphPrototype& prototype)
    {
        Ref<AnimationGraph::AnimationGraph> graph = AnimationGraph::Factory::CreateInstance(prototype, prototype.TargetAssetHandle);
        // CreateInstance can give null, which is passed on without initialising: the process
        // benchmark then reports an error and skips its loop.
        if (graph)
            graph->Initialize(nullptr);
        return graph;
    }
};

} // namespace

// The baselines use no graph, just AnimationChain's Add type.
BENCHMARK(Bench::ChainProcessBaseline<AnimationChain>)->Name("AnimationGraphProcess/Baseline");
BENCHMARK(Bench::ChainProcessSubject<AnimationChain>)->Name("AnimationGraphProcess/Subject");
BENCHMARK(Bench::ChainInstantiateBaseline<AnimationChain>)->Name("AnimationGraphInstantiate/Baseline");
BENCHMARK(Bench::ChainInstantiateSubject<AnimationChain>)->Name("AnimationGraphInstantiate/Subject");
