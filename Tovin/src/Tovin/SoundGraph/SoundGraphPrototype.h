#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/GraphValue/Value.h"

namespace Tovin::SoundGraph {

// A graph input, output or local variable, or one default input value of a node.
struct PrototypeEndpoint {
    Identifier EndpointID;
    GraphValue::Value DefaultValue;
};

// One processor of the graph, in evaluation order.
struct PrototypeNode {
    Identifier TypeID; // of the processor's registry name
    UUID ID = 0;
    std::vector<PrototypeEndpoint> DefaultValues;
};

// One connection, made in list order. Kind: 0 node value -> node value, 1 node event -> node event, 2 graph
// input -> node value, 3 graph input event -> node event, 4 node value -> graph output, 5 node event -> graph
// output event, 6 local variable -> node value. The node of a graph-side end is unused.
struct PrototypeConnection {
    UUID SourceNode = 0;
    Identifier SourceEndpoint;
    UUID DestinationNode = 0;
    Identifier DestinationEndpoint;
    int32_t Kind = 0;
};

// A compiled sound graph, as the build turns it into a live graph; only read by a build, so many builds may
// share one. Outputs: the left channel, then the right.
class Prototype : public RefCounted {
public:
    std::string DebugName;
    UUID ID; // fresh for a new prototype
    std::vector<PrototypeEndpoint> Inputs;
    std::vector<PrototypeEndpoint> Outputs;
    std::vector<Identifier> ChannelIDs;
    std::vector<PrototypeEndpoint> LocalVariables;
    std::vector<PrototypeNode> Nodes;
    std::vector<PrototypeConnection> Connections;
};

} // namespace Tovin::SoundGraph
