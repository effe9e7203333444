#pragma once

#include "Tovin/Editor/NodeGraphEditor/NodeEditorModel.h"

namespace Tovin {

// The editor model with the graph's inputs, outputs and local variables: the asset's three property sets.
class IONodeEditorModel : public NodeEditorModel {
public:
    using NodeEditorModel::NodeEditorModel;

    virtual const PropertySet& GetInputs() const { return GetGraphAsset().GraphInputs; }
    virtual PropertySet& GetInputs() { return GetGraphAsset().GraphInputs; }
    virtual const PropertySet& GetOutputs() const { return GetGraphAsset().GraphOutputs; }
    virtual PropertySet& GetOutputs() { return GetGraphAsset().GraphOutputs; }
    virtual const PropertySet& GetLocalVariables() const { return GetGraphAsset().LocalVariables; }
    virtual PropertySet& GetLocalVariables() { return GetGraphAsset().LocalVariables; }

    // Output and LocalVariable give their sets; every other kind, Invalid included, the inputs.
    virtual const PropertySet& GetPropertySet(PropertyKind kind) const
    {
        return kind == PropertyKind::Output ? GetOutputs() : kind == PropertyKind::LocalVariable ? GetLocalVariables() : GetInputs();
    }
    virtual PropertySet& GetPropertySet(PropertyKind kind)
    {
        return kind == PropertyKind::Output ? GetOutputs() : kind == PropertyKind::LocalVariable ? GetLocalVariables() : GetInputs();
    }
};

} // namespace Tovin
