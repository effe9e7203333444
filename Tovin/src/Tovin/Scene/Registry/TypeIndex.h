#pragma once

#include <cstdint>

namespace Tovin {

// Dense per-process number of a component type, handed out on first use; registries index their
// pool table with it. Main thread only, like the registries.
class ComponentTypeCounter {
public:
    static uint32_t Next();
};

// Zero until the type is first numbered; constant-initialised, so reading it needs no guard.
template <typename T>
struct ComponentTypeSlot {
    static inline uint32_t NumberPlusOne = 0;
};

template <typename T>
uint32_t ComponentTypeIndex()
{
    uint32_t& number = ComponentTypeSlot<T>::NumberPlusOne;
    if (number == 0) [[unlikely]]
        number = ComponentTypeCounter::Next() + 1;
    return number - 1;
}

} // namespace Tovin
