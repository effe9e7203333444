#pragma once

#include <cstdint>
#include <string_view>

namespace Tovin {

namespace Hash {
    // FNV-1a over the bytes taken as signed characters, then one more multiplication by the prime.
    constexpr uint32_t GenerateFNVHash(std::string_view text)
    {
        constexpr uint32_t Prime = 16777619u;
        uint32_t hash = 0x811C9DC5u;
        for (char c : text) {
            hash ^= uint32_t(int32_t(static_cast<signed char>(c)));
            hash *= Prime;
        }
        return hash * Prime;
    }
}

// 32-bit hash of a name; keys graph node types, endpoints, events and shader-pack programs.
class Identifier {
public:
    constexpr Identifier() = default;
    constexpr Identifier(std::string_view name) : m_Hash(Hash::GenerateFNVHash(name)) {}
    constexpr explicit Identifier(uint32_t hash) : m_Hash(hash) {}

    constexpr uint32_t GetHash() const { return m_Hash; }
    constexpr operator uint32_t() const { return m_Hash; }
    constexpr bool operator==(const Identifier&) const = default;

private:
    uint32_t m_Hash = 0;
};

} // namespace Tovin

template <>
struct std::hash<Tovin::Identifier> {
    size_t operator()(const Tovin::Identifier& id) const noexcept { return id.GetHash(); }
};
