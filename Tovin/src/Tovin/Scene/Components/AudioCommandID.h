#pragma once

#include <cstdint>

#include "Tovin/Core/Hash.h"

namespace Tovin::Audio {

// Names an audio command by the CRC-32 of its name (the empty name gives 0); files store the raw value.
struct CommandID {
    uint32_t ID = 0;

    CommandID() = default;
    explicit CommandID(uint32_t id) : ID(id) {}
    explicit CommandID(const char* name) : ID(Hash::CRC32(name)) {}

    explicit operator uint32_t() const { return ID; }
    bool operator==(const CommandID&) const = default;
};

} // namespace Tovin::Audio
