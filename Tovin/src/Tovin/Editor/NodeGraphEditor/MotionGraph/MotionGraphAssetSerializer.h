/*
 * Adapts the shared GraphAssetSerializer template to motion graphs. The template takes the asset
 * class and a struct that supplies the editor model type, the target asset and the message texts,
 * so the derived class needs no code of its own.
 */
#pragma once

#include "Tovin/Editor/NodeGraphEditor/GraphAssetSerializer.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphDocument.h"
#include "Tovin/Editor/NodeGraphEditor/MotionGraph/MotionGraphNodeEditorModel.h"
#include "Tovin/NodeGraph/MotionGraphAsset.h"

namespace Tovin {

struct MotionGraphPackTexts {
    using Model = MotionGraphNodeEditorModel;
    // Returns the same member that the document code stores under "Model".
    static AssetHandle Target(const MotionGraphAsset& asset) { return asset.Model; }
    static constexpr std::string_view Kind = "motion graph";
    static constexpr std::string_view NotCompiled = "MotionGraph has not been successfully compiled.  Cannot serialize to AssetPack!";
    static constexpr std::string_view ReadFailed = "Failed to deserialize Motion graph prototype!";
    static constexpr std::string_view WriteFailed = "Failed to open motion graph asset file for writing: {}";
};

class MotionGraphAssetSerializer : public GraphAssetSerializer<MotionGraphAsset, MotionGraphPackTexts> {};

} // namespace Tovin
