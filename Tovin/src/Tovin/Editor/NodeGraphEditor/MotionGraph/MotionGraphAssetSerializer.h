#pragma once

#include "Tovin/NodeGraph/MotionGraphAsset.h"
#include "Tovin/Editor/NodeGraphEditor/GraphAssetPackRecord.h"

namespace Tovin {

struct MotionGraphPackTexts {
    static constexpr std::string_view Kind = "motion graph";
    static constexpr std::string_view NotCompiled = "MotionGraph has not been successfully compiled.  Cannot serialize to AssetPack!";
    static constexpr std::string_view ReadFailed = "Failed to deserialize Motion graph prototype!";
};

class MotionGraphAssetSerializer : public GraphAssetSerializer<MotionGraphAsset, MotionGraphPackTexts> {};

} // namespace Tovin
