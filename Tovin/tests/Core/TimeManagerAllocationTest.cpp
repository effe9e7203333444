#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "Core/TimeManagerTestSupport.h"
#include "Tovin/Core/TimeManager.h"

// Counts allocations made by the thread that switched counting on; other threads and other tests
// are unaffected.
namespace {
    thread_local bool t_CountAllocations = false;
    thread_local size_t t_AllocationCount = 0;
}

namespace {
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
}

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
    float s_Sink = 0.0f;
    void Work(void*, const StepContext* context) { s_Sink += float(context->StepNanoseconds) * 1e-9f; }
}

TEST(TimeManagerAllocationTest, UpdatesAllocateNothing)
{
    for (SceneTimeMode mode : { SceneTimeMode::LowPerformanceDeterministic, SceneTimeMode::HighPerformanceDeterministic }) {
        SCOPED_TRACE(int(mode));
        SteppingClock clock;
        clock.Step = 1000000;
        TimeManager manager;
        manager.SetClockSource(clock.Source());
        manager.SetSimulationMode(mode);
        manager.SetStrictResponsiveness(false);
        manager.AddRunner(64.0, "Robot");
        manager.AddRunner(30.0, "Capture");
        for (int32_t phase = 0; phase < TimeManager::PhaseCount; phase++)
            manager.AddTask(TimeTask { { "", 0.0, uint8_t(phase % 2), false }, phase, phase, nullptr, &Work });
        int hooks = 0;
        manager.AddFrameHook([&hooks](const StepContext&) { hooks++; }, 0, 0);
        manager.AddFrameHook([&hooks](const StepContext&) { hooks++; }, 1, 0);

        t_AllocationCount = 0;
        t_CountAllocations = true;
        for (int i = 0; i < 1000; i++)
            manager.Update(Timestep(1.0f / 64.0f));
        t_CountAllocations = false;

        EXPECT_EQ(t_AllocationCount, 0u);
        EXPECT_EQ(hooks, 2000);
        EXPECT_GT(manager.GetSimulatedTime(), 0);
    }
}
