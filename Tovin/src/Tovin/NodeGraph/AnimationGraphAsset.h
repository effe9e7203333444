#pragma once

#include "Tovin/Core/Ref.h"
#include "Tovin/NodeGraph/GraphAsset.h"

namespace Tovin::AnimationGraph {
class AnimationGraph;
}

namespace Tovin {

class AnimationGraphAsset : public GraphAssetBase {
public:
    AssetHandle Mesh = 0; // the skinned mesh the graph is built for

    static AssetType GetStaticType() { return AssetType::AnimationGraph; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    // A live graph of the prototype on that mesh's skeleton, initialised and holding the inputs of the
    // instance it replaces (previous, may be null). Null without a prototype (silently) and when the graph
    // cannot be built on the mesh (logged). The animation graph system defines it.
    Ref<AnimationGraph::AnimationGraph> CreateInstance(AssetHandle mesh, Ref<AnimationGraph::AnimationGraph> previous);
};

} // namespace Tovin
