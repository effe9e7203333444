/*
 * Sets up two runners, one task per phase and a hook in both lists, then counts the heap
 * allocations of 1000 frames in a deterministic mode and expects none. The set-up, which may
 * allocate, is finished before the counter exists.
 */
#include <gtest/gtest.h>

#include "Core/TimeManagerTestSupport.h"
#include "Support/CountingAllocator.h"
#include "Tovin/Core/TimeManager.h"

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
        // The fast loop needs time to pass between reads to use up its budget.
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

        AllocationCount allocations;
        for (int i = 0; i < 1000; i++)
            manager.Update(Timestep(1.0f / 64.0f));
        // The count is taken before the expectations, so that what they allocate stays out of it.
        const size_t allocated = allocations.Stop();

        EXPECT_EQ(allocated, 0u);
        EXPECT_EQ(hooks, 2000);
        EXPECT_GT(manager.GetSimulatedTime(), 0);
    }
}
