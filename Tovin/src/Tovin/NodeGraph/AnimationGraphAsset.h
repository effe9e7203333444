#pragma once

#include "Tovin/NodeGraph/GraphAsset.h"

namespace Tovin {

class AnimationGraphAsset : public GraphAssetBase {
public:
    AssetHandle Mesh = 0; // the skinned mesh the graph is built for

    static AssetType GetStaticType() { return AssetType::AnimationGraph; }
    AssetType GetAssetType() const override { return GetStaticType(); }
};

} // namespace Tovin
