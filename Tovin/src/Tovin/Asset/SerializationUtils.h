#pragma once

#include <cstddef>

#include "Tovin/Asset/SoundConfig.h"

namespace YAML {
class Emitter;
class Node;
} // namespace YAML

namespace Tovin {

class StreamReader;
class StreamWriter;

// A spatialization config as its member list: one table gives the binary record, the ".tspatconfig" map
// and its reader, so the directions cannot drift apart.
namespace SerializationUtils {

    // 54 bytes, little-endian, no padding: the model as i32, nine floats, two one-byte flags, three floats.
    constexpr size_t SpatializationRecordSize = 54;

    // Each member's bytes through the stream in member order. Reading leaves a short read to the stream's
    // state.
    void StreamMembers(StreamWriter& stream, const SpatializationConfig& config);
    void StreamMembers(StreamReader& stream, SpatializationConfig& config);

    // The members as a map under their names; the model by its value name, empty outside 0..3.
    void SerializeMembers(YAML::Emitter& out, const SpatializationConfig& config);
    // Every member whose key the map holds; a value that does not convert is logged and leaves its member
    // unchanged, and the result is then false. An unknown model name is logged (tag "Serialization") and
    // does not fail the read.
    bool DeserializeMembers(const YAML::Node& block, SpatializationConfig& config);

    // "None", "Inverse", "Linear", "Exponential"; empty for any other value.
    const char* AttenuationModelName(AttenuationModelType model);

} // namespace SerializationUtils

} // namespace Tovin
