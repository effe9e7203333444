#pragma once

#include "Tovin/NodeGraph/AnimationGraphAsset.h"
#include "Tovin/Editor/NodeGraphEditor/GraphAssetPackRecord.h"

namespace Tovin {

struct AnimationGraphPackTexts {
    static constexpr std::string_view Kind = "animation graph";
    static constexpr std::string_view NotCompiled = "AnimationGraph has not been successfully compiled.  Cannot serialize to AssetPack!";
    static constexpr std::string_view ReadFailed = "Failed to deserialize animation graph prototype!";
};

class AnimationGraphAssetSerializer : public GraphAssetSerializer<AnimationGraphAsset, AnimationGraphPackTexts> {};

} // namespace Tovin
