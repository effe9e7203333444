#pragma once

#include <cstdint>
#include <vector>

#include "Tovin/Core/Identifier.h"
#include "Tovin/GraphValue/ByteForm.h"
#include "Tovin/GraphValue/Value.h"
#include "Tovin/Serialization/StreamWriter.h"

namespace Tovin::NodeGraph {

// The endpoint list of the stored graph prototypes (motion and sound): a u32 count, then per endpoint a u32
// Identifier, a u32 byte count n and the n bytes of the value's byte form. Endpoint names its two fields.
template <typename Endpoint>
void WriteEndpointList(StreamWriter& stream, const std::vector<Endpoint>& endpoints, Identifier Endpoint::*id,
                       GraphValue::Value Endpoint::*value)
{
    stream.WriteRaw(uint32_t(endpoints.size()));
    std::vector<uint8_t> bytes;
    for (const Endpoint& endpoint : endpoints) {
        bytes.clear();
        GraphValue::Serialize((endpoint.*value).GetView(), bytes);
        stream.WriteRaw((endpoint.*id).GetHash());
        stream.WriteRaw(uint32_t(bytes.size()));
        stream.WriteData(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
}

// The bytes WriteEndpointList writes.
template <typename Endpoint>
uint64_t EndpointListSize(const std::vector<Endpoint>& endpoints, GraphValue::Value Endpoint::*value)
{
    uint64_t size = 4;
    for (const Endpoint& endpoint : endpoints)
        size += 8 + GraphValue::GetSerializedSize((endpoint.*value).GetView());
    return size;
}

} // namespace Tovin::NodeGraph
