#include "Tovin/MotionGraph/Graph.h"

#include <algorithm>

#include "Tovin/MotionGraph/MotionGraph.h"

namespace Tovin::MotionGraph {

namespace {

const Identifier NoID(0u);

// The in-stream views the same value as the source.
void Bind(GraphValue::ValueView& stream, const GraphValue::ValueView& source) { stream = source; }

GraphValue::ValueView ViewOf(StreamWriter& writer) { return writer.Value.GetView(); }

StreamWriter* FindWriter(const std::vector<std::unique_ptr<StreamWriter>>& writers, Identifier name)
{
    for (const std::unique_ptr<StreamWriter>& writer : writers) {
        if (writer->Name == name)
            return writer.get();
    }
    return nullptr;
}

// The root's input event of that id, made without handlers when absent.
NodeProcessor::InputEvent& RootInputEvent(MotionGraph& root, Identifier id)
{
    return root.InEvents.try_emplace(id).first->second;
}

} // namespace

Graph::~Graph() = default;

void Graph::Init(const mjModel_* model, const mjData_* data)
{
    for (const std::unique_ptr<NodeProcessor>& node : Nodes)
        node->Init(model, data);
}

float Graph::Process(float timestep)
{
    for (const std::unique_ptr<NodeProcessor>& node : Nodes)
        node->Process(timestep);
    return 0.0f;
}

void Graph::AddRoute(InputEvent& from, InputEvent& to)
{
    from.Handlers.emplace_back([&to](Identifier id) { to(id); });
}

void Graph::AddRoute(InputEvent& from, OutputEvent& to, Identifier)
{
    from.Handlers.emplace_back([&to](Identifier id) { to(id); });
}

void Graph::AddRoute(OutputEvent& from, OutputEvent& to, Identifier id)
{
    from.Destinations.push_back(std::make_shared<InputEvent>([&to, id](Identifier) { to(id); }));
}

bool Graph::Validate() const
{
    for (const std::unique_ptr<NodeProcessor>& node : Nodes) {
        for (const auto& [key, view] : node->Streams.InStreams) {
            if (!view.GetRawData())
                return false;
        }
        for (const auto& [key, view] : node->Streams.OutStreams) {
            if (!view.GetRawData())
                return false;
        }
        for (const auto& [id, event] : node->InEvents) {
            for (const EventHandler& handler : event.Handlers) {
                if (!handler)
                    return false;
            }
        }
    }
    return true;
}

void Graph::AddNode(std::unique_ptr<NodeProcessor> processor) { Nodes.push_back(std::move(processor)); }

void Graph::ReserveNodes(size_t count) { Nodes.reserve(count); }

NodeProcessor* Graph::FindNode(UUID id) const
{
    if (m_IndexedNodes != Nodes.size() || m_IndexedData != Nodes.data()) {
        m_NodeIndex.clear();
        m_NodeIndex.reserve(Nodes.size());
        for (const std::unique_ptr<NodeProcessor>& node : Nodes)
            m_NodeIndex.emplace_back(uint64_t(node->ID), node.get());
        // Stable: of nodes sharing an ID the first in Nodes is found.
        std::stable_sort(m_NodeIndex.begin(), m_NodeIndex.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        m_IndexedNodes = Nodes.size();
        m_IndexedData = Nodes.data();
    }
    auto it = std::lower_bound(m_NodeIndex.begin(), m_NodeIndex.end(), uint64_t(id),
                               [](const auto& entry, uint64_t key) { return entry.first < key; });
    return it != m_NodeIndex.end() && it->first == uint64_t(id) ? it->second : nullptr;
}

StreamWriter* Graph::FindInputWriter(Identifier name) const { return FindWriter(InputWriters, name); }

StreamWriter* Graph::FindLocalVariableWriter(Identifier name) const { return FindWriter(LocalVariableWriters, name); }

bool Graph::ConnectNodeValueToNodeValue(const PrototypeConnection& connection)
{
    NodeProcessor* source = FindNode(connection.Source.NodeID);
    NodeProcessor* destination = FindNode(connection.Destination.NodeID);
    if (!source || !destination)
        return false;
    Bind(destination->Streams.InStreams.at(connection.Destination.EndpointID),
         source->Streams.OutStreams.at(connection.Source.EndpointID));
    return true;
}

bool Graph::ConnectNodeEventToNodeEvent(const PrototypeConnection& connection)
{
    NodeProcessor* source = FindNode(connection.Source.NodeID);
    NodeProcessor* destination = FindNode(connection.Destination.NodeID);
    if (!source || !destination)
        return false;
    OutputEvent* event = source->OutEvents.at(connection.Source.EndpointID);
    event->Destinations.push_back(std::make_shared<InputEvent>(destination->InEvents.at(connection.Destination.EndpointID)));
    return true;
}

bool Graph::ConnectGraphValueToNodeValue(MotionGraph& root, const PrototypeConnection& connection)
{
    NodeProcessor* destination = FindNode(connection.Destination.NodeID);
    StreamWriter* writer = root.FindInputWriter(connection.Source.EndpointID);
    if (!destination || !writer)
        return false;
    Bind(destination->Streams.InStreams.at(connection.Destination.EndpointID), ViewOf(*writer));
    return true;
}

bool Graph::ConnectGraphValueToGraphValue(MotionGraph& root, const PrototypeConnection& connection)
{
    StreamWriter* writer = root.FindInputWriter(connection.Source.EndpointID);
    if (!writer)
        return false;
    Bind(OutputEndpoint.Streams.InStreams.at(connection.Destination.EndpointID), ViewOf(*writer));
    return true;
}

bool Graph::ConnectGraphEventToNodeEvent(MotionGraph& root, const PrototypeConnection& connection)
{
    NodeProcessor* destination = FindNode(connection.Destination.NodeID);
    if (!destination)
        return false;
    InputEvent& from = RootInputEvent(root, connection.Source.EndpointID);
    AddRoute(from, destination->InEvents.at(connection.Destination.EndpointID));
    return true;
}

bool Graph::ConnectNodeValueToGraphValue(const PrototypeConnection& connection)
{
    NodeProcessor* source = FindNode(connection.Source.NodeID);
    if (!source)
        return false;
    Bind(OutputEndpoint.Streams.InStreams.at(connection.Destination.EndpointID),
         source->Streams.OutStreams.at(connection.Source.EndpointID));
    return true;
}

bool Graph::ConnectNodeEventToGraphEvent(MotionGraph& root, const PrototypeConnection& connection)
{
    NodeProcessor* source = FindNode(connection.Source.NodeID);
    if (!source)
        return false;
    AddRoute(*source->OutEvents.at(connection.Source.EndpointID), *root.OutEvents.at(MotionGraph::GraphEventID),
             connection.Destination.EndpointID);
    return true;
}

bool Graph::ConnectGraphEventToGraphEvent(MotionGraph& root, const PrototypeConnection& connection)
{
    InputEvent& from = RootInputEvent(root, connection.Source.EndpointID);
    AddRoute(from, *root.OutEvents.at(MotionGraph::GraphEventID), connection.Destination.EndpointID);
    return true;
}

bool Graph::ConnectLocalVariableToNodeValue(const PrototypeConnection& connection)
{
    NodeProcessor* destination = FindNode(connection.Destination.NodeID);
    StreamWriter* writer = FindLocalVariableWriter(connection.Source.EndpointID);
    if (!destination || !writer)
        return false;
    Bind(destination->Streams.InStreams.at(connection.Destination.EndpointID), ViewOf(*writer));
    return true;
}

bool Graph::ConnectLocalVariableToGraphValue(const PrototypeConnection& connection)
{
    StreamWriter* writer = FindLocalVariableWriter(connection.Source.EndpointID);
    if (!writer)
        return false;
    Bind(OutputEndpoint.Streams.InStreams.at(connection.Destination.EndpointID), ViewOf(*writer));
    return true;
}

bool Graph::ConnectGraphEventToOutputEvent(MotionGraph& root, const PrototypeConnection& connection)
{
    InputEvent& from = RootInputEvent(root, connection.Source.EndpointID);
    AddRoute(from, *OutEvents.at(connection.Destination.EndpointID), connection.Destination.EndpointID);
    return true;
}

bool Graph::ConnectNodeEventToOutputEvent(const PrototypeConnection& connection)
{
    NodeProcessor* source = FindNode(connection.Source.NodeID);
    if (!source)
        return false;
    AddRoute(*source->OutEvents.at(connection.Source.EndpointID), *OutEvents.at(connection.Destination.EndpointID),
             NoID);
    return true;
}

} // namespace Tovin::MotionGraph
