#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Brenn/InteropArray.h"
#include "Brenn/String.h"

namespace Tovin::Testing {

// What a call returned to the managed side, read and freed as the managed side would.
template <typename T>
std::vector<T> TakeArray(Brenn::InteropArray<T> array)
{
    std::vector<T> values(array.m_Elements, array.m_Elements + array.m_Length);
    array.Free();
    return values;
}

// "<null>" for the null text.
inline std::string TakeText(Brenn::String text)
{
    std::string result = text.IsNull() ? "<null>" : std::string(text);
    text.Free();
    return result;
}

} // namespace Tovin::Testing
