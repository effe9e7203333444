#pragma once

#include <atomic>
#include <cstdint>

namespace Tovin {

// Component types a process may number; each registry keeps a table of this many pool slots.
constexpr uint32_t MaxComponentTypes = 256;

// Dense per-process number of a component type, handed out on first use; registries index their
// pool table with it. Registries belong to one thread each, but the numbers are shared by all of them
// (the asset thread fills prefab and scene registries while the main thread runs its own), so a type is
// numbered under a lock, once.
class ComponentTypeCounter {
public:
    // The slot's number, handed out now if the slot has none yet.
    static uint32_t Assign(std::atomic<uint32_t>& slot);
};

// UINT32_MAX until the type is first numbered; constant-initialised. Once set it never changes, so a
// read that sees a number needs no lock.
template <typename T>
struct ComponentTypeSlot {
    static inline std::atomic<uint32_t> Number { UINT32_MAX };
};

// Numbers the type on its first call.
template <typename T>
uint32_t ComponentTypeIndex()
{
    const uint32_t number = ComponentTypeSlot<T>::Number.load(std::memory_order_acquire);
    if (number == UINT32_MAX) [[unlikely]]
        return ComponentTypeCounter::Assign(ComponentTypeSlot<T>::Number);
    return number;
}

// For look-ups: a type not yet numbered reads UINT32_MAX, past every pool table, so no pool is found
// (none can exist before the type is numbered).
template <typename T>
uint32_t PeekComponentTypeIndex()
{
    return ComponentTypeSlot<T>::Number.load(std::memory_order_acquire);
}

} // namespace Tovin
