#pragma once

#include <cstdint>
#include <functional>

namespace Tovin {

// Random 64-bit identifier of entities, assets and other objects. 0 is the conventional "none".
class UUID {
public:
    UUID();                               // next draw of the process-wide MT19937-64; any thread
    constexpr UUID(uint64_t uuid) : m_UUID(uuid) {}

    constexpr operator uint64_t() const { return m_UUID; }

private:
    uint64_t m_UUID;
};

} // namespace Tovin

template <>
struct std::hash<Tovin::UUID> {
    size_t operator()(const Tovin::UUID& uuid) const noexcept { return (uint64_t)uuid; }
};
