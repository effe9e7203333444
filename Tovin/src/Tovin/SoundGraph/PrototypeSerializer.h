#pragma once

#include <cstdint>
#include <string>

#include "Tovin/SoundGraph/SoundGraphPrototype.h"

namespace Tovin {
class StreamReader;
class StreamWriter;
}

namespace Tovin::SoundGraph {

// The stream form of a prototype, as cache files hold it (little-endian): DebugName (u64 length, bytes), ID
// (u64), the input and output endpoint lists, the channel list (u32 count, u32 Identifiers), the local
// variable list, the nodes (u32 count; per node a u32 type, a u64 ID and its default values as an endpoint
// list) and the connections (u32 count, 72-byte records). An endpoint list is a u32 count, then per endpoint
// a u32 Identifier, a u32 byte count n and n bytes of the value's byte form. A record: source node u64,
// source endpoint u32, 4 zero bytes, 16 zero bytes (a name view in the process that made it), destination
// node u64, destination endpoint u32, 4 zero bytes, 16 zero bytes, kind i32, 4 zero bytes. The streams are
// Tovin's byte streams, not the graph's value writers (SoundGraph::StreamWriter).
class SoundGraphPrototypeSerializer {
public:
    struct Damage {
        std::string What; // "input list", "node list", "value of endpoint 1234", "name", ...
        uint64_t Offset = 0;
    };

    static void Serialize(Tovin::StreamWriter& stream, const Prototype& prototype);
    // The exact number of bytes Serialize writes.
    static uint64_t GetSerializedSize(const Prototype& prototype);
    // Replaces the prototype's name and lists with the record read from the stream's start. Every count is
    // checked against the bytes left before anything is sized by it, and every value must decode. False, the
    // name and lists left empty and the damage described, for a record that does not read; bytes after the
    // connections are not read.
    static bool Deserialize(Tovin::StreamReader& stream, Prototype& prototype, Damage* damage = nullptr);

    static constexpr uint64_t ConnectionRecordSize = 72;
};

} // namespace Tovin::SoundGraph
