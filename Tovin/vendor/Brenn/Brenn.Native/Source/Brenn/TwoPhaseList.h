#pragma once

#include <cstdint>
#include <vector>

namespace Brenn {

// A two-phase managed listing: the first call passes no array and reads the count, the second passes
// that many slots (a null array when there are none) and the managed side fills at most that many.
template <typename Fn, typename... Keys>
std::vector<int32_t> ListManagedIds(Fn* function, Keys... keys)
{
    int32_t count = 0;
    function(keys..., nullptr, &count);
    std::vector<int32_t> ids(count > 0 ? size_t(count) : 0);
    function(keys..., ids.empty() ? nullptr : ids.data(), &count);
    if (count >= 0 && size_t(count) < ids.size())
        ids.resize(size_t(count));
    return ids;
}

}
