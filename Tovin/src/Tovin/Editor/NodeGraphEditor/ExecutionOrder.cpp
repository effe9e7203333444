// The order in which a compiled graph runs its nodes: a depth-first walk from each "Output" and "Event" node
// numbers producers before their consumers; nodes no walk reaches stay -1 and sort last.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "Tovin/Editor/NodeGraphEditor/NodeEditorModel.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/Pin.h"

namespace Tovin {

namespace {
    constexpr int32_t StateMachineKind = 1;

    class OrderWalk {
    public:
        OrderWalk(NodeEditorModel& model, size_t nodeCount) : m_Model(model) { m_Path.reserve(nodeCount); }

        void Start(Node* node)
        {
            m_Path.clear();
            node->ExecutionOrder = m_Counter++;
            VisitNode(node, nullptr);
        }

    private:
        bool OnPath(const Node* node) const { return std::find(m_Path.begin(), m_Path.end(), node) != m_Path.end(); }

        // A linked node is entered only while unnumbered and not already on the walk path, so a cycle through
        // first input links ends; each node of such a cycle is numbered when its own visit ends.
        void VisitLinked(const Pin* pin, const Node* from, Node* self)
        {
            Node* linked = m_Model.FindNodeLinkedToPin(pin->ID);
            if (linked && linked != from && linked->ExecutionOrder == -1 && !OnPath(linked))
                VisitNode(linked, self);
        }

        void VisitNode(Node* node, const Node* from)
        {
            m_Path.push_back(node);
            if (NodeEditorModel::IsLocalVariableNode(node))
                VisitVariable(node, from);
            else {
                for (const Pin* pin : node->Inputs)
                    VisitLinked(pin, from, node);
                if (node->ExecutionOrder == -1)
                    node->ExecutionOrder = m_Counter++;
                for (const Pin* pin : node->Outputs)
                    VisitLinked(pin, from, node);
            }
            m_Path.pop_back();
        }

        // A variable's setter and getters share one number, after what feeds the setter; what the getters
        // feed comes after them.
        void VisitVariable(Node* node, const Node* from)
        {
            int32_t order = node->ExecutionOrder;
            std::vector<Node*> group;
            for (Node* other : m_Model.GetNodes())
                if (NodeEditorModel::IsSameVariable(other, node))
                    group.push_back(other);
            auto setter = std::find_if(group.begin(), group.end(), [](const Node* member) { return member->Inputs.size() == 1; });
            if (setter != group.end()) {
                Node* source = m_Model.FindNodeLinkedToPin((*setter)->Inputs[0]->ID);
                if (!source) {
                    if ((*setter)->ExecutionOrder == -1)
                        order = (*setter)->ExecutionOrder = m_Counter++;
                } else if (!OnPath(source) && source->ExecutionOrder == -1) {
                    VisitNode(source, *setter);
                    if ((*setter)->ExecutionOrder == -1)
                        order = (*setter)->ExecutionOrder = m_Counter++;
                    if (node->ExecutionOrder != -1 && order == -1)
                        order = node->ExecutionOrder;
                }
            }
            node->ExecutionOrder = order == -1 ? 0 : order;
            std::vector<const Pin*> feeds;
            for (Node* member : group) {
                if (member->Inputs.size() == 1)
                    continue;
                if (!member->Outputs.empty())
                    feeds.push_back(member->Outputs[0]);
                if (member->ExecutionOrder == -1)
                    member->ExecutionOrder = node->ExecutionOrder;
            }
            for (const Pin* pin : feeds)
                VisitLinked(pin, from, node);
        }

        NodeEditorModel& m_Model;
        std::vector<Node*> m_Path;
        int32_t m_Counter = 0;
    };

    bool RunsBefore(const Node* a, const Node* b)
    {
        return a->ExecutionOrder != -1 && (b->ExecutionOrder == -1 || b->ExecutionOrder > a->ExecutionOrder);
    }

    // Opens the owner of a graph ID (the root for 0 and for an owner no graph holds); the owner or null.
    Node* OpenGraph(NodeEditorModel& model, UUID id)
    {
        Node* owner = id == UUID(0) ? nullptr : model.FindNodeInAnyGraph(id);
        model.OpenSubGraph(owner);
        return owner;
    }

    void OrderNodes(NodeEditorModel& model, UUID id)
    {
        const Node* owner = OpenGraph(model, id);
        std::vector<Node*> nodes = model.GetNodes();
        if (owner && owner->GetNodeKind() == StateMachineKind) {
            for (Node* node : nodes) {
                const auto* state = dynamic_cast<const Nodes::GraphNode*>(node);
                node->ExecutionOrder = state && state->IsEntryState ? 0 : 1;
            }
        } else {
            for (Node* node : nodes)
                node->ExecutionOrder = -1;
            OrderWalk walk(model, nodes.size());
            for (Node* node : nodes)
                if (node->Name == "Output" || node->Name == "Event")
                    walk.Start(node);
        }
        std::sort(nodes.begin(), nodes.end(), RunsBefore);
        model.GetNodes() = nodes;
        for (size_t i = 0; i < nodes.size(); i++)
            if (nodes[i]->ExecutionOrder != -1)
                nodes[i]->ExecutionOrder = int32_t(i);
    }

    void OrderLinks(NodeEditorModel& model, UUID id)
    {
        const Node* owner = id == UUID(0) ? nullptr : model.FindNodeInAnyGraph(id);
        if (owner && owner->GetNodeKind() == StateMachineKind)
            return;
        OpenGraph(model, id);
        const std::vector<Node*>& nodes = model.GetNodes();
        auto positionOf = [&](UUID pin) -> uint64_t {
            const Node* node = model.FindNodeByPin(pin);
            auto found = std::find(nodes.begin(), nodes.end(), node);
            return node && found != nodes.end() ? uint64_t(found - nodes.begin()) : std::numeric_limits<uint64_t>::max();
        };
        // Each key is found once, before sorting.
        std::vector<std::pair<std::pair<uint64_t, uint64_t>, size_t>> keys;
        const std::vector<Link>& links = model.GetLinks();
        keys.reserve(links.size());
        for (size_t i = 0; i < links.size(); i++)
            keys.push_back({ { positionOf(links[i].StartPinID), positionOf(links[i].EndPinID) }, i });
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Link> sorted;
        sorted.reserve(links.size());
        for (const auto& key : keys)
            sorted.push_back(links[key.second]);
        model.GetLinks() = std::move(sorted);
    }
}

bool NodeEditorModel::UpdateExecutionOrder()
{
    GraphPathScope scope(*this);
    std::vector<UUID> graphs, linkGraphs;
    for (const auto& [id, nodes] : m_Asset->Nodes)
        graphs.push_back(id);
    for (const auto& [id, links] : m_Asset->Links)
        linkGraphs.push_back(id);
    for (UUID id : graphs)
        OrderNodes(*this, id);
    for (UUID id : linkGraphs)
        if (m_Asset->Nodes.contains(id) || id == UUID(0))
            OrderLinks(*this, id);
    OpenSubGraph(nullptr);
    return true;
}

} // namespace Tovin
