/*
 * Builds graph prototypes for tests, either at random or from small hand-filled pieces, and
 * serializes them to bytes. The random builders hand one generator down by reference, so adding,
 * removing or reordering a draw changes the values drawn after it.
 */
#include "Support/PrototypeFixtures.h"

#include "Support/GraphValueFixtures.h"
#include "Tovin/NodeGraph/GraphPrototypeSerializer.h"
#include "Tovin/Serialization/MemoryStreamWriter.h"

namespace Tovin::Testing {

namespace {
    std::vector<PrototypeEndpoint> RandomEndpoints(std::mt19937& random, uint32_t most)
    {
        // The modulus is one more than the limit, so the limit itself can occur: 4 gives 0 to 4
        // endpoints, and an empty list is a normal result.
        std::vector<PrototypeEndpoint> endpoints(random() % (most + 1));
        for (PrototypeEndpoint& endpoint : endpoints) {
            endpoint.ID = Identifier(uint32_t(random()));
            endpoint.DefaultValue = RandomGraphValue(random, 2);
        }
        return endpoints;
    }
}

// Recurses through the nodes' subgraphs, with depth as the bound: a start at 2 nests at most two
// further levels. The innermost level, at depth 0, has an empty DebugName and no subgraphs.
std::unique_ptr<GraphPrototype> RandomPrototype(std::mt19937& random, int depth)
{
    auto prototype = std::make_unique<GraphPrototype>(AssetHandle(uint64_t(random())));
    prototype->DebugName = depth > 0 ? "Graph" + std::to_string(random() % 100) : "";
    prototype->ID = UUID(uint64_t(random()) << 32 | random());
    prototype->Inputs = RandomEndpoints(random, 4);
    prototype->Outputs = RandomEndpoints(random, 2);
    prototype->LocalVariables = RandomEndpoints(random, 2);
    prototype->Nodes.resize(random() % 4);
    for (PrototypeNode& node : prototype->Nodes) {
        node.NodeTypeID = Identifier("Node" + std::to_string(random() % 5));
        node.ID = UUID(uint64_t(random()));
        node.DefaultValues = RandomEndpoints(random, 3);
        // At depth 0 the test stops before the draw, so no random number is used up there.
        if (depth > 0 && random() % 2)
            node.Subgraph = RandomPrototype(random, depth - 1);
    }
    prototype->Connections.resize(random() % 4);
    for (PrototypeConnection& connection : prototype->Connections) {
        // Both ends are drawn independently of the nodes above, so a connection need not refer to
        // a node that exists in this prototype.
        connection.Source = { UUID(uint64_t(random())), Identifier(uint32_t(random())) };
        connection.Destination = { UUID(uint64_t(random())), Identifier(uint32_t(random())) };
        connection.Type = ConnectionType(random() % 14);
    }
    return prototype;
}

std::vector<uint8_t> WritePrototype(const GraphPrototype& prototype)
{
    Buffer buffer;
    // The size is worked out first because the writer is constructed with it.
    uint64_t size = GraphPrototypeSerializer::GetSerializedSize(prototype);
    MemoryStreamWriter writer(buffer, size);
    GraphPrototypeSerializer::Serialize(writer, prototype);
    // Takes the length from the writer's final position, not from the computed size, and copies
    // before Release gives up the buffer.
    std::vector<uint8_t> bytes(buffer.Data, buffer.Data + writer.GetStreamPosition());
    buffer.Release();
    return bytes;
}

PrototypeEndpoint Endpoint(std::string_view name, GraphValue::Value value)
{
    return {Identifier(name), std::move(value)};
}

PrototypeNode MotionNode(std::string_view keyText, UUID id, std::vector<PrototypeEndpoint> defaults)
{
    PrototypeNode node;
    node.NodeTypeID = Identifier(keyText);
    node.ID = id;
    node.DefaultValues = std::move(defaults);
    return node;
}

PrototypeNode AnimationNode(std::string_view keyText, UUID id, std::vector<PrototypeEndpoint> defaults)
{
    return MotionNode(keyText, id, std::move(defaults));
}

// The kind is cast to ConnectionType without a range check, so the caller must pass a valid value.
PrototypeConnection Connection(uint8_t kind, UUID source, std::string_view sourceEndpoint, UUID destination,
                               std::string_view destinationEndpoint)
{
    PrototypeConnection connection;
    connection.Source = {source, Identifier(sourceEndpoint)};
    connection.Destination = {destination, Identifier(destinationEndpoint)};
    connection.Type = ConnectionType(kind);
    return connection;
}

namespace {

// The result has one output and no nodes or connections added.
std::unique_ptr<GraphPrototype> PrototypeWithOutput(AssetHandle target, std::string_view output)
{
    auto prototype = std::make_unique<GraphPrototype>(target);
    prototype->Outputs.push_back(Endpoint(output, int64_t(0)));
    return prototype;
}

} // namespace

std::unique_ptr<GraphPrototype> MotionPrototype(AssetHandle model) { return PrototypeWithOutput(model, "JointStates"); }

std::unique_ptr<GraphPrototype> AnimationPrototype(AssetHandle mesh) { return PrototypeWithOutput(mesh, "Pose"); }

} // namespace Tovin::Testing
