#pragma once

// Replaces the global allocation functions to count the allocations made by the thread that switched
// counting on; other threads and other tests are unaffected. Include from exactly one source file of a test
// executable: the replacements are ordinary definitions.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace Tovin::Testing {

namespace CountingAllocatorDetail {
inline thread_local bool t_Counting = false;
inline thread_local std::size_t t_Count = 0;
inline thread_local std::size_t t_Bytes = 0;

inline void* Allocate(std::size_t size) noexcept
{
    if (t_Counting) {
        t_Count++;
        t_Bytes += size;
    }
    return std::malloc(size ? size : 1);
}
inline void* AllocateOrThrow(std::size_t size)
{
    if (void* memory = Allocate(size))
        return memory;
    throw std::bad_alloc();
}
} // namespace CountingAllocatorDetail

// Counts this thread's allocations from construction until Stop().
class AllocationCount {
public:
    AllocationCount()
    {
        CountingAllocatorDetail::t_Count = 0;
        CountingAllocatorDetail::t_Bytes = 0;
        CountingAllocatorDetail::t_Counting = true;
    }
    ~AllocationCount() { CountingAllocatorDetail::t_Counting = false; }
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    // The allocations made so far; counting stops.
    std::size_t Stop()
    {
        CountingAllocatorDetail::t_Counting = false;
        return CountingAllocatorDetail::t_Count;
    }

    // The bytes those allocations asked for, counted until Stop().
    std::size_t Bytes() const { return CountingAllocatorDetail::t_Bytes; }
};

} // namespace Tovin::Testing

// Every unaligned form is replaced so that allocation and release always pair up.
void* operator new(std::size_t size) { return Tovin::Testing::CountingAllocatorDetail::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return Tovin::Testing::CountingAllocatorDetail::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Tovin::Testing::CountingAllocatorDetail::Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Tovin::Testing::CountingAllocatorDetail::Allocate(size);
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
