// The structural repairs the editor model runs when an asset is loaded and after its own edits: entry states
// of state machines, Bool Trigger nodes in transition graphs, and the reset of an unlinked output pose.
#include "Tovin/Editor/NodeGraphEditor/NodeEditorModel.h"

#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/Pin.h"

namespace Tovin {

namespace {
    constexpr int32_t StateMachineKind = 1, StateKind = 2, TransitionKind = 4;
    constexpr int BoolPin = 1, FlowPin = 0;
}

void NodeEditorModel::EnsureEntryState()
{
    const std::vector<Node*>& nodes = GetNodes();
    for (const Node* node : nodes) {
        const auto* graphNode = dynamic_cast<const Nodes::GraphNode*>(node);
        if (graphNode && graphNode->IsEntryState)
            return;
    }
    for (Node* node : nodes) {
        if (node->GetNodeKind() == TransitionKind)
            continue;
        if (auto* graphNode = dynamic_cast<Nodes::GraphNode*>(node))
            graphNode->IsEntryState = true;
        return;
    }
}

void NodeEditorModel::ForEachSubGraphOfKind(int32_t kind, void (NodeEditorModel::*pass)())
{
    GraphPathScope scope(*this);
    std::vector<UUID> graphs;
    for (const auto& [id, nodes] : m_Asset->Nodes)
        if (id != UUID(0))
            graphs.push_back(id);
    // The passes add nodes to the lists, not graphs, so the IDs gathered first are all there is.
    for (UUID id : graphs) {
        Node* owner = FindNodeInAnyGraph(id);
        if (owner && owner->GetNodeKind() == kind) {
            OpenSubGraph(owner);
            (this->*pass)();
        }
    }
}

void NodeEditorModel::EnsureEntryStates() { ForEachSubGraphOfKind(StateMachineKind, &NodeEditorModel::EnsureEntryState); }

void NodeEditorModel::InsertBoolTriggers()
{
    const size_t count = GetLinks().size();
    for (size_t i = 0; i < count; i++) {
        // By index: the pass appends links, so the list may move.
        const Link link = GetLinks()[i];
        Pin* start = FindPin(link.StartPinID);
        Pin* end = FindPin(link.EndPinID);
        if (!start || !end || start->GetType() != BoolPin || end->GetType() != FlowPin)
            continue;
        Node* trigger = CreateNode("Trigger", "Bool Trigger");
        if (!trigger || trigger->Inputs.empty() || trigger->Outputs.empty())
            continue;
        GetLinks()[i].EndPinID = trigger->Inputs[0]->ID;
        CreateLink(trigger->Outputs[0], end);
    }
}

void NodeEditorModel::InsertBoolTriggersInTransitions()
{
    ForEachSubGraphOfKind(TransitionKind, &NodeEditorModel::InsertBoolTriggers);
}

void NodeEditorModel::EnsureEntryStateOfOpenStateMachine()
{
    if (!m_OpenPath.empty() && m_OpenPath.back()->GetNodeKind() == StateMachineKind)
        EnsureEntryState();
}

void NodeEditorModel::ResetUnlinkedOutputPose()
{
    if (!m_OpenPath.empty() && m_OpenPath.back()->GetNodeKind() != StateKind)
        return;
    Node* output = FindNodeByName("Output");
    if (output && !output->Inputs.empty() && !IsPinLinked(output->Inputs[0]->ID))
        output->Inputs[0]->Value = GraphValue::Value(int64_t(0));
}

} // namespace Tovin
