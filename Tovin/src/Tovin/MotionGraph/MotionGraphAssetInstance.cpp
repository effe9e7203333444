#include <exception>

#include "Tovin/Core/Log.h"
#include "Tovin/MotionGraph/Factory.h"
#include "Tovin/MotionGraph/MotionGraph.h"
#include "Tovin/NodeGraph/MotionGraphAsset.h"

namespace Tovin {

// A prototype that names an endpoint its processor never registered, lacks the "JointStates" output or
// holds a lerp rate of another kind than float32 raises inside the factory or Initialize; that graph, and
// one whose "JointStates" output holds something else than joint states, is discarded and reported like
// any other that cannot be built on the model.
Ref<MotionGraph::MotionGraph> MotionGraphAsset::CreateInstance(AssetHandle model, const mjModel_* modelData,
                                                               const mjData_* data,
                                                               Ref<MotionGraph::MotionGraph> previous)
{
    if (!Prototype || !modelData || !data)
        return nullptr;
    try {
        if (Ref<MotionGraph::MotionGraph> graph =
                MotionGraph::Factory::CreateInstance(*Prototype, model, modelData, data)) {
            if (GetRefCount() > 0) // held by the asset manager (or a test), not on a stack
                graph->KeepAlive(Ref<RefCounted>(this));
            graph->Initialize(std::move(previous));
            if (graph->GetJointStates())
                return graph;
        }
    } catch (const std::exception&) {
    }
    TV_CORE_ERROR("Failed to instantiate MotionGraph {} on model {}.  If this model is different to the one the graph "
                  "was originally authored for, please check any nodes with body/site inputs to see if those "
                  "bodies/sites exist in new model!",
                  uint64_t(Handle), uint64_t(model));
    return nullptr;
}

} // namespace Tovin
