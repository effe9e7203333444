#pragma once

#include <cstdint>

namespace Tovin {

// Dense per-process number of a component type, handed out on first use; registries index their
// pool table with it. Main thread only, like the registries.
class ComponentTypeCounter {
public:
    static uint32_t Next();
};

template <typename T>
uint32_t ComponentTypeIndex()
{
    static const uint32_t s_Index = ComponentTypeCounter::Next();
    return s_Index;
}

} // namespace Tovin
