#include "Tovin/Physics/Mujoco/MujocoArena.h"

#include <algorithm>
#include <atomic>

namespace Tovin {

namespace {
    // Atomic only so that an asset-thread compile reads a whole value.
    std::atomic<uint64_t> s_LimitMB{MujocoArena::DefaultLimitMB};
}

void MujocoArena::SetLimitMB(uint64_t limit) { s_LimitMB = limit; }

uint64_t MujocoArena::GetLimitMB() { return s_LimitMB; }

uint64_t MujocoArena::Bytes(int64_t ngeom, int64_t nv, int64_t nstack)
{
    // Both counts are below 2^31, so their product with 192 fits in 64 bits.
    const uint64_t share = std::max<uint64_t>(uint64_t(std::max<int64_t>(ngeom, 0)) * uint64_t(std::max<int64_t>(nv, 0)) * 192,
                                              64'000'000);
    return uint64_t(std::max<int64_t>(nstack, 0)) * 8 + share;
}

} // namespace Tovin
