#pragma once

#include <cstdint>
#include <vector>

#include "Tovin/Core/Ref.h"

namespace Tovin::SoundGraph {

// A compiled sound graph, as a sound source instantiates it. Opaque to the graph documents; until the sound
// graph runtime compiles graphs it holds the cache file's bytes.
class Prototype : public RefCounted {
public:
    std::vector<uint8_t> Bytes;
};

} // namespace Tovin::SoundGraph
