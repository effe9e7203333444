#pragma once

#include <cstdint>
#include <iterator>

#include "Brenn/InteropArray.h"

namespace Tovin {

// A new array for the managed side holding the values in order, each converted to T; empty (no block)
// for no values, or when the block cannot be had.
template <typename T, typename Range>
Brenn::InteropArray<T> CopyToInteropArray(const Range& values)
{
    auto result = Brenn::InteropArray<T>::New(int32_t(std::size(values)));
    int32_t i = 0;
    for (auto it = std::begin(values); i < result.m_Length; ++it, ++i)
        result.m_Elements[i] = T(*it);
    return result;
}

} // namespace Tovin
