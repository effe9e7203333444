/*
 * Times processing and instantiating a motion graph made from the shared add-chain prototype: the
 * struct below supplies the prototype and the live graph, and the chain benchmark templates do the
 * measuring.
 */
#include "AddChain.h"
#include "Tovin/MotionGraph/Factory.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/MotionGraph/Nodes/MathNodes.h"

using namespace Tovin;

namespace {

struct MotionChain {
    using Add = MotionGraph::Add<float>;
    static GraphPrototype Prototype() { return Bench::AddChainPrototype(AssetHandle(1), "JointStates"); }
    static Ref<MotionGraph::MotionGraph> Instantiate(const GraphPrototype& prototype)
    {
        auto graph = Ref<MotionGraph::MotionGraph>::Create(prototype.ID, prototype.TargetAssetHandle, nullptr, nullptr);
        // The graph is passed for both of the first two arguments. A failed creation returns null
        // here, so Init runs only after the nodes were created.
        if (!MotionGraph::Factory::Create(graph, graph, prototype, 0, 0))
            return nullptr;
        graph->Init(nullptr, nullptr);
        return graph;
    }
};

} // namespace

BENCHMARK(Bench::ChainProcessBaseline<MotionChain>)->Name("MotionGraphProcess/Baseline");
BENCHMARK(Bench::ChainProcessSubject<MotionChain>)->Name("MotionGraphProcess/Subject");
BENCHMARK(Bench::ChainInstantiateBaseline<MotionChain>)->Name("MotionGraphInstantiate/Baseline");
BENCHMARK(Bench::ChainInstantiateSubject<MotionChain>)->Name("MotionGraphInstantiate/Subject");
