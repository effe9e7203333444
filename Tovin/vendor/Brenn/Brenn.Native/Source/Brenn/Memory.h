#pragma once

#include <cstddef>

// Memory that changes hands with the managed side. On Unix the runtime's Marshal allocates task memory
// with malloc and global memory with calloc, both released with free, so either side may release a
// block the other made.
namespace Brenn::Memory {

// Zero-filled.
void* AllocHGlobal(size_t size);
void FreeHGlobal(void* ptr);

void* AllocCoTaskMem(size_t size);
void FreeCoTaskMem(void* ptr);

}
