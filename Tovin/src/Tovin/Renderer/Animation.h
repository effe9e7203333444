#pragma once

namespace Tovin {

// One compressed clip of a mesh source, kept in the source's clip cache. Its tracks and sampling come with
// the clips; until then the cache holds no entries.
class Animation {
public:
    virtual ~Animation() = default;
};

} // namespace Tovin
