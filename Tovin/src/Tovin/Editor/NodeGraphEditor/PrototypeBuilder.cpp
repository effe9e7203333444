/*
 * Turns one editor graph, and by recursion the sub-graphs of its nodes, into a GraphPrototype.
 * Outputs, inputs, node records and connections are built in that order, each step opening the
 * owner's graph for itself and restoring the selection afterwards. Connections refer to nodes by
 * ID and to pins by names made with the same helper as the declared endpoints, so the two must
 * stay in step. Execution orders have to be set before Build, since nodes and links at -1 are left
 * out. Exceptions from the steps end in Build, which logs them and returns false.
 */
#include "Tovin/Editor/NodeGraphEditor/PrototypeBuilder.h"

#include <exception>
#include <optional>

#include "Tovin/Core/Log.h"
#include "Tovin/Editor/NodeGraphEditor/GraphIdentifier.h"
#include "Tovin/Editor/NodeGraphEditor/GraphLookup.h"
#include "Tovin/Editor/NodeGraphEditor/NodeEditorModel.h"
#include "Tovin/NodeGraph/GraphNode.h"
#include "Tovin/NodeGraph/Pin.h"
#include "Tovin/NodeGraph/PropertySet.h"

namespace Tovin {

namespace {
    constexpr int FlowPin = 0;
    // The same numbers that NodeEditorModel::GetEditingContext tests on GetNodeKind; they have to
    // change together.
    constexpr int32_t StateMachineKind = 1, BlendSpaceKind = 5;

    std::string WithoutSpaces(std::string_view text)
    {
        std::string result(text);
        std::erase(result, ' ');
        return result;
    }

    // Pin, input, output and variable names all pass through here, so both ends of a connection
    // spell an endpoint alike: "Blend Time" is taken as "BlendTime".
    Identifier EndpointID(std::string_view name) { return Identifier(MakeIdentifier(WithoutSpaces(name))); }

    bool IsGetter(const Node* node) { return NodeEditorModel::IsLocalVariableNode(node) && node->Inputs.empty(); }

    // A void value means the input has nothing of its own, as after CreateLink. Strings and flow
    // pins yield no default either, while an unlinked number input holding 0.5 does.
    bool HoldsDefault(const Pin* pin) { return !pin->Value.IsVoid() && !pin->Value.IsString() && pin->GetType() != FlowPin; }

    // Makes the owner's graph current for one step and selects the previous node again after it, also when
    // the step raises. Inactive when the owner owns no graph.
    class StepScope {
    public:
        explicit StepScope(const CompileContext& context) : m_Model(*context.Model)
        {
            // The root needs no entry check. An owner without a graph must not be opened, because
            // GetNodes would raise for its ID.
            m_Active = !context.Owner || m_Model.GetGraphAsset().Nodes.contains(context.Owner->ID);
            if (m_Active)
                m_Previous = m_Model.OpenSubGraph(context.Owner);
        }
        ~StepScope()
        {
            if (m_Active)
                m_Model.OpenSubGraph(m_Previous);
        }
        StepScope(const StepScope&) = delete;
        StepScope& operator=(const StepScope&) = delete;
        bool Active() const { return m_Active; }

    private:
        NodeEditorModel& m_Model;
        Node* m_Previous = nullptr;
        bool m_Active = false;
    };

    // Takes a copy, so the pin or property in the asset keeps its editor-side form and can be
    // compiled again.
    GraphValue::Value Resolved(const NodeEditorModel& model, GraphValue::Value value)
    {
        model.ResolveDesignValue(value);
        return value;
    }
}

UUID MakePrototypeID(AssetHandle asset, UUID owner)
{
    // splitmix64 steps: well spread, and never equal to a node ID by more than chance.
    auto mix = [](uint64_t x) {
        x += 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return x ^ (x >> 31);
    };
    // The result depends only on its two arguments, so repeated compiles give a sub-graph the same
    // ID. The inner mix makes their roles differ: a plain XOR would give asset 5 with owner 3 and
    // asset 3 with owner 5 the same 6.
    return UUID(mix(uint64_t(asset) ^ mix(uint64_t(owner))));
}

bool PrototypeBuilder::Build()
{
    // After a failure the prototype still holds what the earlier steps added, so the caller has to
    // discard it, as BuildNodes does with a failed sub-graph.
    try {
        BuildOutputs();
        BuildInputs();
        BuildNodes();
        BuildConnections();
        return true;
    } catch (const std::exception& e) {
        TV_CONSOLE_LOG_ERROR("{}\n{}", m_Context.Model->GetTexts().BuildFailed, e.what());
        return false;
    }
}

void PrototypeBuilder::BuildOutputs()
{
    StepScope scope(m_Context);
    if (!scope.Active())
        return;
    for (const Node* node : m_Context.Model->GetNodes()) {
        if (node->Name != "Output")
            continue;
        for (const Pin* pin : node->Inputs)
            m_Prototype.Outputs.push_back({ EndpointID(pin->Name), pin->Value });
    }
}

void PrototypeBuilder::BuildInputs()
{
    // Only the root declares inputs. They come from the asset's property set and not from Input
    // nodes, so an input that no node reads is listed too.
    if (m_Context.Owner)
        return;
    StepScope scope(m_Context);
    const PropertySet& inputs = m_Context.Model->GetGraphAsset().GraphInputs;
    for (const std::string& name : inputs.GetNames())
        m_Prototype.Inputs.push_back({ EndpointID(name), Resolved(*m_Context.Model, inputs.GetValue(name)) });
}

void PrototypeBuilder::BuildNodes()
{
    StepScope scope(m_Context);
    if (!scope.Active())
        return;
    NodeEditorModel& model = *m_Context.Model;
    const int32_t ownerKind = m_Context.Owner ? m_Context.Owner->GetNodeKind() : 0;
    // In state machines and blend spaces a node counts without links or an execution order, so the
    // filter further down is skipped for them.
    const bool takesAll = ownerKind == StateMachineKind || ownerKind == BlendSpaceKind;
    // Copied, so the loop does not depend on which graph is current while nested builds switch it.
    const std::vector<Node*> nodes = model.GetNodes();
    const GraphLookup lookup(model);
    for (Node* node : nodes) {
        // These nodes get no record. Input, Output and Event nodes show up only as ends of
        // connections, and comments not at all.
        if (node->Type == NodeType::Comment || node->Name == "Input Action" || node->Name == "Input" || node->Name == "Output" ||
            node->Name == "Event")
            continue;
        if (NodeEditorModel::IsLocalVariableNode(node)) {
            const PropertySet& variables = model.GetGraphAsset().LocalVariables;
            // A variable's starting value has one of two sources. Without a setter in this graph,
            // the getter publishes the value from the property set. With one, the setter publishes
            // its input's own value, if it holds any; a void input adds nothing.
            if (IsGetter(node)) {
                bool hasSetter = false;
                for (const Node* other : nodes)
                    if (NodeEditorModel::IsLocalVariableNode(other) && other->Inputs.size() == 1 && other->Inputs[0]->Name == node->Name)
                        hasSetter = true;
                if (!hasSetter)
                    m_Prototype.LocalVariables.push_back({ EndpointID(node->Name), Resolved(model, variables.GetValue(node->Name)) });
            } else if (HoldsDefault(node->Inputs[0])) {
                m_Prototype.LocalVariables.push_back({ EndpointID(node->Inputs[0]->Name), Resolved(model, node->Inputs[0]->Value) });
            }
            continue;
        }
        if (!takesAll) {
            bool linked = false;
            for (const auto* pins : { &node->Inputs, &node->Outputs })
                for (const Pin* pin : *pins)
                    linked = linked || lookup.IsPinLinked(pin->ID);
            // In other graphs a node needs both an execution order and at least one linked pin to
            // be recorded.
            if (node->ExecutionOrder == -1 || !linked)
                continue;
        }
        // The reference stays valid through the recursion below, because a nested build appends to
        // its own prototype and not to this list.
        PrototypeNode& record = m_Prototype.Nodes.emplace_back();
        // The type ID comes from the full name with its blanks, unlike the pin names of the
        // default values.
        record.NodeTypeID = Identifier(node->Name);
        record.ID = node->ID;
        for (const Pin* pin : node->Inputs)
            if (HoldsDefault(pin))
                record.DefaultValues.push_back({ Identifier(WithoutSpaces(pin->Name)), Resolved(model, pin->Value) });
        if (const auto* graphNode = dynamic_cast<const Nodes::GraphNode*>(node)) {
            // The position is a field of the node and not a pin, so the loop above misses it. A
            // vertex at offset (0.5, 1) gets X = 0.5 and Y = 1.
            if (node->Name == "Blend Space Vertex") {
                record.DefaultValues.push_back({ Identifier("X"), GraphValue::Value(graphNode->Offset.x) });
                record.DefaultValues.push_back({ Identifier("Y"), GraphValue::Value(graphNode->Offset.y) });
            }
            if (node->GetNodeKind() == BlendSpaceKind) {
                record.DefaultValues.push_back({ Identifier("LerpSecondsPerUnitX"), GraphValue::Value(graphNode->LerpSecondsPerUnit.x) });
                record.DefaultValues.push_back({ Identifier("LerpSecondsPerUnitY"), GraphValue::Value(graphNode->LerpSecondsPerUnit.y) });
            }
        }
        if (node->Type == NodeType::Subroutine) {
            auto subgraph = std::make_unique<GraphPrototype>(m_Prototype.TargetAssetHandle);
            subgraph->ID = MakePrototypeID(model.GetGraphAsset().Handle, node->ID);
            // The nested build shares the model and differs in its owner. While A's graph is being
            // built, a nested build for B makes the path A, B; each of its steps then selects A
            // again, which cuts the path back to A.
            CompileContext context = m_Context;
            context.Owner = node;
            context.DebugName = {};
            // If the nested build fails, its error is logged, this record keeps no sub-graph and
            // the outer build goes on.
            if (PrototypeBuilder(context, *subgraph).Build())
                record.Subgraph = std::move(subgraph);
        }
    }
}

void PrototypeBuilder::BuildConnections()
{
    StepScope scope(m_Context);
    if (!scope.Active())
        return;
    NodeEditorModel& model = *m_Context.Model;
    const UUID graph = m_Prototype.ID;
    const std::vector<Link> links = model.GetLinks();
    const GraphLookup lookup(model);
    // Each link that passes the checks gives one connection. Its type follows from three things:
    // whether the source is a graph input or a node, whether the target is an output, an event or
    // a node, and whether the pins carry flow or a value.
    for (const Link& link : links) {
        const Pin* source = lookup.FindPin(link.StartPinID);
        const Pin* destination = lookup.FindPin(link.EndPinID);
        if (!source || !destination)
            continue;
        const Node* sourceNode = lookup.FindNode(source->NodeID);
        const Node* destinationNode = lookup.FindNode(destination->NodeID);
        // Links into a setter are skipped here because the value is picked up from the reading
        // side: each link that leaves a getter looks for the setter's source.
        if (!sourceNode || !destinationNode || source->GetType() != destination->GetType() || sourceNode->ExecutionOrder == -1 ||
            destinationNode->ExecutionOrder == -1 || NodeEditorModel::IsLocalVariableNode(destinationNode))
            continue;
        const bool flow = source->GetType() == FlowPin;
        const std::string destinationName = MakeIdentifier(destinationNode->Name);
        // Getter and setter vanish from the result. If Sine.Out is linked into the setter of Speed
        // and its getter into Gain.Amount, one connection from Sine.Out to Gain.Amount remains.
        if (IsGetter(sourceNode)) {
            const Pin* setterSource = model.FindLocalVariableSourcePin(sourceNode->Name);
            const Node* setterSourceNode = setterSource ? lookup.FindNode(setterSource->NodeID) : nullptr;
            if (setterSource && !setterSourceNode) {
                TV_CORE_WARN("Failed to find source node while parsing Local Variable.");
                continue;
            }
            // Nothing feeds the variable, so the connection starts at the variable itself: named
            // by the graph's ID when it goes to an output, by the getter's ID when it goes to a
            // node. A flow link to a node adds nothing.
            if (!setterSource) {
                if (destinationName == "Output")
                    m_Prototype.Connections.push_back({ { graph, EndpointID(source->Name) }, { 0, EndpointID(destination->Name) },
                                                        ConnectionType::LocalVariable_GraphValue });
                else if (!flow)
                    m_Prototype.Connections.push_back({ { sourceNode->ID, EndpointID(source->Name) },
                                                        { destinationNode->ID, EndpointID(destination->Name) },
                                                        ConnectionType::LocalVariable_NodeValue });
                continue;
            }
            source = setterSource;
            sourceNode = setterSourceNode;
        }
        const std::string sourceName = MakeIdentifier(sourceNode->Name);
        if (sourceName == "Input_Action")
            continue;
        const bool fromInput = sourceName == "Input";
        // Input nodes have no record, so a graph input is addressed by the prototype's ID and a
        // node's output by the node's own.
        const PrototypeConnection::End from { fromInput ? graph : sourceNode->ID, EndpointID(source->Name) };
        if (destinationName == "Output") {
            const ConnectionType type = fromInput ? (flow ? ConnectionType::GraphEvent_GraphOutputEvent : ConnectionType::GraphValue_GraphValue)
                                                  : (flow ? ConnectionType::NodeEvent_GraphOutputEvent : ConnectionType::NodeValue_GraphValue);
            // Graph outputs are addressed with ID 0, not with the prototype's ID.
            m_Prototype.Connections.push_back({ from, { 0, EndpointID(destination->Name) }, type });
        } else if (destinationName == "Event") {
            // The event's name is the value of the node's second input. With fewer than two
            // inputs, at raises std::out_of_range and the whole build of this graph fails.
            const std::string_view event = destinationNode->Inputs.at(1)->Value.GetString();
            m_Prototype.Connections.push_back({ from, { graph, Identifier(event) },
                                                fromInput ? ConnectionType::GraphEvent_GraphEvent : ConnectionType::NodeEvent_GraphEvent });
        } else {
            // For example, a value link from an Input node gives GraphValue_NodeValue, and a flow
            // link between two nodes gives NodeEvent_NodeEvent.
            const ConnectionType type = fromInput ? (flow ? ConnectionType::GraphEvent_NodeEvent : ConnectionType::GraphValue_NodeValue)
                                                  : (flow ? ConnectionType::NodeEvent_NodeEvent : ConnectionType::NodeValue_NodeValue);
            m_Prototype.Connections.push_back({ from, { destinationNode->ID, EndpointID(destination->Name) }, type });
        }
    }
}

} // namespace Tovin
