#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "Tovin/Core/Ref.h"
#include "Tovin/MotionGraph/NodeProcessor.h"
#include "Tovin/NodeGraph/GraphPrototype.h"

namespace Tovin::MotionGraph {

class MotionGraph;

// A container of processors run in order. Its own maps are the graph's endpoints: InStreams the graph
// inputs (views of InputWriters), InEvents the graph input events, OutStreams each output's prototype value,
// OutEvents the graph's output events; OutputEndpoint's InStreams are the outputs as something drives them.
class Graph : public NodeProcessor, public RefCounted {
public:
    explicit Graph(UUID id) : NodeProcessor(id), OutputEndpoint(id) {}
    ~Graph() override;

    void Init(const mjModel_* model, const mjData_* data) override;
    float Process(float timestep) override;

    void AddNode(std::unique_ptr<NodeProcessor> processor);
    // Room for that many nodes.
    void ReserveNodes(size_t count);
    // from's handlers gain one that invokes to (by reference, so handlers added to to later take part).
    static void AddRoute(InputEvent& from, InputEvent& to);
    // from's handlers gain one that fires to with the id it receives.
    static void AddRoute(InputEvent& from, OutputEvent& to, Identifier);
    // from gains a destination that fires to with id, whatever id it receives.
    static void AddRoute(OutputEvent& from, OutputEvent& to, Identifier id);

    // Every stream of every processor is bound and no event holds an empty handler.
    bool Validate() const;

    // One per prototype connection kind (the record's fields as the kind uses them). False when a node or
    // writer is missing; an endpoint a processor never registered raises std::out_of_range.
    bool ConnectNodeValueToNodeValue(const PrototypeConnection& connection);
    bool ConnectNodeEventToNodeEvent(const PrototypeConnection& connection);
    bool ConnectGraphValueToNodeValue(MotionGraph& root, const PrototypeConnection& connection);
    bool ConnectGraphValueToGraphValue(MotionGraph& root, const PrototypeConnection& connection);
    bool ConnectGraphEventToNodeEvent(MotionGraph& root, const PrototypeConnection& connection);
    bool ConnectNodeValueToGraphValue(const PrototypeConnection& connection);
    bool ConnectNodeEventToGraphEvent(MotionGraph& root, const PrototypeConnection& connection);
    bool ConnectGraphEventToGraphEvent(MotionGraph& root, const PrototypeConnection& connection);
    bool ConnectLocalVariableToNodeValue(const PrototypeConnection& connection);
    bool ConnectLocalVariableToGraphValue(const PrototypeConnection& connection);
    bool ConnectGraphEventToOutputEvent(MotionGraph& root, const PrototypeConnection& connection);
    bool ConnectNodeEventToOutputEvent(const PrototypeConnection& connection);

    // The first node of that ID (as a search of Nodes in order would find it).
    NodeProcessor* FindNode(UUID id) const;
    StreamWriter* FindInputWriter(Identifier name) const;
    StreamWriter* FindLocalVariableWriter(Identifier name) const;

    std::vector<std::unique_ptr<NodeProcessor>> Nodes; // evaluation order
    std::vector<std::unique_ptr<StreamWriter>> InputWriters;
    NodeProcessor OutputEndpoint;
    std::vector<std::unique_ptr<StreamWriter>> LocalVariableWriters;

private:
    // Nodes by ID, sorted, made again on the first search after Nodes grew or moved, so connecting a graph
    // costs a logarithm per record rather than a scan of Nodes.
    mutable std::vector<std::pair<uint64_t, NodeProcessor*>> m_NodeIndex;
    mutable size_t m_IndexedNodes = 0;
    mutable const std::unique_ptr<NodeProcessor>* m_IndexedData = nullptr;
};

} // namespace Tovin::MotionGraph
