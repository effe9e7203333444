#pragma once

#include <cstdint>
#include <vector>

#include "Tovin/NodeGraph/GraphPrototype.h"

namespace Tovin {

class StreamReader;
class StreamWriter;

// The prototype record: DebugName (u64 length + bytes), ID and TargetAssetHandle (u64), the input, output and
// local-variable endpoint lists, the nodes and the connections. An endpoint list is a u32 count, then per
// endpoint a u32 identifier, a u32 byte count V and the V bytes of the value's byte form. A node is a u32
// type identifier, a u64 ID, its default values as an endpoint list and a flag byte, 1 when a complete
// sub-graph record follows. A connection is 25 bytes. Little-endian, no padding.
class GraphPrototypeSerializer {
public:
    static constexpr uint32_t MaxSubgraphDepth = 256;

    // Writes one record at the stream's position. Always true; the stream's state is the caller's to check.
    static bool Serialize(StreamWriter& stream, const GraphPrototype& prototype);
    // Replaces every field of `prototype` with the record at the stream's position. False for a record that
    // does not read: the stream ends (or turns bad) inside it, a count or a length exceeds the bytes left, a
    // value's bytes are malformed, a flag byte is not 0 or 1, or sub-graphs nest deeper than 256. Nothing is
    // allocated for a count before the bytes it needs are known to be there. On false the prototype is left
    // partly filled and should be dropped.
    static bool Deserialize(StreamReader& stream, GraphPrototype& prototype);
    static bool ReadEndpoints(StreamReader& stream, std::vector<PrototypeEndpoint>& endpoints);
    static bool ReadNodes(StreamReader& stream, std::vector<PrototypeNode>& nodes);
    static bool ReadConnections(StreamReader& stream, std::vector<PrototypeConnection>& connections);

    // The exact number of bytes Serialize writes.
    static uint64_t GetSerializedSize(const GraphPrototype& prototype);

private:
    static bool Deserialize(StreamReader& stream, GraphPrototype& prototype, uint32_t depth);
    static bool ReadNodes(StreamReader& stream, std::vector<PrototypeNode>& nodes, uint32_t depth);
};

} // namespace Tovin
