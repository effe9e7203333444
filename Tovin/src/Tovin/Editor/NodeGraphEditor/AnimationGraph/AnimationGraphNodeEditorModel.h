#pragma once

#include <memory>

#include "Tovin/Editor/NodeGraphEditor/IONodeEditorModel.h"
#include "Tovin/Editor/NodeGraphEditor/PrototypeBuilder.h"
#include "Tovin/NodeGraph/AnimationGraphAsset.h"

namespace Tovin {

// The editor model of an animation graph asset: the animation catalogues and pin tables, the skeleton of the
// asset's mesh for bone names, and the animation processor catalogue for node types.
class AnimationGraphNodeEditorModel : public IONodeEditorModel {
public:
    explicit AnimationGraphNodeEditorModel(Ref<AnimationGraphAsset> asset);

    static bool CompileAsset(AnimationGraphNodeEditorModel& model, AnimationGraphAsset& asset);
    static std::unique_ptr<GraphPrototype> Compile(const CompileContext& context);

    // "<root>" 0; a bone of the mesh's skeleton its index + 1; -1 without mesh, skeleton or bone.
    int32_t ResolveBoneIndex(std::string_view name) const;

    const GraphKindTexts& GetTexts() const override;
    AssetHandle GetTargetAssetHandle() const override { return m_Asset->Mesh; }
    bool ContainsNodeType(Identifier typeID) const override;
    int32_t ResolveReferenceIndex(std::string_view name) const override { return ResolveBoneIndex(name); }
    // "AnimationAsset" objects become int64 handles, "TBone" objects "Bone" index objects; arrays element-wise.
    void ResolveDesignValue(GraphValue::Value& value) const override;

protected:
    const Nodes::AbstractFactory& GetFactory(EditingContext context) const override;
    const Nodes::NodeCatalogue& GetCatalogue(EditingContext context) const override;
    std::optional<GraphValue::Value> FindPinDefault(std::string_view node, std::string_view pin) const override;
    Pin* CreatePinOfType(int pinType) const override;

private:
    AnimationGraph::AnimationGraphNodeFactory m_MainFactory;
    AnimationGraph::StateMachineNodeFactory m_StateMachineFactory;
    AnimationGraph::TransitionGraphNodeFactory m_TransitionFactory;
    AnimationGraph::BlendSpaceNodeFactory m_BlendSpaceFactory;
    Ref<AnimationGraphAsset> m_Asset;
};

namespace AnimationGraph {
    // A "Bone" object {Index: int32}.
    GraphValue::Value MakeBoneValue(int32_t index);
}

} // namespace Tovin
