// The order in which a compiled graph runs its nodes: a depth-first walk from each "Output" and "Event" node
// numbers producers before their consumers; nodes no walk reaches stay -1 and sort last.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Tovin/Editor/NodeGraphEditor/GraphLookup.h"
#include "Tovin/Editor/NodeGraphEditor/NodeEditorModel.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/Pin.h"

namespace Tovin {

namespace {
    constexpr int32_t StateMachineKind = 1;

    // The walk keeps its own stack of visits, so a chain of any length is ordered without the thread's stack.
    class OrderWalk {
    public:
        OrderWalk(NodeEditorModel& model, size_t nodeCount) : m_Model(model), m_Linked(model) { m_OnPath.reserve(nodeCount); }

        void Start(Node* node)
        {
            m_OnPath.clear();
            node->ExecutionOrder = m_Counter++;
            Push(node, nullptr);
            Run();
        }

    private:
        enum class Step { Enter, Inputs, Outputs, VariableAfterSource, VariableFeeds, Leave };

        // One node's visit: where it stands, and for a variable what its group shares.
        struct Visit {
            Node* Self;
            const Node* From;
            Step At = Step::Enter;
            bool Entered = false;
            size_t Index = 0;
            int32_t Order = -1;
            Node* Setter = nullptr;
            std::vector<Node*> Group;
            std::vector<const Pin*> Feeds;
        };

        bool OnPath(const Node* node) const { return m_OnPath.contains(node); }
        void Push(Node* node, const Node* from) { m_Stack.push_back(Visit{node, from}); }

        // A linked node is entered only while unnumbered and not already on the walk path, so a cycle through
        // first input links ends; each node of such a cycle is numbered when its own visit ends. True when a
        // visit was pushed.
        bool VisitLinked(const Pin* pin, const Node* from, Node* self)
        {
            Node* linked = m_Linked.FindNodeLinkedToPin(pin->ID);
            if (!linked || linked == from || linked->ExecutionOrder != -1 || OnPath(linked))
                return false;
            Push(linked, self);
            return true;
        }

        void Run()
        {
            while (!m_Stack.empty()) {
                // The reference is not kept across a Push, which may move the visits.
                const size_t top = m_Stack.size() - 1;
                Visit& visit = m_Stack[top];
                Node* node = visit.Self;
                switch (visit.At) {
                case Step::Enter:
                    visit.Entered = m_OnPath.insert(node).second;
                    if (NodeEditorModel::IsLocalVariableNode(node))
                        EnterVariable(top);
                    else
                        visit.At = Step::Inputs;
                    break;
                case Step::Inputs:
                    if (visit.Index < node->Inputs.size()) {
                        VisitLinked(node->Inputs[visit.Index++], visit.From, node);
                        break;
                    }
                    if (node->ExecutionOrder == -1)
                        node->ExecutionOrder = m_Counter++;
                    visit.At = Step::Outputs;
                    visit.Index = 0;
                    break;
                case Step::Outputs:
                    if (visit.Index < node->Outputs.size())
                        VisitLinked(node->Outputs[visit.Index++], visit.From, node);
                    else
                        visit.At = Step::Leave;
                    break;
                case Step::VariableAfterSource:
                    if (visit.Setter->ExecutionOrder == -1)
                        visit.Order = visit.Setter->ExecutionOrder = m_Counter++;
                    if (node->ExecutionOrder != -1 && visit.Order == -1)
                        visit.Order = node->ExecutionOrder;
                    NumberVariable(visit);
                    break;
                case Step::VariableFeeds:
                    if (visit.Index < visit.Feeds.size())
                        VisitLinked(visit.Feeds[visit.Index++], visit.From, node);
                    else
                        visit.At = Step::Leave;
                    break;
                case Step::Leave:
                    if (visit.Entered)
                        m_OnPath.erase(node);
                    m_Stack.pop_back();
                    break;
                }
            }
        }

        // A variable's setter and getters share one number, after what feeds the setter; what the getters
        // feed comes after them.
        void EnterVariable(size_t at)
        {
            Visit& visit = m_Stack[at];
            Node* node = visit.Self;
            visit.Order = node->ExecutionOrder;
            for (Node* other : m_Model.GetNodes())
                if (NodeEditorModel::IsSameVariable(other, node))
                    visit.Group.push_back(other);
            auto setter = std::find_if(visit.Group.begin(), visit.Group.end(),
                                       [](const Node* member) { return member->Inputs.size() == 1; });
            if (setter != visit.Group.end()) {
                visit.Setter = *setter;
                Node* source = m_Linked.FindNodeLinkedToPin(visit.Setter->Inputs[0]->ID);
                if (!source) {
                    if (visit.Setter->ExecutionOrder == -1)
                        visit.Order = visit.Setter->ExecutionOrder = m_Counter++;
                } else if (!OnPath(source) && source->ExecutionOrder == -1) {
                    visit.At = Step::VariableAfterSource;
                    Push(source, visit.Setter);
                    return;
                }
            }
            NumberVariable(visit);
        }

        void NumberVariable(Visit& visit)
        {
            Node* node = visit.Self;
            node->ExecutionOrder = visit.Order == -1 ? 0 : visit.Order;
            for (Node* member : visit.Group) {
                if (member->Inputs.size() == 1)
                    continue;
                if (!member->Outputs.empty())
                    visit.Feeds.push_back(member->Outputs[0]);
                if (member->ExecutionOrder == -1)
                    member->ExecutionOrder = node->ExecutionOrder;
            }
            visit.At = Step::VariableFeeds;
            visit.Index = 0;
        }

        NodeEditorModel& m_Model;
        GraphLookup m_Linked;
        std::unordered_set<const Node*> m_OnPath; // the nodes being visited
        std::vector<Visit> m_Stack;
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
