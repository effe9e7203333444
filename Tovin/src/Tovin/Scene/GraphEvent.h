#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "Tovin/Core/Identifier.h"

namespace Tovin {

// One record of a graph's outgoing event queue. Scripts receive it unchanged; its layout belongs to
// the managed side: the event's 32-bit id first (little-endian), zeros after it.
struct GraphEvent {
    std::array<uint8_t, 24> Bytes{};

    Identifier GetID() const
    {
        uint32_t hash;
        std::memcpy(&hash, Bytes.data(), sizeof(hash));
        return Identifier(hash);
    }
};
static_assert(sizeof(GraphEvent) == 24);

inline GraphEvent MakeGraphEvent(Identifier id)
{
    GraphEvent event;
    const uint32_t hash = id.GetHash();
    std::memcpy(event.Bytes.data(), &hash, sizeof(hash));
    return event;
}

} // namespace Tovin
