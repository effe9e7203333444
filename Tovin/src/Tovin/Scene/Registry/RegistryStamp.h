#pragma once

#include <cstdint>

namespace Tovin {

// The values registries take as their stamps: every change of every registry takes the next, so no value is
// ever shown twice in the process, by one registry or two, and a cache that holds an entry while a
// registry's stamp equals the one it kept needs no other proof that the registry is the one it was found in.
// Each thread takes values from a block of its own, so a change costs no locked instruction; 64 bits do not
// run out.
class RegistryStamp {
public:
    static uint64_t Next()
    {
        if (t_Next == t_End) [[unlikely]]
            TakeBlock();
        return t_Next++;
    }

private:
    static constexpr uint64_t kBlock = 4096;
    static void TakeBlock(); // the next kBlock values of the process for this thread

    static inline constinit thread_local uint64_t t_Next = 0;
    static inline constinit thread_local uint64_t t_End = 0;
};

} // namespace Tovin
