/*
 * Turns a GraphPrototype into a binary record and back, and works out a record's length without
 * writing it. Writing and sizing walk the prototype in the field order that reading expects, so a
 * layout change has to be made in all three together. A node with a sub-graph nests a whole
 * record, so each direction recurses; on reading, Deserialize and ReadNodes call each other and
 * pass the depth along. Reading stops at the first failure and hands false up through the levels.
 */
#include "Tovin/NodeGraph/GraphPrototypeSerializer.h"

#include "Tovin/GraphValue/ByteForm.h"
#include "Tovin/NodeGraph/EndpointListBytes.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin {

namespace {
    // The least bytes one entry of each list takes, for checking a count against the bytes left.
    constexpr uint64_t MinEndpointSize = 4 + 4;
    // Type, ID, the count of an empty default-value list and the flag: 17 bytes for a node without
    // values or sub-graph.
    constexpr uint64_t MinNodeSize = 4 + 8 + 4 + 1;
    // The fields of a connection have fixed widths, so 25 is exact rather than a minimum, and
    // GetSerializedSize multiplies by it too.
    constexpr uint64_t ConnectionSize = 8 + 4 + 8 + 4 + 1;

    void WriteEndpoints(StreamWriter& stream, const std::vector<PrototypeEndpoint>& endpoints)
    {
        NodeGraph::WriteEndpointList(stream, endpoints, &PrototypeEndpoint::ID, &PrototypeEndpoint::DefaultValue);
    }

    uint64_t EndpointsSize(const std::vector<PrototypeEndpoint>& endpoints)
    {
        return NodeGraph::EndpointListSize(endpoints, &PrototypeEndpoint::DefaultValue);
    }

    // The stream's state is looked at after the read, so callers test the result before they use
    // `value`.
    template <typename T>
    bool Read(StreamReader& stream, T& value)
    {
        stream.ReadRaw(value);
        return stream.IsStreamGood();
    }

    // The product is taken in 64 bits, so the largest u32 count cannot wrap it. With 50 bytes
    // left, 2 nodes pass (34 bytes) and 3 fail (51).
    bool CountFits(StreamReader& stream, uint32_t count, uint64_t entrySize)
    {
        return uint64_t(count) * entrySize <= stream.GetStreamSize();
    }
}

bool GraphPrototypeSerializer::Serialize(StreamWriter& stream, const GraphPrototype& prototype)
{
    stream.WriteString(prototype.DebugName);
    stream.WriteRaw(uint64_t(prototype.ID));
    stream.WriteRaw(uint64_t(prototype.TargetAssetHandle));
    WriteEndpoints(stream, prototype.Inputs);
    WriteEndpoints(stream, prototype.Outputs);
    WriteEndpoints(stream, prototype.LocalVariables);
    stream.WriteRaw(uint32_t(prototype.Nodes.size()));
    for (const PrototypeNode& node : prototype.Nodes) {
        stream.WriteRaw(node.NodeTypeID.GetHash());
        stream.WriteRaw(uint64_t(node.ID));
        WriteEndpoints(stream, node.DefaultValues);
        // The flag stands right before the nested record, since it tells the reader whether to
        // recurse or go on to the next node.
        stream.WriteRaw(uint8_t(node.Subgraph ? 1 : 0));
        if (node.Subgraph)
            Serialize(stream, *node.Subgraph);
    }
    stream.WriteRaw(uint32_t(prototype.Connections.size()));
    for (const PrototypeConnection& connection : prototype.Connections) {
        stream.WriteRaw(uint64_t(connection.Source.NodeID));
        stream.WriteRaw(connection.Source.EndpointID.GetHash());
        stream.WriteRaw(uint64_t(connection.Destination.NodeID));
        stream.WriteRaw(connection.Destination.EndpointID.GetHash());
        stream.WriteRaw(uint8_t(connection.Type));
    }
    return true;
}

uint64_t GraphPrototypeSerializer::GetSerializedSize(const GraphPrototype& prototype)
{
    // Length prefix, name and two 8-byte IDs. With no name and no entries the total is 24 + 3 * 4
    // for the empty lists + 4 + 4 for the node and connection counts = 44.
    uint64_t size = 8 + prototype.DebugName.size() + 16;
    size += EndpointsSize(prototype.Inputs) + EndpointsSize(prototype.Outputs) + EndpointsSize(prototype.LocalVariables);
    size += 4;
    for (const PrototypeNode& node : prototype.Nodes) {
        // 13 is the type (4), the ID (8) and the flag (1); the default-value list brings its own
        // count.
        size += 13 + EndpointsSize(node.DefaultValues);
        if (node.Subgraph)
            size += GetSerializedSize(*node.Subgraph);
    }
    return size + 4 + ConnectionSize * prototype.Connections.size();
}

bool GraphPrototypeSerializer::Deserialize(StreamReader& stream, GraphPrototype& prototype)
{
    return Deserialize(stream, prototype, 0);
}

bool GraphPrototypeSerializer::Deserialize(StreamReader& stream, GraphPrototype& prototype, uint32_t depth)
{
    // The outermost record has depth 0, so 256 levels below it are read and the 257th is refused.
    // This bounds the recursion whatever the input holds.
    if (depth > MaxSubgraphDepth)
        return false;
    // ReadString refuses a length beyond the bytes left.
    stream.ReadString(prototype.DebugName);
    uint64_t id = 0, target = 0;
    if (!stream.IsStreamGood() || !Read(stream, id) || !Read(stream, target))
        return false;
    prototype.ID = id;
    prototype.TargetAssetHandle = target;
    // && runs left to right and stops at the first false, which keeps the reads in record order.
    return ReadEndpoints(stream, prototype.Inputs) && ReadEndpoints(stream, prototype.Outputs) &&
           ReadEndpoints(stream, prototype.LocalVariables) && ReadNodes(stream, prototype.Nodes, depth) &&
           ReadConnections(stream, prototype.Connections);
}

bool GraphPrototypeSerializer::ReadEndpoints(StreamReader& stream, std::vector<PrototypeEndpoint>& endpoints)
{
    uint32_t count = 0;
    if (!Read(stream, count) || !CountFits(stream, count, MinEndpointSize))
        return false;
    // Elements already in the vector survive the resize, so the loop has to overwrite each of
    // their fields.
    endpoints.resize(count);
    std::vector<uint8_t> bytes;
    for (PrototypeEndpoint& endpoint : endpoints) {
        uint32_t id = 0, size = 0;
        // The count check covered just the 8 fixed bytes per endpoint, so each value's length is
        // checked before the buffer grows to it.
        if (!Read(stream, id) || !Read(stream, size) || size > stream.GetStreamSize())
            return false;
        // One buffer serves the whole list, resized to exactly this value's bytes because the
        // whole vector is parsed.
        bytes.resize(size);
        stream.ReadData(reinterpret_cast<char*>(bytes.data()), size);
        if (!stream.IsStreamGood())
            return false;
        endpoint.ID = Identifier(id);
        // Malformed value bytes arrive as an exception, turned here into the same false as other
        // bad input.
        try {
            endpoint.DefaultValue = GraphValue::Deserialize(bytes);
        } catch (const GraphValue::Error&) {
            return false;
        }
    }
    return true;
}

bool GraphPrototypeSerializer::ReadNodes(StreamReader& stream, std::vector<PrototypeNode>& nodes)
{
    // Nodes read on their own count as those of an outermost record, so their sub-graphs start at
    // depth 1.
    return ReadNodes(stream, nodes, 0);
}

bool GraphPrototypeSerializer::ReadNodes(StreamReader& stream, std::vector<PrototypeNode>& nodes, uint32_t depth)
{
    uint32_t count = 0;
    if (!Read(stream, count) || !CountFits(stream, count, MinNodeSize))
        return false;
    nodes.resize(count);
    for (PrototypeNode& node : nodes) {
        uint32_t type = 0;
        uint64_t id = 0;
        uint8_t flag = 0;
        if (!Read(stream, type) || !Read(stream, id) || !ReadEndpoints(stream, node.DefaultValues) || !Read(stream, flag))
            return false;
        node.NodeTypeID = Identifier(type);
        node.ID = id;
        if (flag > 1)
            return false;
        if (flag == 0) {
            // A prototype that is being refilled may still hold a sub-graph at this position.
            node.Subgraph.reset();
            continue;
        }
        node.Subgraph = GraphPrototype::Create();
        if (!Deserialize(stream, *node.Subgraph, depth + 1))
            return false;
    }
    return true;
}

bool GraphPrototypeSerializer::ReadConnections(StreamReader& stream, std::vector<PrototypeConnection>& connections)
{
    uint32_t count = 0;
    if (!Read(stream, count) || !CountFits(stream, count, ConnectionSize))
        return false;
    connections.resize(count);
    for (PrototypeConnection& connection : connections) {
        uint64_t source = 0, destination = 0;
        uint32_t sourceEndpoint = 0, destinationEndpoint = 0;
        uint8_t type = 0;
        if (!Read(stream, source) || !Read(stream, sourceEndpoint) || !Read(stream, destination) ||
            !Read(stream, destinationEndpoint) || !Read(stream, type))
            return false;
        connection.Source = { source, Identifier(sourceEndpoint) };
        connection.Destination = { destination, Identifier(destinationEndpoint) };
        connection.Type = ConnectionType(type);
    }
    return true;
}

} // namespace Tovin
