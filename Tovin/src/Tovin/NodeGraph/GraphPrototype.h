#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Tovin/Asset/AssetTypes.h"
#include "Tovin/Core/Identifier.h"
#include "Tovin/Core/UUID.h"
#include "Tovin/GraphValue/Value.h"

namespace Tovin {

// How a prototype connection joins its ends. "Graph" as a node ID is the owning prototype's ID; "none" is 0.
enum class ConnectionType : uint8_t {
    NodeValue_NodeValue = 0,
    NodeEvent_NodeEvent = 1,
    GraphValue_NodeValue = 2,
    GraphValue_GraphValue = 4,
    GraphEvent_NodeEvent = 5,
    NodeValue_GraphValue = 6,
    NodeEvent_GraphEvent = 7,
    GraphEvent_GraphEvent = 8,
    LocalVariable_NodeValue = 9,
    LocalVariable_GraphValue = 11,
    GraphEvent_GraphOutputEvent = 12,
    NodeEvent_GraphOutputEvent = 13,
};

struct PrototypeEndpoint {
    Identifier ID;
    GraphValue::Value DefaultValue;

    bool operator==(const PrototypeEndpoint& other) const = default;
};

struct GraphPrototype;

struct PrototypeNode {
    Identifier NodeTypeID;
    UUID ID = 0; // of the design node it was compiled from
    std::vector<PrototypeEndpoint> DefaultValues;
    std::unique_ptr<GraphPrototype> Subgraph;

    bool operator==(const PrototypeNode& other) const;
};

struct PrototypeConnection {
    struct End {
        UUID NodeID = 0;
        Identifier EndpointID;

        bool operator==(const End& other) const { return uint64_t(NodeID) == uint64_t(other.NodeID) && EndpointID == other.EndpointID; }
    };
    End Source;
    End Destination;
    ConnectionType Type = ConnectionType::NodeValue_NodeValue;

    bool operator==(const PrototypeConnection& other) const = default;
};

// The compiled form of an animation or motion graph: what the runtime factories instantiate. Filled once (by
// the compiler or by GraphPrototypeSerializer) and not changed afterwards.
struct GraphPrototype {
    std::string DebugName; // the asset's name; empty for a sub-graph
    UUID ID;               // drawn at construction
    AssetHandle TargetAssetHandle = 0; // the mesh or MuJoCo scene compiled for
    std::vector<PrototypeEndpoint> Inputs;
    std::vector<PrototypeEndpoint> Outputs;
    std::vector<PrototypeEndpoint> LocalVariables;
    std::vector<PrototypeNode> Nodes;             // in execution order
    std::vector<PrototypeConnection> Connections;

    GraphPrototype() = default;
    explicit GraphPrototype(AssetHandle targetAssetHandle) : TargetAssetHandle(targetAssetHandle) {}

    static std::unique_ptr<GraphPrototype> Create() { return std::make_unique<GraphPrototype>(); }

    // Every field, sub-graphs included.
    bool operator==(const GraphPrototype& other) const;
};

} // namespace Tovin
