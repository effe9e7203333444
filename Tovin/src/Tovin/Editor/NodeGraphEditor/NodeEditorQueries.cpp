// The look-ups of the editor model over the current graph: linear walks of the node and link lists, in
// list order, inputs before outputs.
#include "Tovin/Editor/NodeGraphEditor/NodeEditorModel.h"

#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/PropertySet.h"

namespace Tovin {

namespace {
    // Shared by FindPin and FindNodeByPin, so both settle on the same node for an ID.
    Pin* FindPinOfNode(const Node& node, UUID pinId)
    {
        for (Pin* pin : node.Inputs)
            if (pin->ID == pinId)
                return pin;
        for (Pin* pin : node.Outputs)
            if (pin->ID == pinId)
                return pin;
        return nullptr;
    }

    // The pin that stands for a property node's property: its first output, else its first input.
    const Pin* PropertyPin(const Node& node)
    {
        if (!node.Outputs.empty())
            return node.Outputs[0];
        return node.Inputs.empty() ? nullptr : node.Inputs[0];
    }
}

Node* NodeEditorModel::FindNode(UUID nodeId) const
{
    for (Node* node : GetNodes())
        if (node->ID == nodeId)
            return node;
    return nullptr;
}

Node* NodeEditorModel::FindNodeInAnyGraph(UUID nodeId) const
{
    // Walks the asset's whole table, so it does not depend on the current graph and does not raise
    // when that ID is unknown. The order of the graphs is that of the table.
    for (const auto& [graph, nodes] : m_Asset->Nodes)
        for (Node* node : nodes)
            if (node->ID == nodeId)
                return node;
    return nullptr;
}

Node* NodeEditorModel::FindNodeByName(std::string_view name) const
{
    for (Node* node : GetNodes())
        if (node->Name == name)
            return node;
    return nullptr;
}

Node* NodeEditorModel::FindNodeByPin(UUID pinId) const
{
    // 0 stands for no pin. Without this test, a pin whose ID is still 0 would be found.
    if (pinId == UUID(0))
        return nullptr;
    for (Node* node : GetNodes())
        if (FindPinOfNode(*node, pinId))
            return node;
    return nullptr;
}

Pin* NodeEditorModel::FindPin(UUID pinId) const
{
    if (pinId == UUID(0))
        return nullptr;
    for (Node* node : GetNodes())
        if (Pin* pin = FindPinOfNode(*node, pinId))
            return pin;
    return nullptr;
}

const Link* NodeEditorModel::FindLinkByPin(UUID pinId) const
{
    // A link end may be 0 as well, and would otherwise match a search for no pin.
    if (pinId == UUID(0))
        return nullptr;
    // The result points into the link list, so adding or removing links can invalidate it. An
    // output may feed several inputs; only its first link is returned.
    for (const Link& link : GetLinks())
        if (link.StartPinID == pinId || link.EndPinID == pinId)
            return &link;
    return nullptr;
}

Node* NodeEditorModel::FindNodeLinkedToPin(UUID pinId) const
{
    const Pin* pin = FindPin(pinId);
    if (!pin)
        return nullptr;
    const Link* link = FindLinkByPin(pin->ID);
    if (!link)
        return nullptr;
    // Kind tells which end is the far one: from an input the walk goes to the link's start, from
    // an output to its end. The far pin must be in the current graph, else the result is null.
    const Pin* other = FindPin(pin->Kind == EPinKind::Input ? link->StartPinID : link->EndPinID);
    return other ? FindNode(other->NodeID) : nullptr;
}

bool NodeEditorModel::IsPinLinked(UUID pinId) const { return FindLinkByPin(pinId) != nullptr; }

bool NodeEditorModel::IsLocalVariableNode(const Node* node)
{
    // A setter has exactly one input and no output, a getter exactly one output and no input. A
    // node with one of each is neither. Callers rely on this when they take the first pin without
    // checking the lists.
    return node && node->Category == "Local Variable" &&
           ((node->Inputs.size() == 1 && node->Outputs.empty()) || (node->Inputs.empty() && node->Outputs.size() == 1));
}

bool NodeEditorModel::IsSameVariable(const Node* a, const Node* b)
{
    if (!IsLocalVariableNode(a) || !IsLocalVariableNode(b))
        return false;
    // Pin names are compared, not node names, so a setter and a getter of one variable match.
    const Pin* pinA = a->Inputs.empty() ? a->Outputs[0] : a->Inputs[0];
    const Pin* pinB = b->Inputs.empty() ? b->Outputs[0] : b->Inputs[0];
    return pinA->Name == pinB->Name;
}

bool NodeEditorModel::IsPropertyNode(PropertyKind kind, const Node* node, std::string_view name)
{
    if (!node)
        return false;
    switch (kind) {
    case PropertyKind::LocalVariable: {
        // Both the node and its pin must carry the variable's name. Input and Output nodes have a
        // fixed node name instead, and only their single pin names the property.
        const Pin* pin = PropertyPin(*node);
        return pin && node->Name == name && pin->Name == name;
    }
    case PropertyKind::Input: return node->Name == "Input" && node->Outputs.size() == 1 && node->Outputs[0]->Name == name;
    case PropertyKind::Output: return node->Name == "Output" && node->Inputs.size() == 1 && node->Inputs[0]->Name == name;
    default: return false;
    }
}

bool NodeEditorModel::IsValidPropertyNode(const Node* node) const
{
    if (!node)
        return false;
    // The shape alone is not enough: the pin's name must still be in the asset's property set, so
    // a node whose property is gone is not valid.
    if (node->Category == "Input")
        return node->Inputs.empty() && !node->Outputs.empty() && m_Asset->GraphInputs.HasValue(node->Outputs[0]->Name);
    if (node->Category == "Output")
        return node->Outputs.empty() && !node->Inputs.empty() && m_Asset->GraphOutputs.HasValue(node->Inputs[0]->Name);
    if (node->Category == "Local Variable") {
        const Pin* pin = PropertyPin(*node);
        return pin && m_Asset->LocalVariables.HasValue(pin->Name);
    }
    return false;
}

Pin* NodeEditorModel::FindLocalVariableSourcePin(std::string_view name) const
{
    const Node* setter = nullptr;
    // The first setter in list order decides, even if it is unlinked and a later one has a link.
    for (const Node* node : GetNodes()) {
        if (IsLocalVariableNode(node) && node->Name == name && node->Inputs.size() == 1) {
            setter = node;
            break;
        }
    }
    // Null tells BuildConnections that no link feeds the variable, and it then connects the reader
    // to the variable itself.
    if (!setter || setter->Inputs[0]->ID == UUID(0))
        return nullptr;
    const Link* link = FindLinkByPin(setter->Inputs[0]->ID);
    return link ? FindPin(link->StartPinID) : nullptr;
}

} // namespace Tovin
