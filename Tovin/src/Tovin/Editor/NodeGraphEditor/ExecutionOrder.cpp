// The order in which a compiled graph runs its nodes: a depth-first walk from each "Output" and "Event" node
// numbers producers before their consumers; nodes no walk reaches stay -1 and sort last.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "Tovin/Editor/NodeGraphEditor/NodeEditorModel.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/Pin.h"

namespace Tovin {

namespace {
    constexpr int32_t StateMachineKind = 1;

    // FindNodeLinkedToPin over the open graph, with its pins, links and nodes looked up in tables made once
    // (the first match of each, as the model's linear look-ups find it); the graph must not change meanwhile.
    class LinkedNodes {
    public:
        explicit LinkedNodes(const NodeEditorModel& model)
        {
            const std::vector<Node*>& nodes = model.GetNodes();
            for (Node* node : nodes) {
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

        Node* Find(UUID pinId) const
        {
            const Pin* pin = Lookup(m_Pins, pinId);
            const Link* link = pin ? Lookup(m_Links, pin->ID) : nullptr;
            if (!link)
                return nullptr;
            const Pin* other = Lookup(m_Pins, pin->Kind == EPinKind::Input ? link->StartPinID : link->EndPinID);
            return other ? Lookup(m_Nodes, other->NodeID) : nullptr;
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

    class OrderWalk {
    public:
        OrderWalk(NodeEditorModel& model, size_t nodeCount) : m_Model(model), m_Linked(model) { m_OnPath.reserve(nodeCount); }

        void Start(Node* node)
        {
            m_OnPath.clear();
            node->ExecutionOrder = m_Counter++;
            VisitNode(node, nullptr);
        }

    private:
        bool OnPath(const Node* node) const { return m_OnPath.contains(node); }

        // A linked node is entered only while unnumbered and not already on the walk path, so a cycle through
        // first input links ends; each node of such a cycle is numbered when its own visit ends.
        void VisitLinked(const Pin* pin, const Node* from, Node* self)
        {
            Node* linked = m_Linked.Find(pin->ID);
            if (linked && linked != from && linked->ExecutionOrder == -1 && !OnPath(linked))
                VisitNode(linked, self);
        }

        void VisitNode(Node* node, const Node* from)
        {
            const bool entered = m_OnPath.insert(node).second;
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
            if (entered)
                m_OnPath.erase(node);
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
                Node* source = m_Linked.Find((*setter)->Inputs[0]->ID);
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
        LinkedNodes m_Linked;
        std::unordered_set<const Node*> m_OnPath; // the nodes being visited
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
        // A pin's key is the position of the first node holding it (as FindNodeByPin finds it), pins of no node
        // last; each key is found once, before sorting.
        const std::vector<Node*>& nodes = model.GetNodes();
        std::unordered_map<UUID, uint64_t> positions;
        for (size_t i = 0; i < nodes.size(); i++)
            for (const std::vector<Pin*>* pins : { &nodes[i]->Inputs, &nodes[i]->Outputs })
                for (const Pin* pin : *pins)
                    if (pin->ID != UUID(0))
                        positions.emplace(pin->ID, uint64_t(i));
        auto positionOf = [&](UUID pin) -> uint64_t {
            auto found = positions.find(pin);
            return found != positions.end() ? found->second : std::numeric_limits<uint64_t>::max();
        };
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
