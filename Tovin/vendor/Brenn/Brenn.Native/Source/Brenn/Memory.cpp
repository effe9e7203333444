/*
 * Backs both allocator pairs with the C heap, asking for one byte at size zero so that null means
 * failure.
 */
#include "Brenn/Memory.h"

#include <cstdlib>

namespace Brenn::Memory {

void* AllocHGlobal(size_t size) { return std::calloc(1, size == 0 ? 1 : size); }
void FreeHGlobal(void* ptr) { std::free(ptr); }

void* AllocCoTaskMem(size_t size) { return std::malloc(size == 0 ? 1 : size); }
void FreeCoTaskMem(void* ptr) { std::free(ptr); }

}
