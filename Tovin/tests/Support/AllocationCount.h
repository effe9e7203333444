#pragma once

// Counts the allocations made by the thread that switched counting on, through the global allocation
// functions that Support/CountingAllocator.h replaces (one source file of the program includes that);
// other threads and other tests are unaffected.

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

