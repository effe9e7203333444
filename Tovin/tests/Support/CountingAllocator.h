#pragma once

// Replaces the global allocation functions to count the allocations made by the thread that switched
// counting on (Support/AllocationCount.h); other threads and other tests are unaffected. Include from exactly
// one source file of a test executable: the replacements are ordinary definitions.

#include <cstddef>
#include <cstdlib>
#include <new>

#include "Support/AllocationCount.h"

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
