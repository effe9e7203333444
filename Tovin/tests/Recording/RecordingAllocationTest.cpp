#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "Recording/RecordingTestSupport.h"

// Counts allocations made by the thread that switched counting on; other threads and other tests are
// unaffected.
namespace {
thread_local bool t_CountAllocations = false;
thread_local size_t t_AllocationCount = 0;

void* CountedAllocate(std::size_t size) noexcept
{
    if (t_CountAllocations)
        t_AllocationCount++;
    return std::malloc(size ? size : 1);
}
void* CountedAllocateOrThrow(std::size_t size)
{
    if (void* memory = CountedAllocate(size))
        return memory;
    throw std::bad_alloc();
}
} // namespace

// Every unaligned form is replaced so that allocation and release always pair up.
void* operator new(std::size_t size) { return CountedAllocateOrThrow(size); }
void* operator new[](std::size_t size) { return CountedAllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedAllocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
class RecordingAllocationTest : public RecordingTest {};
} // namespace

// The rows of a batch go into the pooled batch's reserved arrays: the steps before a batch is handed over
// allocate nothing.
TEST_F(RecordingAllocationTest, RecordingStepsAllocateNothing)
{
    RecordingScene rec;
    rec.AddRoot(RecordingData("FloatingArm.xml"));
    rec.AddRoot(RecordingData("Elbow.xml"));
    rec.Observer().StartRecording();
    t_AllocationCount = 0;
    t_CountAllocations = true;
    rec.Tick(49);
    t_CountAllocations = false;
    EXPECT_EQ(t_AllocationCount, 0u);
    EXPECT_EQ(rec.Observer().GetState().FrameIndex, 49u);
    rec.Observer().StopRecording();
}
