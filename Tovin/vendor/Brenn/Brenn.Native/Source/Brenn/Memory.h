#pragma once

#include <cstddef>
#include <cstdlib>

// Memory that changes hands with the managed side. On Unix the runtime's Marshal allocates task memory
// with malloc and global memory with calloc, both released with free, so either side may release a
// block the other made. Inline: every String made for a managed call allocates here.
namespace Brenn::Memory {

// Zero-filled.
inline void* AllocHGlobal(size_t size) { return std::calloc(1, size == 0 ? 1 : size); }
inline void FreeHGlobal(void* ptr) { std::free(ptr); }

inline void* AllocCoTaskMem(size_t size) { return std::malloc(size == 0 ? 1 : size); }
inline void FreeCoTaskMem(void* ptr) { std::free(ptr); }

}
