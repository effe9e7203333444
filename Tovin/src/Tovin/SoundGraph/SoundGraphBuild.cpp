/*
 * Turns a prototype into a live graph in a fixed order: graph inputs, output channels and local
 * variables first, then one processor per node, then the connections, and the validity check last.
 * Connections come after the rest because they find everything they join by ID in what the graph
 * already holds. A value connection makes the destination's view read the source's storage, while
 * an event connection adds a route or a direct link. The first failure is logged once and comes
 * back as false or null through each caller, so the partly built graph is released and never
 * handed out.
 */
#include <fmt/format.h>

#include "Tovin/Core/Log.h"
#include "Tovin/SoundGraph/Factory.h"
#include "Tovin/SoundGraph/SoundGraph.h"
#include "Tovin/SoundGraph/SoundGraphPrototype.h"

namespace Tovin::SoundGraph {

namespace {

// Builds one graph: every failure logs one line naming the graph and the first cause, and ends the build.
class GraphBuild {
public:
    // Keeps references, not copies: both the graph and the name must outlive the build.
    // CreateFromPrototype meets this because its own Ref holds the graph and the prototype owns
    // the name.
    GraphBuild(SoundGraph& graph, const std::string& name) : m_Graph(graph), m_Name(name) {}

    // Returns false in every case, so a bool step can log and stop in one statement. The lookups
    // that return pointers call it for the log line alone and then return null.
    template <typename... Args>
    bool Fail(fmt::format_string<Args...> format, Args&&... args)
    {
        TV_CORE_ERROR_TAG("Audio", "Sound graph '{}': {}", m_Name, fmt::format(format, std::forward<Args>(args)...));
        return false;
    }

    bool AddOutputs(const std::vector<PrototypeEndpoint>& outputs)
    {
        // List order decides the side: the first output becomes the left channel, the second the
        // right. The ID is appended only once the channel was accepted, so OutputChannels lists no
        // refused output.
        for (const PrototypeEndpoint& output : outputs) {
            if (!m_Graph.AddOutputChannel(output.EndpointID))
                return Fail("output {} is one too many; a sound graph has a left and a right channel", output.EndpointID.GetHash());
            m_Graph.OutputChannels.push_back(output.EndpointID);
        }
        return true;
    }

    bool AddProcessor(const PrototypeNode& node)
    {
        std::unique_ptr<NodeProcessor> processor = Factory::Create(node.TypeID, node.ID);
        if (!processor)
            return Fail("node {} has type {}, which no processor implements", uint64_t(node.ID), node.TypeID.GetHash());
        for (const PrototypeEndpoint& value : node.DefaultValues) {
            GraphValue::ValueView* input = Find(processor->Streams.InStreams, *processor, value.EndpointID);
            if (!input)
                return false;
            // The writer is given the address of the input's view inside the processor. That
            // address survives the move into the graph's list below, since only the owning pointer
            // moves. Connections are made later, so a connected input ends up viewing its source
            // instead of this default.
            processor->DefaultValueWriters.push_back(std::make_shared<StreamWriter>(input, value.EndpointID, value.DefaultValue));
        }
        // Reached only when every default value found its input; a processor that failed is
        // destroyed here and never joins the graph. Appending keeps the prototype's node order,
        // which is also the order in which Process runs the processors.
        m_Graph.Processors.push_back(std::move(processor));
        return true;
    }

    bool Connect(const PrototypeConnection& connection, size_t index)
    {
        // The kind decides which ends are nodes. Kinds 0 and 1 join two nodes; 2, 3 and 6 start at
        // the graph, so SourceNode is not read; 4 and 5 end at the graph, so DestinationNode is
        // not read. For example, kind 2 takes SourceEndpoint as a graph input's ID and looks up
        // only the destination node.
        switch (connection.Kind) {
        case 0: return ConnectValues(connection, index);
        case 1: return ConnectEvents(connection, index);
        case 2: return ConnectWriter(m_Graph.InputWriters, connection, index);
        case 3: return RoutePlay(connection, index);
        case 4: return ConnectOutput(connection, index);
        case 5: return ConnectOutputEvent(connection, index);
        case 6: return ConnectWriter(m_Graph.VariableWriters, connection, index);
        default: return Fail("connection {} has kind {}, which is not 0..6", index, connection.Kind);
        }
    }

private:
    NodeProcessor* Node(UUID id, size_t index)
    {
        NodeProcessor* node = m_Graph.FindProcessor(id);
        if (!node)
            Fail("connection {} names node {}, which the graph does not have", index, uint64_t(id));
        return node;
    }

    // Returns the address of the map's element, so its type follows the map: a stream map gives a
    // view to rebind, while OutEvents holds pointers and gives a pointer to a pointer.
    template <typename Map>
    typename Map::mapped_type* Find(Map& map, const NodeProcessor& owner, Identifier endpoint)
    {
        auto it = map.find(endpoint);
        if (it != map.end())
            return &it->second;
        Fail("node {} ({}) has no endpoint {}", uint64_t(owner.ID), owner.DebugName, endpoint.GetHash());
        return nullptr;
    }

    template <typename Map>
    typename Map::mapped_type* FindOnGraph(Map& map, Identifier endpoint, size_t index)
    {
        auto it = map.find(endpoint);
        if (it != map.end())
            return &it->second;
        Fail("connection {} names graph endpoint {}, which the graph does not have", index, endpoint.GetHash());
        return nullptr;
    }

    // Each lookup runs only if the one before it succeeded, so a connection with several missing
    // ends logs just the first: source node, destination node, output, then input. The other
    // connection steps chain their lookups the same way.
    bool ConnectValues(const PrototypeConnection& c, size_t index)
    {
        NodeProcessor* source = Node(c.SourceNode, index);
        NodeProcessor* destination = source ? Node(c.DestinationNode, index) : nullptr;
        GraphValue::ValueView* output = destination ? Find(source->Streams.OutStreams, *source, c.SourceEndpoint) : nullptr;
        GraphValue::ValueView* input = output ? Find(destination->Streams.InStreams, *destination, c.DestinationEndpoint) : nullptr;
        if (!input)
            return false;
        SoundGraph::ConnectStream(*output, *input);
        return true;
    }

    bool ConnectEvents(const PrototypeConnection& c, size_t index)
    {
        NodeProcessor* source = Node(c.SourceNode, index);
        NodeProcessor* destination = source ? Node(c.DestinationNode, index) : nullptr;
        // These lookups only check the endpoints and log a missing one. Their results are dropped
        // because the graph's ConnectEvents takes IDs, not pointers.
        if (!destination || !Find(source->OutEvents, *source, c.SourceEndpoint) ||
            !Find(destination->InEvents, *destination, c.DestinationEndpoint))
            return false;
        return m_Graph.ConnectEvents(c.SourceNode, c.SourceEndpoint, c.DestinationNode, c.DestinationEndpoint);
    }

    // Serves graph inputs and local variables alike; only the writer list differs. Several
    // connections may name the same writer, and all their destinations then view its one value, so
    // a single write reaches every one of them.
    bool ConnectWriter(std::vector<std::unique_ptr<StreamWriter>>& writers, const PrototypeConnection& c, size_t index)
    {
        NodeProcessor* destination = Node(c.DestinationNode, index);
        if (!destination)
            return false;
        StreamWriter* writer = nullptr;
        for (const std::unique_ptr<StreamWriter>& candidate : writers)
            if (candidate->DestinationID == c.SourceEndpoint) {
                writer = candidate.get();
                break;
            }
        if (!writer)
            return Fail("connection {} reads graph input or variable {}, which the graph does not have", index,
                        c.SourceEndpoint.GetHash());
        GraphValue::ValueView* input = Find(destination->Streams.InStreams, *destination, c.DestinationEndpoint);
        if (!input)
            return false;
        // The input views the value stored inside the writer, so the writer must stay at its
        // address while the graph runs. The list owns writers by pointer, so growing it does not
        // move them.
        SoundGraph::ConnectStream(writer->Value.GetView(), *input);
        return true;
    }

    bool RoutePlay(const PrototypeConnection& c, size_t index)
    {
        NodeProcessor* destination = Node(c.DestinationNode, index);
        NodeProcessor::InputEvent* graphInput = destination ? FindOnGraph(m_Graph.InEvents, c.SourceEndpoint, index) : nullptr;
        NodeProcessor::InputEvent* event = graphInput ? Find(destination->InEvents, *destination, c.DestinationEndpoint) : nullptr;
        if (!event)
            return false;
        m_Graph.AddRoute(*graphInput, *event);
        return true;
    }

    // The channel exists only if AddOutputs made it earlier, so a destination that is not among
    // the prototype's outputs fails here.
    bool ConnectOutput(const PrototypeConnection& c, size_t index)
    {
        NodeProcessor* source = Node(c.SourceNode, index);
        GraphValue::ValueView* output = source ? Find(source->Streams.OutStreams, *source, c.SourceEndpoint) : nullptr;
        GraphValue::ValueView* channel = output ? FindOnGraph(m_Graph.OutputNode.Streams.InStreams, c.DestinationEndpoint, index) : nullptr;
        if (!channel)
            return false;
        SoundGraph::ConnectStream(*output, *channel);
        return true;
    }

    bool ConnectOutputEvent(const PrototypeConnection& c, size_t index)
    {
        NodeProcessor* source = Node(c.SourceNode, index);
        NodeProcessor::OutputEvent** event = source ? Find(source->OutEvents, *source, c.SourceEndpoint) : nullptr;
        NodeProcessor::OutputEvent** graphEvent = event ? FindOnGraph(m_Graph.OutEvents, c.DestinationEndpoint, index) : nullptr;
        if (!graphEvent)
            return false;
        // Both lookups gave pointers to map elements that are themselves pointers, hence the
        // double dereference to reach the events.
        m_Graph.AddRoute(**event, **graphEvent);
        return true;
    }

    SoundGraph& m_Graph;
    const std::string& m_Name;
};

} // namespace

Ref<SoundGraph> SoundGraph::CreateFromPrototype(const Ref<Prototype>& prototype)
{
    if (!prototype || prototype->Nodes.empty())
        return nullptr;
    Ref<SoundGraph> graph = Ref<SoundGraph>::Create(prototype->DebugName, prototype->ID);
    GraphBuild build(*graph, prototype->DebugName);
    graph->Processors.reserve(prototype->Nodes.size());
    for (const PrototypeEndpoint& input : prototype->Inputs)
        graph->AddInputValue(input.EndpointID, input.DefaultValue);
    if (!build.AddOutputs(prototype->Outputs))
        return nullptr;
    for (const PrototypeEndpoint& variable : prototype->LocalVariables)
        graph->AddLocalVariable(variable.EndpointID, variable.DefaultValue);
    for (const PrototypeNode& node : prototype->Nodes)
        if (!build.AddProcessor(node))
            return nullptr;
    // The index goes into the error lines, so "connection 0" is the first entry of the prototype's
    // list.
    for (size_t i = 0; i < prototype->Connections.size(); ++i)
        if (!build.Connect(prototype->Connections[i], i))
            return nullptr;
    std::string failure;
    // Finding every endpoint does not prove the graph can play; this catches what no single
    // connection shows, such as a play event that was never routed.
    if (!graph->IsValid(failure)) {
        TV_CORE_ERROR_TAG("Audio", "Sound graph '{}' is not valid: {}", prototype->DebugName, failure);
        return nullptr;
    }
    return graph;
}

} // namespace Tovin::SoundGraph
