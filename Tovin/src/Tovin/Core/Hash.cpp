#include "Tovin/Core/Hash.h"

#include <array>
#include <initializer_list>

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

uint64_t Hash::FNV1a64(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; i++)
        hash = (hash ^ bytes[i]) * 0x100000001b3ull;
    return hash;
}

namespace {

void Fold(uint64_t& seed, uint64_t hash) { seed ^= hash + 0x9E3779B9ull + (seed << 6) + (seed >> 2); }

} // namespace

void Hash::HashCombine(uint64_t& seed, std::string_view text, uint32_t v0, uint32_t v1, uint32_t v2, uint32_t v3,
                       uint32_t v4, uint32_t v5, uint32_t v6, uint32_t v7, uint32_t v8)
{
    Fold(seed, FNV1a64(text.data(), text.size()));
    for (uint32_t value : {v0, v1, v2, v3, v4, v5, v6, v7, v8}) {
        const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
        Fold(seed, FNV1a64(bytes, 4));
    }
}

} // namespace Tovin
