#pragma once

#include <unordered_map>

#include "Tovin/Editor/NodeGraphEditor/NodeEditorModel.h"
#include "Tovin/NodeGraph/Pin.h"

namespace Tovin {

// The open graph's nodes, pins and links by id, in tables made once: the first match of each, as the model's
// linear look-ups find it, so a pass over every link or pin of a large graph stays linear. The graph must not
// change while it is in use.
class GraphLookup {
public:
    explicit GraphLookup(const NodeEditorModel& model)
    {
        for (Node* node : model.GetNodes()) {
            m_Nodes.emplace(node->ID, node);
            for (const std::vector<Pin*>* pins : { &node->Inputs, &node->Outputs })
                for (Pin* pin : *pins)
                    if (pin->ID != UUID(0))
                        m_Pins.emplace(pin->ID, pin);
        }
        for (const Link& link : model.GetLinks())
            for (UUID end : { link.StartPinID, link.EndPinID })
                if (end != UUID(0))
                    m_Links.emplace(end, &link);
    }

    Node* FindNode(UUID nodeId) const { return Lookup(m_Nodes, nodeId); }
    Pin* FindPin(UUID pinId) const { return Lookup(m_Pins, pinId); }
    bool IsPinLinked(UUID pinId) const { return Lookup(m_Links, pinId) != nullptr; }

    // The node at the link's other end (NodeEditorModel::FindNodeLinkedToPin).
    Node* FindNodeLinkedToPin(UUID pinId) const
    {
        const Pin* pin = FindPin(pinId);
        const Link* link = pin ? Lookup(m_Links, pin->ID) : nullptr;
        if (!link)
            return nullptr;
        const Pin* other = FindPin(pin->Kind == EPinKind::Input ? link->StartPinID : link->EndPinID);
        return other ? FindNode(other->NodeID) : nullptr;
    }

private:
    template <typename T>
    static T* Lookup(const std::unordered_map<UUID, T*>& table, UUID id)
    {
        auto found = table.find(id);
        return found != table.end() ? found->second : nullptr;
    }

    std::unordered_map<UUID, Node*> m_Nodes;
    std::unordered_map<UUID, Pin*> m_Pins;
    std::unordered_map<UUID, const Link*> m_Links;
};

} // namespace Tovin
