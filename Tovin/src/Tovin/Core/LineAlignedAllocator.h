#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace Tovin {

// An allocator whose every block starts a cache line. A node container of small hot records (a map read
// on every script field access) then reads each record from one line, where the general heap's 16-byte
// alignment leaves a record of 56 bytes across two lines most of the time.
//
// A block is carved from a plain heap block at least a line longer, whose address it keeps in the word
// before it: the heap's aligned calls cost several times a plain allocation, and a map allocates a node per
// entry. The heap block asked for is a whole number of lines less the word the heap keeps before each
// block, so blocks the heap hands out one after another lie a whole number of lines apart, each at the
// same offset in its line.
template <typename T>
struct LineAlignedAllocator {
    using value_type = T;
    static constexpr std::size_t kLine = 64;

    LineAlignedAllocator() = default;
    template <typename U>
    LineAlignedAllocator(const LineAlignedAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        // The heap aligns its blocks to at least two words, so the line boundary past a block's start leaves
        // room for the word before it.
        static_assert(alignof(std::max_align_t) >= 2 * sizeof(void*));
        constexpr std::size_t heapWord = sizeof(void*);
        if (n > (SIZE_MAX - 3 * kLine) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t lines = (n * sizeof(T) + kLine + heapWord + kLine - 1) / kLine;
        void* heap = std::malloc(lines * kLine - heapWord);
        if (!heap)
            throw std::bad_alloc();
        const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(heap) + kLine) & ~std::uintptr_t(kLine - 1);
        char* block = reinterpret_cast<char*>(start);
        std::memcpy(block - sizeof(void*), &heap, sizeof(void*));
        return reinterpret_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t) noexcept
    {
        void* heap;
        std::memcpy(&heap, reinterpret_cast<char*>(block) - sizeof(void*), sizeof(void*));
        std::free(heap);
    }

    template <typename U>
    bool operator==(const LineAlignedAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace Tovin
