#include "Tovin/Core/Hash.h"

#include <array>

namespace Tovin {

namespace {

constexpr std::array<uint32_t, 256> MakeCRC32Table()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t value = i;
        for (int bit = 0; bit < 8; bit++)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<uint32_t, 256> s_CRC32Table = MakeCRC32Table();

} // namespace

uint32_t Hash::CRC32(const char* text)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const char* c = text; *c; c++)
        crc = s_CRC32Table[(crc ^ uint8_t(*c)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

} // namespace Tovin
