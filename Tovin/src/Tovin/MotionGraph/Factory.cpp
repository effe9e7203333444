#include "Tovin/MotionGraph/Factory.h"

#include <mujoco/mujoco.h>

#include "Tovin/Core/Log.h"
#include "Tovin/MotionGraph/MotionGraph.h"

namespace Tovin::MotionGraph {

namespace {

const Identifier LerpSecondsPerUnitX("LerpSecondsPerUnitX");
const Identifier LerpSecondsPerUnitY("LerpSecondsPerUnitY");

void AddInputs(Graph& graph, const GraphPrototype& prototype)
{
    for (const PrototypeEndpoint& input : prototype.Inputs) {
        graph.InputWriters.push_back(std::make_unique<StreamWriter>(input.ID, input.DefaultValue));
        graph.Streams.InStreams.insert_or_assign(input.ID, graph.InputWriters.back()->Value.GetView());
    }
}

// An output nothing drives shows the prototype's value.
void AddOutputs(Graph& graph, const GraphPrototype& prototype)
{
    for (const PrototypeEndpoint& output : prototype.Outputs) {
        const GraphValue::ValueView& view =
            graph.Streams.OutStreams.try_emplace(output.ID, output.DefaultValue.GetView()).first->second;
        graph.OutputEndpoint.Streams.InStreams.try_emplace(output.ID, view);
    }
}

void AddLocalVariables(Graph& graph, const GraphPrototype& prototype)
{
    for (const PrototypeEndpoint& variable : prototype.LocalVariables)
        graph.LocalVariableWriters.push_back(std::make_unique<StreamWriter>(variable.ID, variable.DefaultValue));
}

// A prototype's type IDs carry no text, so the ID is given as a number.
void ReportUnknownType(Identifier type)
{
    TV_CORE_ERROR("MotionGraph::Factory::Create - Node with type ID {} is not in the registry", type.GetHash());
}

// Default values become writers the node's in-streams view; the two lerp rates must be float32 and only
// matter to blend spaces.
void ApplyDefaults(NodeProcessor& node, const PrototypeNode& record)
{
    node.DefaultWriters.reserve(record.DefaultValues.size());
    for (const PrototypeEndpoint& value : record.DefaultValues) {
        if (value.ID == LerpSecondsPerUnitX || value.ID == LerpSecondsPerUnitY) {
            (void)value.DefaultValue.GetFloat32();
            continue;
        }
        auto writer = std::make_shared<StreamWriter>(value.ID, value.DefaultValue);
        node.Streams.InStreams.at(value.ID) = writer->Value.GetView();
        node.DefaultWriters.push_back(std::move(writer));
    }
}

bool Connect(Graph& graph, MotionGraph& root, const PrototypeConnection& connection)
{
    switch (connection.Type) {
    case ConnectionType::NodeValue_NodeValue: return graph.ConnectNodeValueToNodeValue(connection);
    case ConnectionType::NodeEvent_NodeEvent: return graph.ConnectNodeEventToNodeEvent(connection);
    case ConnectionType::GraphValue_NodeValue: return graph.ConnectGraphValueToNodeValue(root, connection);
    case ConnectionType::GraphValue_GraphValue: return graph.ConnectGraphValueToGraphValue(root, connection);
    case ConnectionType::GraphEvent_NodeEvent: return graph.ConnectGraphEventToNodeEvent(root, connection);
    case ConnectionType::NodeValue_GraphValue: return graph.ConnectNodeValueToGraphValue(connection);
    case ConnectionType::NodeEvent_GraphEvent: return graph.ConnectNodeEventToGraphEvent(root, connection);
    case ConnectionType::GraphEvent_GraphEvent: return graph.ConnectGraphEventToGraphEvent(root, connection);
    case ConnectionType::LocalVariable_NodeValue: return graph.ConnectLocalVariableToNodeValue(connection);
    case ConnectionType::LocalVariable_GraphValue: return graph.ConnectLocalVariableToGraphValue(connection);
    case ConnectionType::GraphEvent_GraphOutputEvent: return graph.ConnectGraphEventToOutputEvent(root, connection);
    case ConnectionType::NodeEvent_GraphOutputEvent: return graph.ConnectNodeEventToOutputEvent(connection);
    }
    return false; // kinds 3, 10 and 14 and above
}

} // namespace

bool Factory::Contains(Identifier typeID) { return Registry.contains(typeID); }

Ref<MotionGraph> Factory::CreateInstance(const GraphPrototype& prototype, AssetHandle modelHandle,
                                         const mjModel_* model, const mjData_* data)
{
    if (!model || !data)
        return nullptr;
    Ref<MotionGraph> graph = Ref<MotionGraph>::Create(prototype.ID, modelHandle, model, data);
    if (!Create(graph, graph, prototype, uint32_t(model->nq), uint32_t(model->nv)))
        return nullptr;
    return graph;
}

bool Factory::Create(Ref<Graph> graph, Ref<MotionGraph> root, const GraphPrototype& prototype, uint32_t nq,
                     uint32_t nv)
{
    if (uint64_t(prototype.TargetAssetHandle) != uint64_t(root->ModelHandle)) {
        Log::Write(Log::Type::Core, LogSeverity::Error, "Instantiating motion graph on a different model is not yet supported!");
        return false;
    }
    AddInputs(*graph, prototype);
    AddOutputs(*graph, prototype);
    AddLocalVariables(*graph, prototype);

    graph->ReserveNodes(prototype.Nodes.size());
    for (const PrototypeNode& record : prototype.Nodes) {
        auto creator = Registry.find(record.NodeTypeID);
        if (creator == Registry.end()) {
            ReportUnknownType(record.NodeTypeID);
            continue;
        }
        graph->AddNode(std::unique_ptr<NodeProcessor>(creator->second(record.ID, nq, nv)));
        ApplyDefaults(*graph->Nodes.back(), record);
    }

    for (const PrototypeConnection& connection : prototype.Connections) {
        if (!Connect(*graph, *root, connection))
            return false;
    }
    return graph->Validate();
}

} // namespace Tovin::MotionGraph
