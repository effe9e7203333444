#pragma once

#include "Tovin/NodeGraph/GraphAsset.h"

namespace Tovin {

class MotionGraphAsset : public GraphAssetBase {
public:
    AssetHandle Model = 0; // the MuJoCo scene the graph is built for

    static AssetType GetStaticType() { return AssetType::MotionGraph; }
    AssetType GetAssetType() const override { return GetStaticType(); }
};

} // namespace Tovin
