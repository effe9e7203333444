#pragma once

#include "Tovin/Core/Ref.h"
#include "Tovin/NodeGraph/GraphAsset.h"

struct mjModel_;
struct mjData_;

namespace Tovin::MotionGraph {
class MotionGraph;
}

namespace Tovin {

class MotionGraphAsset : public GraphAssetBase {
public:
    AssetHandle Model = 0; // the MuJoCo scene the graph is built for

    static AssetType GetStaticType() { return AssetType::MotionGraph; }
    AssetType GetAssetType() const override { return GetStaticType(); }

    // A live graph of the prototype on that model and its data, initialised and holding the inputs of the
    // instance it replaces (previous, may be null). Null without a prototype, model or data (silently) and
    // when the graph cannot be built on the model (logged). The motion graph system defines it.
    Ref<MotionGraph::MotionGraph> CreateInstance(AssetHandle model, const mjModel_* modelData, const mjData_* data,
                                                 Ref<MotionGraph::MotionGraph> previous);
};

} // namespace Tovin
