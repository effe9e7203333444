#pragma once

#include <cstdint>

namespace Tovin {

// Component types a process may number; each registry keeps a table of this many pool slots.
constexpr uint32_t MaxComponentTypes = 256;

// Dense per-process number of a component type, handed out on first use; registries index their
// pool table with it. Main thread only, like the registries.
class ComponentTypeCounter {
public:
    static uint32_t Next();
};

// UINT32_MAX until the type is first numbered; constant-initialised, so reading it needs no guard.
template <typename T>
struct ComponentTypeSlot {
    static inline uint32_t Number = UINT32_MAX;
};

// Numbers the type on its first call.
template <typename T>
uint32_t ComponentTypeIndex()
{
    uint32_t& number = ComponentTypeSlot<T>::Number;
    if (number == UINT32_MAX) [[unlikely]]
        number = ComponentTypeCounter::Next();
    return number;
}

// For look-ups: a type not yet numbered reads UINT32_MAX, past every pool table, so no pool is found
// (none can exist before the type is numbered).
template <typename T>
uint32_t PeekComponentTypeIndex()
{
    return ComponentTypeSlot<T>::Number;
}

} // namespace Tovin
