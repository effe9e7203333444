/*
 * Serves pmr allocations from the C heap, so that one free call fits blocks of either path.
 */
#include "Tovin/Audio/Spatial/PmrMallocResource.h"

#include <cstdlib>
#include <new>

namespace JPL {

PmrMallocResource& PmrMallocResource::Get()
{
    static PmrMallocResource resource;
    return resource;
}

void* PmrMallocResource::do_allocate(size_t bytes, size_t alignment)
{
    void* pointer = nullptr;
    if (alignment <= 16) {
        // malloc may return null for 0 bytes, which would be taken for exhausted memory below.
        pointer = std::malloc(bytes ? bytes : 1);
    } else {
        // aligned_alloc wants a size that is a multiple of the alignment.
        const size_t rounded = (bytes + alignment - 1) / alignment * alignment;
        // 40 bytes at alignment 32 become 64; 0 bytes take one whole alignment unit.
        pointer = std::aligned_alloc(alignment, rounded ? rounded : alignment);
    }
    if (!pointer)
        throw std::bad_alloc();
    return pointer;
}

void PmrMallocResource::do_deallocate(void* pointer, size_t, size_t)
{
    std::free(pointer);
}

} // namespace JPL
