/*
 * Fits the shared graph asset serializer to animation graphs by handing it a traits type with the
 * editor model, the access to the target mesh and the message texts.
 */
#pragma once

#include "Tovin/Editor/NodeGraphEditor/AnimationGraph/AnimationGraphDocument.h"
#include "Tovin/Editor/NodeGraphEditor/AnimationGraph/AnimationGraphNodeEditorModel.h"
#include "Tovin/Editor/NodeGraphEditor/GraphAssetSerializer.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"

namespace Tovin {

// RestoreTarget reads through the prototype, so Prototype must be set before it is called.
struct AnimationGraphPackTexts {
    using Model = AnimationGraphNodeEditorModel;
    static AssetHandle Target(const AnimationGraphAsset& asset) { return asset.Mesh; }
    // The pack record holds the prototype alone: the mesh is the one it was compiled for.
    static void RestoreTarget(AnimationGraphAsset& asset) { asset.Mesh = asset.Prototype->TargetAssetHandle; }
    static constexpr std::string_view Kind = "animation graph";
    static constexpr std::string_view NotCompiled = "AnimationGraph has not been successfully compiled.  Cannot serialize to AssetPack!";
    static constexpr std::string_view ReadFailed = "Failed to deserialize animation graph prototype!";
    static constexpr std::string_view WriteFailed = "Failed to open animation graph asset file for writing: {}";
};

// Adds nothing of its own; it gives the instantiation a name under which the start-up code can
// register it.
class AnimationGraphAssetSerializer : public GraphAssetSerializer<AnimationGraphAsset, AnimationGraphPackTexts> {};

} // namespace Tovin
