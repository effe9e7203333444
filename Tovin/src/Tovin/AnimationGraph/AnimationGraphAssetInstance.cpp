#include <exception>

#include "Tovin/AnimationGraph/AnimationGraph.h"
#include "Tovin/AnimationGraph/Factory.h"
#include "Tovin/Core/Log.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"

namespace Tovin {

// A prototype that names an endpoint its processor never registered, lacks the "Pose" output, holds a
// smoothing time or bone index of the wrong kind, or names a bone the mesh's skeleton lacks raises or fails
// inside the factory or Initialize; that graph is discarded and reported like any other that cannot be built
// on the mesh.
Ref<AnimationGraph::AnimationGraph> AnimationGraphAsset::CreateInstance(AssetHandle mesh,
                                                                        Ref<AnimationGraph::AnimationGraph> previous)
{
    if (!Prototype)
        return nullptr;
    try {
        if (Ref<AnimationGraph::AnimationGraph> graph = AnimationGraph::Factory::CreateInstance(*Prototype, mesh)) {
            if (GetRefCount() > 0) // held by the asset manager (or a test), not on a stack
                graph->KeepAlive(Ref<RefCounted>(this));
            graph->Initialize(std::move(previous));
            return graph;
        }
    } catch (const std::exception&) {
    }
    TV_CORE_ERROR("Failed to instantiate AnimationGraph {} on mesh {}.  If this mesh is different to the one the graph "
                  "was originally authored for, please check any nodes with bone inputs to see if those bones exist "
                  "in new mesh!",
                  uint64_t(Handle), uint64_t(mesh));
    return nullptr;
}

} // namespace Tovin
