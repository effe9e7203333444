#pragma once

#include <cstdint>

namespace Tovin {

namespace Hash {
    // CRC-32 of IEEE 802.3 (reflected 0xEDB88320) over the bytes before the terminator; "" gives 0.
    uint32_t CRC32(const char* text);
}

} // namespace Tovin
