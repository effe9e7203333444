#pragma once

#include <memory>

#include "Tovin/Editor/NodeGraphEditor/IONodeEditorModel.h"
#include "Tovin/Editor/NodeGraphEditor/PrototypeBuilder.h"
#include "Tovin/NodeGraph/MotionGraphAsset.h"

namespace Tovin {

// The editor model of a motion graph asset: the motion catalogues and pin tables, the body and site names of
// the asset's MuJoCo scene, and the motion processor catalogue for node types.
class MotionGraphNodeEditorModel : public IONodeEditorModel {
public:
    explicit MotionGraphNodeEditorModel(Ref<MotionGraphAsset> asset);

    static bool CompileAsset(MotionGraphNodeEditorModel& model, MotionGraphAsset& asset);
    static std::unique_ptr<GraphPrototype> Compile(const CompileContext& context);

    // "<none>" 0; a named body or site of the model's scene its runtime index (body id, or body count + site
    // id); -1 without scene or name.
    int32_t ResolveBodyOrSiteIndex(std::string_view name) const;

    const GraphKindTexts& GetTexts() const override;
    AssetHandle GetTargetAssetHandle() const override { return m_Asset->Model; }
    bool ContainsNodeType(Identifier typeID) const override;
    int32_t ResolveReferenceIndex(std::string_view name) const override { return ResolveBodyOrSiteIndex(name); }
    // "MotionAsset" objects (and a single "UUID" reference) become int64 handles, "TBodyOrSite" and
    // "TEndEffector" objects "BodyOrSite" index objects; arrays element-wise.
    void ResolveDesignValue(GraphValue::Value& value) const override;

protected:
    const Nodes::AbstractFactory& GetFactory(EditingContext context) const override;
    const Nodes::NodeCatalogue& GetCatalogue(EditingContext context) const override;
    std::optional<GraphValue::Value> FindPinDefault(std::string_view node, std::string_view pin) const override;
    Pin* CreatePinOfType(int pinType) const override;

private:
    MotionGraph::MotionGraphNodeFactory m_MainFactory;
    MotionGraph::StateMachineNodeFactory m_StateMachineFactory;
    MotionGraph::TransitionGraphNodeFactory m_TransitionFactory;
    MotionGraph::BlendSpaceNodeFactory m_BlendSpaceFactory;
    Ref<MotionGraphAsset> m_Asset;
};

namespace MotionGraph {
    // A "BodyOrSite" object {Index: int32}.
    GraphValue::Value MakeBodyOrSiteValue(int32_t index);
    // An array with one "BodyOrSite" object per element of `references` (each an object whose string member
    // "Value" names a body or site), resolved by the model. The value kit's errors pass.
    GraphValue::Value ResolveBodyOrSiteArray(const MotionGraphNodeEditorModel& model, uint32_t count,
                                             const GraphValue::ValueView& references);
}

} // namespace Tovin
