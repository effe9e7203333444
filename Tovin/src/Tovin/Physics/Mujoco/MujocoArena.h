#pragma once

#include <cstdint>

namespace Tovin {

// The scratch arena a compiled model gets: its own stack as the document sized it, plus ngeom * nv * 192
// bytes (at least 64,000,000) for large contact sets. That share grows with the product of two counts, so
// a model whose arena would pass the limit is refused instead of compiled. Sizes in MB are 10^6 bytes.
class MujocoArena {
public:
    static constexpr uint64_t DefaultLimitMB = 256;

    // Main thread, before the models it should apply to are compiled.
    static void SetLimitMB(uint64_t limit);
    static uint64_t GetLimitMB();

    // The arena in bytes for a model of these counts and stack size (in 8-byte words).
    static uint64_t Bytes(int64_t ngeom, int64_t nv, int64_t nstack);
    static bool WithinLimit(uint64_t bytes) { return bytes <= GetLimitMB() * 1'000'000; }
    // Whole MB, rounded up.
    static uint64_t ToMB(uint64_t bytes) { return (bytes + 999'999) / 1'000'000; }
};

} // namespace Tovin
