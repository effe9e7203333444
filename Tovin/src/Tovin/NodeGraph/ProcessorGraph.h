#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Tovin/NodeGraph/GraphPrototype.h"
#include "Tovin/NodeGraph/ProcessorBase.h"

namespace Tovin::NodeGraph {

// A container of processors run in order, shared by the motion and the animation runtimes: Processor is the
// runtime's processor base, Writer its stream writer (a processor with a Name and a Value). Its own maps are
// the graph's endpoints: InStreams the graph inputs (views of InputWriters), InEvents the graph input events,
// OutStreams each output's prototype value, OutEvents the graph's output events; OutputEndpoint's InStreams
// are the outputs as something drives them.
//
// The connection operations take the root graph of the instance (the graph itself at the top, the top-level
// graph for nested ones): graph inputs and input events always come from the root, and its output event
// Root::GraphEventID receives the graph output events.
template <typename Processor, typename Writer>
class ProcessorGraph : public Processor {
public:
    using InputEvent = ProcessorBase::InputEvent;
    using OutputEvent = ProcessorBase::OutputEvent;
    using EventHandler = ProcessorBase::EventHandler;

    explicit ProcessorGraph(UUID id) : Processor(id), OutputEndpoint(id) {}

    void AddNode(std::unique_ptr<Processor> processor) { Nodes.push_back(std::move(processor)); }

    // A graph input: a writer holding a copy of the endpoint's value, which the graph's in-stream of that id
    // views.
    Writer& AddInput(const PrototypeEndpoint& input)
    {
        InputWriters.push_back(std::make_unique<Writer>(input.ID, input.DefaultValue));
        this->Streams.InStreams.insert_or_assign(input.ID, InputWriters.back()->Value.GetView());
        return *InputWriters.back();
    }
    // The prototype's outputs; an output nothing drives shows the prototype's value.
    void AddOutputs(const GraphPrototype& prototype)
    {
        for (const PrototypeEndpoint& output : prototype.Outputs) {
            const GraphValue::ValueView& view =
                this->Streams.OutStreams.try_emplace(output.ID, output.DefaultValue.GetView()).first->second;
            OutputEndpoint.Streams.InStreams.try_emplace(output.ID, view);
        }
    }
    void AddLocalVariables(const GraphPrototype& prototype)
    {
        for (const PrototypeEndpoint& variable : prototype.LocalVariables)
            LocalVariableWriters.push_back(std::make_unique<Writer>(variable.ID, variable.DefaultValue));
    }
    // Room for that many nodes.
    void ReserveNodes(size_t count) { Nodes.reserve(count); }

    // from's handlers gain one that invokes to (by reference, so handlers added to to later take part).
    static void AddRoute(InputEvent& from, InputEvent& to)
    {
        from.Handlers.emplace_back([&to](Identifier id) { to(id); });
    }
    // from's handlers gain one that fires to with the id it receives.
    static void AddRoute(InputEvent& from, OutputEvent& to, Identifier)
    {
        from.Handlers.emplace_back([&to](Identifier id) { to(id); });
    }
    // from gains a destination that fires to with id, whatever id it receives.
    static void AddRoute(OutputEvent& from, OutputEvent& to, Identifier id)
    {
        from.Destinations.push_back(std::make_shared<InputEvent>([&to, id](Identifier) { to(id); }));
    }

    // Every stream of every processor is bound and no event holds an empty handler.
    bool Validate() const
    {
        for (const std::unique_ptr<Processor>& node : Nodes) {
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

    // One per prototype connection kind (the record's fields as the kind uses them). False when a node or
    // writer is missing; an endpoint a processor never registered raises std::out_of_range.
    bool ConnectNodeValueToNodeValue(const PrototypeConnection& connection)
    {
        Processor* source = FindNode(connection.Source.NodeID);
        Processor* destination = FindNode(connection.Destination.NodeID);
        if (!source || !destination)
            return false;
        destination->Streams.InStreams.at(connection.Destination.EndpointID) =
            source->Streams.OutStreams.at(connection.Source.EndpointID);
        return true;
    }
    // The destination gets a snapshot of the input event: handlers added to it later are not reached.
    bool ConnectNodeEventToNodeEvent(const PrototypeConnection& connection)
    {
        Processor* source = FindNode(connection.Source.NodeID);
        Processor* destination = FindNode(connection.Destination.NodeID);
        if (!source || !destination)
            return false;
        OutputEvent* event = source->OutEvents.at(connection.Source.EndpointID);
        event->Destinations.push_back(std::make_shared<InputEvent>(destination->InEvents.at(connection.Destination.EndpointID)));
        return true;
    }
    template <typename Root>
    bool ConnectGraphValueToNodeValue(Root& root, const PrototypeConnection& connection)
    {
        Processor* destination = FindNode(connection.Destination.NodeID);
        Writer* writer = root.FindInputWriter(connection.Source.EndpointID);
        if (!destination || !writer)
            return false;
        destination->Streams.InStreams.at(connection.Destination.EndpointID) = writer->Value.GetView();
        return true;
    }
    template <typename Root>
    bool ConnectGraphValueToGraphValue(Root& root, const PrototypeConnection& connection)
    {
        Writer* writer = root.FindInputWriter(connection.Source.EndpointID);
        if (!writer)
            return false;
        OutputEndpoint.Streams.InStreams.at(connection.Destination.EndpointID) = writer->Value.GetView();
        return true;
    }
    template <typename Root>
    bool ConnectGraphEventToNodeEvent(Root& root, const PrototypeConnection& connection)
    {
        Processor* destination = FindNode(connection.Destination.NodeID);
        if (!destination)
            return false;
        AddRoute(RootInputEvent(root, connection.Source.EndpointID), destination->InEvents.at(connection.Destination.EndpointID));
        return true;
    }
    bool ConnectNodeValueToGraphValue(const PrototypeConnection& connection)
    {
        Processor* source = FindNode(connection.Source.NodeID);
        if (!source)
            return false;
        OutputEndpoint.Streams.InStreams.at(connection.Destination.EndpointID) =
            source->Streams.OutStreams.at(connection.Source.EndpointID);
        return true;
    }
    template <typename Root>
    bool ConnectNodeEventToGraphEvent(Root& root, const PrototypeConnection& connection)
    {
        Processor* source = FindNode(connection.Source.NodeID);
        if (!source)
            return false;
        AddRoute(*source->OutEvents.at(connection.Source.EndpointID), *root.OutEvents.at(Root::GraphEventID),
                 connection.Destination.EndpointID);
        return true;
    }
    template <typename Root>
    bool ConnectGraphEventToGraphEvent(Root& root, const PrototypeConnection& connection)
    {
        AddRoute(RootInputEvent(root, connection.Source.EndpointID), *root.OutEvents.at(Root::GraphEventID),
                 connection.Destination.EndpointID);
        return true;
    }
    bool ConnectLocalVariableToNodeValue(const PrototypeConnection& connection)
    {
        Processor* destination = FindNode(connection.Destination.NodeID);
        Writer* writer = FindLocalVariableWriter(connection.Source.EndpointID);
        if (!destination || !writer)
            return false;
        destination->Streams.InStreams.at(connection.Destination.EndpointID) = writer->Value.GetView();
        return true;
    }
    bool ConnectLocalVariableToGraphValue(const PrototypeConnection& connection)
    {
        Writer* writer = FindLocalVariableWriter(connection.Source.EndpointID);
        if (!writer)
            return false;
        OutputEndpoint.Streams.InStreams.at(connection.Destination.EndpointID) = writer->Value.GetView();
        return true;
    }
    template <typename Root>
    bool ConnectGraphEventToOutputEvent(Root& root, const PrototypeConnection& connection)
    {
        AddRoute(RootInputEvent(root, connection.Source.EndpointID), *this->OutEvents.at(connection.Destination.EndpointID),
                 connection.Destination.EndpointID);
        return true;
    }
    // The forwarded event carries the id 0.
    bool ConnectNodeEventToOutputEvent(const PrototypeConnection& connection)
    {
        Processor* source = FindNode(connection.Source.NodeID);
        if (!source)
            return false;
        AddRoute(*source->OutEvents.at(connection.Source.EndpointID), *this->OutEvents.at(connection.Destination.EndpointID),
                 Identifier(0u));
        return true;
    }

    // The connection by its kind; false for kinds 3, 10 and 14 and above, as for a failed operation.
    template <typename Root>
    bool Connect(Root& root, const PrototypeConnection& connection)
    {
        switch (connection.Type) {
        case ConnectionType::NodeValue_NodeValue: return ConnectNodeValueToNodeValue(connection);
        case ConnectionType::NodeEvent_NodeEvent: return ConnectNodeEventToNodeEvent(connection);
        case ConnectionType::GraphValue_NodeValue: return ConnectGraphValueToNodeValue(root, connection);
        case ConnectionType::GraphValue_GraphValue: return ConnectGraphValueToGraphValue(root, connection);
        case ConnectionType::GraphEvent_NodeEvent: return ConnectGraphEventToNodeEvent(root, connection);
        case ConnectionType::NodeValue_GraphValue: return ConnectNodeValueToGraphValue(connection);
        case ConnectionType::NodeEvent_GraphEvent: return ConnectNodeEventToGraphEvent(root, connection);
        case ConnectionType::GraphEvent_GraphEvent: return ConnectGraphEventToGraphEvent(root, connection);
        case ConnectionType::LocalVariable_NodeValue: return ConnectLocalVariableToNodeValue(connection);
        case ConnectionType::LocalVariable_GraphValue: return ConnectLocalVariableToGraphValue(connection);
        case ConnectionType::GraphEvent_GraphOutputEvent: return ConnectGraphEventToOutputEvent(root, connection);
        case ConnectionType::NodeEvent_GraphOutputEvent: return ConnectNodeEventToOutputEvent(connection);
        }
        return false;
    }

    // Fires the graph input event of that id (with the id alone, no name); false when the graph has none.
    bool FireInputEvent(Identifier id)
    {
        auto it = this->InEvents.find(id);
        if (it == this->InEvents.end())
            return false;
        it->second(Identifier(id.GetHash()));
        return true;
    }

    // The first node of that ID (as a search of Nodes in order would find it).
    Processor* FindNode(UUID id) const
    {
        if (m_IndexedNodes != Nodes.size() || m_IndexedData != Nodes.data()) {
            m_NodeIndex.clear();
            m_NodeIndex.reserve(Nodes.size());
            for (const std::unique_ptr<Processor>& node : Nodes)
                m_NodeIndex.emplace_back(uint64_t(node->ID), node.get());
            // Stable: of nodes sharing an ID the first in Nodes is found. Nodes often come in ID order already,
            // and then need no sort (nor its buffer).
            auto byID = [](const auto& a, const auto& b) { return a.first < b.first; };
            if (!std::is_sorted(m_NodeIndex.begin(), m_NodeIndex.end(), byID))
                std::stable_sort(m_NodeIndex.begin(), m_NodeIndex.end(), byID);
            m_IndexedNodes = Nodes.size();
            m_IndexedData = Nodes.data();
        }
        auto it = std::lower_bound(m_NodeIndex.begin(), m_NodeIndex.end(), uint64_t(id),
                                   [](const auto& entry, uint64_t key) { return entry.first < key; });
        return it != m_NodeIndex.end() && it->first == uint64_t(id) ? it->second : nullptr;
    }
    Writer* FindInputWriter(Identifier name) const { return FindWriter(InputWriters, name); }
    Writer* FindLocalVariableWriter(Identifier name) const { return FindWriter(LocalVariableWriters, name); }

    std::vector<std::unique_ptr<Processor>> Nodes; // evaluation order
    std::vector<std::unique_ptr<Writer>> InputWriters;
    Processor OutputEndpoint;
    std::vector<std::unique_ptr<Writer>> LocalVariableWriters;

private:
    static Writer* FindWriter(const std::vector<std::unique_ptr<Writer>>& writers, Identifier name)
    {
        for (const std::unique_ptr<Writer>& writer : writers) {
            if (writer->Name == name)
                return writer.get();
        }
        return nullptr;
    }
    // The root's input event of that id, made without handlers when absent.
    template <typename Root>
    static InputEvent& RootInputEvent(Root& root, Identifier id)
    {
        return root.InEvents.try_emplace(id).first->second;
    }

    // Nodes by ID, sorted, made again on the first search after Nodes grew or moved, so connecting a graph
    // costs a logarithm per record rather than a scan of Nodes.
    mutable std::vector<std::pair<uint64_t, Processor*>> m_NodeIndex;
    mutable size_t m_IndexedNodes = 0;
    mutable const std::unique_ptr<Processor>* m_IndexedData = nullptr;
};

} // namespace Tovin::NodeGraph
