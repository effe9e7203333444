/*
 * Writes a prototype to a byte stream, computes the size of that form and reads it back.
 * Serialize, GetSerializedSize and Reader::Read walk the same fields in the same order, so a
 * change of layout must be made in all three. Reading goes through a BoundedReader, which checks
 * each count and block against the bytes left and reports the first damage through a callback. The
 * Reader methods return false at once on failure, and Deserialize then empties what was partly
 * read.
 */
#include "Tovin/SoundGraph/PrototypeSerializer.h"

#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "Tovin/GraphValue/ByteForm.h"
#include "Tovin/NodeGraph/EndpointListBytes.h"
#include "Tovin/Serialization/BoundedReader.h"
#include "Tovin/Serialization/StreamReader.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin::SoundGraph {

namespace {
    // The least bytes one entry of each list takes.
    constexpr uint64_t MinEndpointSize = 4 + 4;
    // Type, ID and the count of an empty default value list, 16 bytes in all. With 160 bytes left,
    // a node count above 10 cannot be true and is refused before the vector is sized.
    constexpr uint64_t MinNodeSize = 4 + 8 + 4;
    constexpr uint64_t ChannelSize = 4;

    // Byte positions within one connection record. Bytes 12 to 31, 44 to 63 and 68 to 71 belong to
    // no field: they are written as zero and ignored when read.
    struct ConnectionOffsets {
        static constexpr size_t SourceNode = 0, SourceEndpoint = 8, DestinationNode = 32, DestinationEndpoint = 40,
                                Kind = 64;
    };

    void WriteEndpoints(Tovin::StreamWriter& stream, const std::vector<PrototypeEndpoint>& endpoints)
    {
        NodeGraph::WriteEndpointList(stream, endpoints, &PrototypeEndpoint::EndpointID, &PrototypeEndpoint::DefaultValue);
    }

    // Has to agree with WriteEndpoints byte for byte, as GetSerializedSize promises an exact
    // result.
    uint64_t EndpointsSize(const std::vector<PrototypeEndpoint>& endpoints)
    {
        return NodeGraph::EndpointListSize(endpoints, &PrototypeEndpoint::DefaultValue);
    }

    // The type of value decides how many bytes are written, so callers convert to the width the
    // layout gives. memcpy is used because the byte array need not be aligned for T.
    template <typename T>
    void Put(uint8_t* record, size_t offset, T value)
    {
        std::memcpy(record + offset, &value, sizeof(T));
    }
    // The counterpart of Put: T must be the type that was written at this offset, since nothing in
    // the record tells it.
    template <typename T>
    T Take(const uint8_t* record, size_t offset)
    {
        T value;
        std::memcpy(&value, record + offset, sizeof(T));
        return value;
    }

    class Reader {
    public:
        Reader(Tovin::StreamReader& stream, SoundGraphPrototypeSerializer::Damage* damage)
            : m_Bounded(stream, [damage](const BoundedReader::Damage& found) {
                  // The description is copied into a string of the caller's, because the name
                  // passed in may be a local one, such as the one ReadEndpoints formats for a
                  // value.
                  if (damage)
                      *damage = {std::string(found.What), found.Offset};
              })
        {
        }

        bool Read(Prototype& prototype)
        {
            uint64_t id = 0;
            // Damage in the ID is reported as "name" too.
            if (!m_Bounded.ReadString(prototype.DebugName, "name") || !m_Bounded.Read(id, "name"))
                return false;
            prototype.ID = id;
            // The && chain fixes the order of reading and stops at the first list that fails, so
            // the damage reported is the first one met.
            return ReadEndpoints(prototype.Inputs, "input list") && ReadEndpoints(prototype.Outputs, "output list") &&
                   ReadChannels(prototype.ChannelIDs) && ReadEndpoints(prototype.LocalVariables, "local variable list") &&
                   ReadNodes(prototype.Nodes) && ReadConnections(prototype.Connections);
        }

    private:
        // The list argument only names the place in a damage report; the default values of a node
        // are reported as "node list".
        bool ReadEndpoints(std::vector<PrototypeEndpoint>& endpoints, std::string_view list)
        {
            uint32_t count = 0;
            if (!m_Bounded.ReadCount(count, MinEndpointSize, list))
                return false;
            // Sized only after ReadCount has accepted the count, so a damaged count cannot ask for
            // a huge allocation.
            endpoints.resize(count);
            for (PrototypeEndpoint& endpoint : endpoints) {
                uint32_t id = 0, size = 0;
                if (!m_Bounded.Read(id, list) || !m_Bounded.Read(size, list))
                    return false;
                endpoint.EndpointID = Identifier(id);
                const std::string what = fmt::format("value of endpoint {}", id);
                // Taken before the block is read, so a value that reads but does not decode is
                // reported at its first byte. For an endpoint starting at 100 the ID and size fill
                // 100 to 107, and the offset is 108.
                const uint64_t offset = m_Bounded.Position();
                if (!m_Bounded.ReadBlock(m_Bytes, size, what))
                    return false;
                // The decoder throws on bad bytes; here that becomes the same false return and
                // damage report as a short stream.
                try {
                    endpoint.DefaultValue = GraphValue::Deserialize(m_Bytes);
                } catch (const GraphValue::Error&) {
                    return m_Bounded.Fail(offset, what);
                }
            }
            return true;
        }

        bool ReadChannels(std::vector<Identifier>& channels)
        {
            uint32_t count = 0;
            if (!m_Bounded.ReadCount(count, ChannelSize, "channel list"))
                return false;
            channels.resize(count);
            for (Identifier& channel : channels) {
                uint32_t id = 0;
                if (!m_Bounded.Read(id, "channel list"))
                    return false;
                channel = Identifier(id);
            }
            return true;
        }

        bool ReadNodes(std::vector<PrototypeNode>& nodes)
        {
            uint32_t count = 0;
            if (!m_Bounded.ReadCount(count, MinNodeSize, "node list"))
                return false;
            nodes.resize(count);
            for (PrototypeNode& node : nodes) {
                uint32_t type = 0;
                uint64_t id = 0;
                if (!m_Bounded.Read(type, "node list") || !m_Bounded.Read(id, "node list"))
                    return false;
                node.TypeID = Identifier(type);
                node.ID = id;
                // A node without default values still carries a count of 0 here, which is why
                // MinNodeSize includes those four bytes.
                if (!ReadEndpoints(node.DefaultValues, "node list"))
                    return false;
            }
            return true;
        }

        bool ReadConnections(std::vector<PrototypeConnection>& connections)
        {
            using O = ConnectionOffsets;
            uint32_t count = 0;
            if (!m_Bounded.ReadCount(count, SoundGraphPrototypeSerializer::ConnectionRecordSize, "connection list"))
                return false;
            connections.resize(count);
            uint8_t record[SoundGraphPrototypeSerializer::ConnectionRecordSize];
            for (PrototypeConnection& connection : connections) {
                // Takes the whole record at once, so a stream that ends inside one fails before
                // any field of that connection is set.
                if (!m_Bounded.ReadInto(record, sizeof(record), "connection list"))
                    return false;
                connection.SourceNode = Take<uint64_t>(record, O::SourceNode);
                connection.SourceEndpoint = Identifier(Take<uint32_t>(record, O::SourceEndpoint));
                connection.DestinationNode = Take<uint64_t>(record, O::DestinationNode);
                connection.DestinationEndpoint = Identifier(Take<uint32_t>(record, O::DestinationEndpoint));
                connection.Kind = Take<int32_t>(record, O::Kind);
            }
            return true;
        }

        BoundedReader m_Bounded;
        // Scratch space for one value's bytes, shared by the endpoints so that its memory can be
        // reused.
        std::vector<uint8_t> m_Bytes;
    };
}

void SoundGraphPrototypeSerializer::Serialize(Tovin::StreamWriter& stream, const Prototype& prototype)
{
    using O = ConnectionOffsets;
    stream.WriteString(prototype.DebugName);
    stream.WriteRaw(uint64_t(prototype.ID));
    WriteEndpoints(stream, prototype.Inputs);
    WriteEndpoints(stream, prototype.Outputs);
    // Each list is preceded by its count as 32 bits, the width ReadCount takes back.
    stream.WriteRaw(uint32_t(prototype.ChannelIDs.size()));
    for (Identifier channel : prototype.ChannelIDs)
        stream.WriteRaw(channel.GetHash());
    WriteEndpoints(stream, prototype.LocalVariables);
    stream.WriteRaw(uint32_t(prototype.Nodes.size()));
    for (const PrototypeNode& node : prototype.Nodes) {
        stream.WriteRaw(node.TypeID.GetHash());
        stream.WriteRaw(uint64_t(node.ID));
        WriteEndpoints(stream, node.DefaultValues);
    }
    stream.WriteRaw(uint32_t(prototype.Connections.size()));
    for (const PrototypeConnection& connection : prototype.Connections) {
        // Zeroed anew for each connection, so the bytes between the fields are defined and equal
        // prototypes give equal records.
        uint8_t record[ConnectionRecordSize] = {};
        Put(record, O::SourceNode, uint64_t(connection.SourceNode));
        Put(record, O::SourceEndpoint, connection.SourceEndpoint.GetHash());
        Put(record, O::DestinationNode, uint64_t(connection.DestinationNode));
        Put(record, O::DestinationEndpoint, connection.DestinationEndpoint.GetHash());
        // Kind is stored at its own width, which must stay four bytes to match the int32_t that
        // ReadConnections takes.
        Put(record, O::Kind, connection.Kind);
        stream.WriteData(reinterpret_cast<const char*>(record), sizeof(record));
    }
}

uint64_t SoundGraphPrototypeSerializer::GetSerializedSize(const Prototype& prototype)
{
    // Name length, name and ID. A prototype with an empty name and empty lists comes to 40 bytes:
    // these 16 and six counts of 4.
    uint64_t size = 8 + prototype.DebugName.size() + 8;
    size += EndpointsSize(prototype.Inputs) + EndpointsSize(prototype.Outputs);
    size += 4 + ChannelSize * prototype.ChannelIDs.size();
    size += EndpointsSize(prototype.LocalVariables);
    size += 4;
    // The count of the default values is already part of EndpointsSize, so only type and ID are
    // added.
    for (const PrototypeNode& node : prototype.Nodes)
        size += 4 + 8 + EndpointsSize(node.DefaultValues);
    return size + 4 + ConnectionRecordSize * prototype.Connections.size();
}

bool SoundGraphPrototypeSerializer::Deserialize(Tovin::StreamReader& stream, Prototype& prototype, Damage* damage)
{
    Reader reader(stream, damage);
    if (reader.Read(prototype))
        return true;
    // A failure can come after some lists were filled; clearing them all keeps a caller from using
    // half a prototype. The ID is not reset and may hold the value read.
    prototype.DebugName.clear();
    prototype.Inputs.clear();
    prototype.Outputs.clear();
    prototype.ChannelIDs.clear();
    prototype.LocalVariables.clear();
    prototype.Nodes.clear();
    prototype.Connections.clear();
    return false;
}

} // namespace Tovin::SoundGraph
