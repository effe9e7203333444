#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace Tovin {

namespace Hash {
    // CRC-32 of IEEE 802.3 (reflected 0xEDB88320) over the bytes before the terminator; "" gives 0.
    uint32_t CRC32(const char* text);

    // 64-bit FNV-1a over the bytes as unsigned values; "" gives the offset basis 0xcbf29ce484222325.
    uint64_t FNV1a64(const void* data, size_t size);

    // Folds the FNV-1a hash of the text, then of each value's four bytes (least significant first), into
    // seed: seed ^= h + 0x9E3779B9 + (seed << 6) + (seed >> 2). The asset pack stores keys made this way, so
    // the result must never change.
    void HashCombine(uint64_t& seed, std::string_view text, uint32_t v0, uint32_t v1, uint32_t v2, uint32_t v3,
                     uint32_t v4, uint32_t v5, uint32_t v6, uint32_t v7, uint32_t v8);
}

} // namespace Tovin
