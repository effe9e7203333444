/*
 * Drives a TimeManager through single ticks, changes of its runners and tasks, and whole frames in
 * the simulation modes, and checks the exact nanosecond results. The tick tests call Tick
 * directly, which moves simulated time to the next moment a runner is due. The frame tests call
 * Update with a SteppingClock as the clock source, so the passes that fit a budget depend on the
 * number of clock reads and not on the machine. Probes passed as task user data record what ran
 * and in which order.
 */
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Core/TimeManagerTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Core/TimeManager.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {
    // The search resumes behind the last match, so overlapping matches count once. An empty
    // fragment must not be passed: it would match at the same place without end.
    size_t Occurrences(const std::string& text, const std::string& fragment)
    {
        size_t count = 0;
        for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + fragment.size()))
            count++;
        return count;
    }

    // Records every tick's fired runners through one task per runner.
    struct FireProbe {
        std::vector<uint8_t> Fired;
        static void Run(void* userData, const StepContext* context) { static_cast<FireProbe*>(userData)->Fired.push_back(context->RunnerIndex); }
    };

    // The phase stays at its default, the one the tests below read as Tasks[2]. With runner 255
    // the manager looks the runner up by name and frequency instead of by index. The task keeps a
    // plain pointer to the probe, so the probe must live as long as ticks can run it.
    TimeTask FireTask(FireProbe& probe, uint8_t runner)
    {
        TimeTask task;
        task.Runner.ID = runner;
        task.UserData = &probe;
        task.Callback = &FireProbe::Run;
        return task;
    }
}

// Ticks ----------------------------------------------------------------------------------------

TEST(TimeManagerTickTest, RunnersFireAtTheirOwnTimes)
{
    TimeManager manager;
    ASSERT_EQ(manager.AddRunner(50.0, "Robot"), 0);
    ASSERT_EQ(manager.AddRunner(30.0, "Capture"), 1);
    FireProbe probe;
    manager.AddTask(FireTask(probe, 0));
    manager.AddTask(FireTask(probe, 1));

    // Runner 0 is due every 20 ms. Runner 1 steps by 33,333,333, then 33,333,334, then 33,333,333
    // ns, which puts it at 33,333,333, 66,666,667 and exactly 100,000,000, where both meet in one
    // tick and runner 0 comes first.
    const std::pair<int64_t, std::vector<uint8_t>> expected[] = {
        { 20000000, { 0 } }, { 33333333, { 1 } }, { 40000000, { 0 } },     { 60000000, { 0 } },
        { 66666667, { 1 } }, { 80000000, { 0 } }, { 100000000, { 0, 1 } },
    };
    for (const auto& [time, fired] : expected) {
        probe.Fired.clear();
        manager.Tick();
        EXPECT_EQ(manager.GetSimulatedTime(), time);
        EXPECT_EQ(probe.Fired, fired) << "at " << time;
    }
}

TEST(TimeManagerTickTest, RunnersDueWithin100NanosecondsFireTogether)
{
    TimeManager manager;
    // The two periods are 67 ns apart. The tick goes to the later time, 16,666,667, and the early
    // runner keeps the 67 ns in its accumulator, so that time is not lost.
    manager.AddRunner(1e9 / 16666600.0, "Early");
    manager.AddRunner(1e9 / 16666667.0, "Late");
    manager.Tick();
    EXPECT_EQ(manager.GetSimulatedTime(), 16666667);
    EXPECT_EQ(manager.GetRunner(0).StepsTaken, 1);
    EXPECT_EQ(manager.GetRunner(1).StepsTaken, 1);
    EXPECT_EQ(manager.GetRunner(0).Accumulator, 67);
    EXPECT_EQ(manager.GetTiming()[0].StepNanoseconds, 16666600);
}

TEST(TimeManagerTickTest, RunOrderByPhasePriorityRunnerThenRegistration)
{
    TimeManager manager;
    manager.AddRunner(60.0, "Fast"); // fires at 16,666,667 and 33,333,333
    manager.AddRunner(30.0, "Slow"); // fires at 33,333,333
    std::vector<TaskRecord> records;
    TaskProbe slowA { "slow-a", &records }, fastA { "fast-a", &records }, fastB { "fast-b", &records };
    TaskProbe gate { "gate", &records }, early { "phase0", &records }, late { "phase4", &records };

    manager.BeginTaskBatch();
    // Registered before fast-a yet expected after it in the shared tick: the runner index ranks
    // above the order of registration.
    manager.AddTask(MakeTask(&slowA, 1, 1));
    manager.AddTask(MakeTask(&fastA, 0, 1));
    manager.AddTask(MakeTask(nullptr, 0, 1)); // no callback: kept and skipped
    manager.AddTask(MakeTask(&fastB, 0, 1));
    // The very low priority puts this task ahead of runner 0's tasks in phase 1, so priority ranks
    // above the runner index.
    manager.AddTask(MakeTask(&gate, 1, 1, -1000000));
    // Priority -5 in phase 4 and 5 in phase 0 show that priority counts within one phase and
    // cannot move a task across phases.
    manager.AddTask(MakeTask(&late, 0, 4, -5));
    manager.AddTask(MakeTask(&early, 1, 0, 5));
    manager.EndTaskBatch();
    // The second argument is a bit mask of the runners that fire: 3 is runners 0 and 1. The five
    // entries of phase 1 include the task without a callback.
    EXPECT_EQ(manager.GetPhaseTable(1, 3).size(), 5u);

    manager.Tick();
    manager.Tick();
    // The 60 Hz runner's steps are 16,666,667 and then 16,666,666 ns, so its tasks get different
    // lengths in the two ticks. A 16,666,667 in the second would mean the context was filled after
    // the runner had moved on.
    const std::vector<std::tuple<std::string, int64_t, int>> expected = {
        // first tick: only the 60 Hz runner fired
        { "fast-a", 16666667, 0 }, { "fast-b", 16666667, 0 }, { "phase4", 16666667, 0 },
        // second tick: both; each task gets its own runner's step current at the tick's start
        { "phase0", 33333333, 1 }, { "gate", 33333333, 1 }, { "fast-a", 16666666, 0 }, { "fast-b", 16666666, 0 },
        { "slow-a", 33333333, 1 }, { "phase4", 16666666, 0 },
    };
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(records[i].Name, std::get<0>(expected[i])) << i;
        EXPECT_EQ(records[i].StepNanoseconds, std::get<1>(expected[i])) << i;
        EXPECT_EQ(records[i].RunnerIndex, std::get<2>(expected[i])) << i;
    }
}

TEST(TimeManagerTickTest, TickWithoutRunnersDoesNothing)
{
    TimeManager manager;
    manager.Tick();
    EXPECT_EQ(manager.GetSimulatedTime(), 0);
}

// Runners and tasks ----------------------------------------------------------------------------

TEST(TimeManagerRunnerTest, TasksFindRunnersByNameAndFrequency)
{
    TimeManager manager;
    TimeTask task; // RunnerID 255, "UnnamedRunner", 50 Hz
    manager.AddTask(task);
    task.Runner.Frequency = 50.00005; // within 1e-4
    manager.AddTask(task);
    EXPECT_EQ(manager.GetRunnerCount(), 1u);
    EXPECT_EQ(manager.GetRunner(0).Tasks[2].size(), 2u);
    EXPECT_EQ(manager.GetTiming()[0].StepNanoseconds, 20000000);

    task.Runner.Name = "Other";
    manager.AddTask(task);
    EXPECT_EQ(manager.GetRunnerCount(), 2u);
}

TEST(TimeManagerRunnerTest, SetRunnersAndGetRunners)
{
    LogCapture log;
    TimeManager manager;
    // IDs are slot numbers. The highest accepted one is 3, so four slots exist, and slots 1 and 2
    // are filled with defaults. ID 8 lies past the last slot, 7, and is reported and left out.
    manager.SetRunners({ { "Robot", 50.0, 0, true }, { "Physics", 120.0, 3, false }, { "Bad", 10.0, 8, false } });
    EXPECT_EQ(manager.GetRunnerCount(), 4u);
    EXPECT_EQ(Occurrences(log.Text(), "error: TimeManager: Runner ID 8 exceeds max runners!\n"), 1u);
    EXPECT_EQ(manager.GetRunner(1).Frequency, 60.0); // never configured, still takes part
    EXPECT_FALSE(manager.GetRunner(1).InUse);

    std::vector<TimeRunnerSettings> runners = manager.GetRunners();
    ASSERT_EQ(runners.size(), 2u);
    EXPECT_EQ(runners[0].Name, "Robot");
    EXPECT_EQ(runners[0].ID, 0);
    EXPECT_FALSE(runners[0].Locked);
    EXPECT_EQ(runners[1].Name, "Physics");
    EXPECT_EQ(runners[1].Frequency, 120.0);
    EXPECT_EQ(runners[1].ID, 3);

    EXPECT_EQ(manager.GetRunnerFrequency(3), 120.0);
    EXPECT_EQ(manager.GetRunnerFrequency(9), 0.0);
    EXPECT_EQ(Occurrences(log.Text(), "error: TimeManager: Requested frequency for invalid Runner ID 9\n"), 1u);

    // Reconfiguring empties the task lists.
    manager.AddTask(TimeTask { { "", 0.0, 0, false }, 1, 0, nullptr, nullptr });
    manager.SetRunners({ { "Robot", 50.0, 0, false } });
    EXPECT_EQ(manager.GetRunnerCount(), 1u);
    EXPECT_TRUE(manager.GetRunner(0).Tasks[1].empty());
}

TEST(TimeManagerRunnerTest, NinthRunnerIsRefusedAndItsTaskDropped)
{
    LogCapture log;
    TimeManager manager;
    for (int i = 0; i < 8; i++)
        ASSERT_EQ(manager.AddRunner(10.0 + i, "R" + std::to_string(i)), i);
    TimeTask task;
    task.Runner.Name = "Ninth";
    task.Runner.Frequency = 99.0;
    manager.AddTask(task);
    EXPECT_EQ(manager.GetRunnerCount(), 8u);
    EXPECT_EQ(log.Text(), "error: TimeManager: Cannot add runner 'Ninth' at 99 Hz: all 8 runner slots are in use\n");
    for (size_t i = 0; i < 8; i++)
        EXPECT_TRUE(manager.GetRunner(i).Tasks[2].empty());
    EXPECT_EQ(manager.AddRunner(99.0, "Ninth"), -1);
    EXPECT_EQ(manager.AddRunner(17.0, "R7"), 7); // existing runners are still found
}

TEST(TimeManagerRunnerTest, EntriesOutsideTheirListsAreDroppedWithAnError)
{
    LogCapture log;
    TimeManager manager;
    TimeTask task;
    for (int32_t phase : { -1, 5, 1000 }) {
        task.Phase = phase;
        manager.AddTask(task);
    }
    EXPECT_EQ(manager.GetRunnerCount(), 0u); // a refused task creates no runner
    EXPECT_EQ(Occurrences(log.Text(), "error: TimeManager: Task phase"), 3u);

    int calls = 0;
    manager.AddFrameHook([&](const StepContext&) { calls++; }, 2, 0);
    manager.AddFrameHook([&](const StepContext&) { calls++; }, -1, 0);
    EXPECT_EQ(Occurrences(log.Text(), "error: TimeManager: Frame hook list"), 2u);
    manager.Update(Timestep(0.01f));
    EXPECT_EQ(calls, 0);
}

TEST(TimeManagerRunnerTest, LiveRunnerCreationRebuildsEveryPhase)
{
    TimeManager manager;
    FireProbe probe;
    TimeTask first = FireTask(probe, 255);
    first.Runner.Name = "A";
    first.Phase = 0;
    manager.AddTask(first); // creates runner 0
    TimeTask second = FireTask(probe, 255);
    second.Runner.Name = "B";
    second.Phase = 3;
    // The second runner makes mask 3 possible. Phase 0 needs a table for it too, although this
    // task is in phase 3; if just the task's own phase were rebuilt, the first task would be
    // missing when both runners fire.
    manager.AddTask(second); // creates runner 1 outside a batch

    manager.Tick(); // both 50 Hz runners fire: mask 3
    EXPECT_EQ(probe.Fired, (std::vector<uint8_t> { 0, 1 }));
}

TEST(TimeManagerRunnerTest, ShrunkConfigurationLeavesNoStaleTasks)
{
    TimeManager manager;
    manager.SetRunners({ { "A", 50.0, 0, false }, { "B", 50.0, 1, false } });
    FireProbe probe;
    manager.AddTask(FireTask(probe, 0));
    manager.AddTask(FireTask(probe, 1));
    manager.SetRunners({ { "A", 50.0, 0, false } });
    // B gets slot 1 again, the one whose task was added before the shrink. A list left in place
    // there would fire in the next tick.
    manager.AddRunner(50.0, "B");

    manager.Tick();
    EXPECT_TRUE(probe.Fired.empty());
}

TEST(TimeManagerRunnerTest, ClearTasksEmptiesTasksAndHooksButKeepsRunners)
{
    SteppingClock clock;
    TimeManager manager;
    manager.SetClockSource(clock.Source());
    manager.SetRunners({ { "A", 50.0, 0, false }, { "B", 50.0, 1, false } });
    FireProbe probe;
    int hooks = 0;
    auto bind = [&] {
        manager.AddTask(FireTask(probe, 0));
        manager.AddTask(FireTask(probe, 1));
        manager.AddFrameHook([&](const StepContext&) { hooks++; }, 0, 0);
        manager.AddFrameHook([&](const StepContext&) { hooks++; }, 1, 0);
    };
    bind();
    manager.ClearTasks();
    EXPECT_EQ(manager.GetRunnerCount(), 2u);
    EXPECT_EQ(manager.GetFrameHookCount(0) + manager.GetFrameHookCount(1), 0u);
    manager.Tick();
    EXPECT_TRUE(probe.Fired.empty()) << "the prepared run order is rebuilt";

    // Cleared inside a batch, the tables follow at its end.
    manager.BeginTaskBatch();
    manager.ClearTasks();
    bind();
    manager.EndTaskBatch();
    manager.Tick();
    EXPECT_EQ(probe.Fired, (std::vector<uint8_t> { 0, 1 })) << "bound again: each task once per tick";
    // Tick does not run the hooks, so a frame is needed to count them.
    manager.Update(Timestep(0.001f));
    EXPECT_EQ(hooks, 2) << "each hook once per frame";
}

// Frames ---------------------------------------------------------------------------------------

TEST(TimeManagerFrameTest, RealtimeSkipsWhatIsNotYetDue)
{
    LogCapture log;
    SteppingClock clock;
    TimeManager manager;
    manager.SetClockSource(clock.Source());
    manager.SetSimulationMode(SceneTimeMode::RealtimeNonDeterministic);
    manager.AddRunner(32.0, "Robot");
    FireProbe probe;
    manager.AddTask(FireTask(probe, 0));

    // The 32 Hz step is 31.25 ms and the frame brings 15.625 ms, so no tick is due. The time is
    // still handed to the runner's accumulator, which leaves it half way through its step, hence
    // the alpha of 0.5.
    manager.Update(Timestep(1.0f / 64.0f));
    EXPECT_TRUE(probe.Fired.empty());
    EXPECT_EQ(log.ConsoleText(), "warning: TimeManager: Lag detected. Skipping simulation for 15.625 ms to maintain realtime sync.\n");
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(manager.GetRunner(0).Accumulator, 15625000);
    EXPECT_DOUBLE_EQ(manager.GetTiming()[0].Alpha, 0.5);

    log.Clear();
    // The second half completes the step: 15,625,000 + 15,625,000 = 31,250,000 ns, so the task
    // fires and no lag is left to report.
    manager.Update(Timestep(1.0f / 64.0f));
    EXPECT_EQ(probe.Fired.size(), 1u);
    EXPECT_EQ(manager.GetSimulatedTime(), 31250000);
    EXPECT_EQ(manager.GetTargetTime(), 31250000);
    EXPECT_EQ(log.ConsoleText(), "");

    // A gap of exactly 1 ms is absorbed silently.
    manager.Update(Timestep(0.001f));
    EXPECT_EQ(manager.GetTargetTime(), 32250000);
    EXPECT_EQ(manager.GetSimulatedTime(), 32250000);
    EXPECT_EQ(log.ConsoleText(), "");
}

TEST(TimeManagerFrameTest, FastLoopTicksPerPassAndSwitchingModesDoesNotStall)
{
    for (bool strict : { true, false }) {
        SCOPED_TRACE(strict);
        SteppingClock clock;
        clock.Step = 1000000; // 1 ms per read: 10 passes fit the 9.625 ms budget
        TimeManager manager;
        manager.SetClockSource(clock.Source());
        manager.SetSimulationMode(SceneTimeMode::HighPerformanceDeterministic);
        manager.SetStrictResponsiveness(strict);
        manager.AddRunner(64.0, "Robot");
        FireProbe probe;
        manager.AddTask(FireTask(probe, 0));

        manager.Update(Timestep(1.0f / 64.0f));
        // Elapsed time reaches 10 ms at the end of the tenth pass, the first value above 9.625 ms.
        // A strict pass makes one tick, a pass without strictness sixteen: 10 * 16 = 160.
        const size_t ticks = strict ? 10 : 160;
        EXPECT_EQ(probe.Fired.size(), ticks);
        EXPECT_EQ(manager.GetSimulatedTime(), int64_t(ticks) * 15625000);
        EXPECT_EQ(manager.GetTargetTime(), 15625000);

        // The switch pulls the target up to the simulated time. Left at 15.625 ms with 160 ticks
        // done, the target would be 2.484375 s behind, and the next mode would run no tick for 159
        // frames.
        EXPECT_EQ(manager.SetSimulationMode(SceneTimeMode::LowPerformanceDeterministic), int64_t(ticks) * 15625000);
        EXPECT_EQ(manager.GetTargetTime(), manager.GetSimulatedTime());
        probe.Fired.clear();
        manager.Update(Timestep(1.0f / 64.0f));
        EXPECT_EQ(probe.Fired.size(), 1u);
        EXPECT_EQ(manager.GetSimulatedTime(), manager.GetTargetTime());
    }
}

TEST(TimeManagerFrameTest, FastLoopRunsOnePassEvenPastTheBudget)
{
    SteppingClock clock;
    clock.Step = 50000000; // every read is past the budget
    TimeManager manager;
    manager.SetClockSource(clock.Source());
    manager.SetSimulationMode(SceneTimeMode::HighPerformanceDeterministic);
    manager.AddRunner(64.0, "Robot");
    // The budget is checked after a pass, so a slow machine still gains one step per frame.
    manager.Update(Timestep(1.0f / 64.0f));
    EXPECT_EQ(manager.GetSimulatedTime(), 15625000);
    EXPECT_EQ(manager.GetLastLoopNanoseconds(), 50000000);
}

TEST(TimeManagerFrameTest, FastLoopWithoutRunnersEndsAfterOnePass)
{
    SteppingClock clock;
    // At 1 ns per read the 9.625 ms budget would last for 9,625,000 passes, so the loop has to
    // stop because nothing can tick.
    clock.Step = 1;
    TimeManager manager;
    manager.SetClockSource(clock.Source());
    manager.SetSimulationMode(SceneTimeMode::HighPerformanceDeterministic);
    manager.Update(Timestep(1.0f / 64.0f));
    EXPECT_EQ(clock.Reads, 2u); // frame start, then the end of the one pass
    EXPECT_EQ(manager.GetSimulatedTime(), 0);
}

// Frames far shorter and far longer than the step, and a clock past any budget: one tick each.
TEST(TimeManagerFrameTest, FixedStepPerFrameTicksOncePerFrameWhateverTheFrame)
{
    SteppingClock clock;
    clock.Step = 2000000000;
    TimeManager manager;
    manager.SetClockSource(clock.Source());
    manager.SetSimulationMode(SceneTimeMode::FixedStepPerFrame);
    manager.AddRunner(50.0, "Robot");
    FireProbe probe;
    manager.AddTask(FireTask(probe, 0));
    int hooks = 0;
    manager.AddFrameHook([&](const StepContext&) { hooks++; }, 0, 0);
    manager.AddFrameHook([&](const StepContext&) { hooks++; }, 1, 0);

    LogCapture log;
    // At a 20 ms step the 0.5 s frame would be worth 25 ticks and the zero frame none; both get
    // one.
    const float frames[] = {0.0001f, 0.5f, 0.0f, 1.0f / 60.0f};
    for (float frame : frames)
        manager.Update(Timestep(frame));
    EXPECT_EQ(probe.Fired.size(), 4u);
    EXPECT_EQ(manager.GetSimulatedTime(), 4 * 20000000);
    EXPECT_EQ(hooks, 8);
    EXPECT_EQ(log.ConsoleText(), "") << "no budget, no lag";
}

TEST(TimeManagerFrameTest, UnknownModeDoesNothing)
{
    SteppingClock clock;
    TimeManager manager;
    manager.SetClockSource(clock.Source());
    manager.AddRunner(64.0, "Robot");
    int hooks = 0;
    manager.AddFrameHook([&](const StepContext&) { hooks++; }, 0, 0);
    manager.AddFrameHook([&](const StepContext&) { hooks++; }, 1, 0);
    manager.SetSimulationMode(SceneTimeMode(4));
    EXPECT_EQ(manager.GetSimulationMode(), SceneTimeMode(4));
    manager.Update(Timestep(1.0f / 64.0f));
    EXPECT_EQ(hooks, 0);
    EXPECT_EQ(clock.Reads, 0u);
    EXPECT_EQ(manager.GetTargetTime(), 0);
}

TEST(TimeManagerFrameTest, OverlongFrameWarnsOnceAndKeepsTheRestOwed)
{
    LogCapture log;
    SteppingClock clock;
    clock.Step = 2000000000;
    TimeManager manager;
    manager.SetClockSource(clock.Source());
    manager.SetStrictResponsiveness(false);
    manager.AddRunner(64.0, "Robot");
    // 125 ms hold eight steps of 15.625 ms. After the first, the clock is 2 s on and the loop
    // breaks; the target stays at 125 ms, so the other seven remain owed to later frames.
    manager.Update(Timestep(0.125f));
    EXPECT_EQ(log.ConsoleText(), "warning: TimeManager: Exceeded maximum frame processing time, breaking out of loop.\n");
    EXPECT_EQ(manager.GetSimulatedTime(), 15625000);
    EXPECT_EQ(manager.GetTargetTime(), 125000000);
}

TEST(TimeManagerFrameTest, BudgetFollowsModeAndStrictness)
{
    struct Case {
        SceneTimeMode Mode;
        bool Strict;
        float Dt;
        double Budget;
    };
    // With the starting overhead estimate of 5 ms, the first budget is 15.625 - 5 - 1 = 9.625 ms.
    // A 125 ms frame would leave 119 ms by that sum: strict caps it at 1/60 s, not strict at 90
    // percent of the frame, 112.5 ms. For a frame of 1.953 ms the sum is negative and the floor of
    // 1 ms applies.
    const Case cases[] = {
        { SceneTimeMode::RealtimeNonDeterministic, true, 1.0f / 64.0f, 0.009625 },
        { SceneTimeMode::LowPerformanceDeterministic, true, 1.0f / 8.0f, 1.0 / 60.0 },
        { SceneTimeMode::HighPerformanceDeterministic, true, 1.0f / 8.0f, 1.0 / 60.0 },
        { SceneTimeMode::LowPerformanceDeterministic, false, 1.0f / 8.0f, 0.1125 },
        { SceneTimeMode::LowPerformanceDeterministic, true, 1.0f / 512.0f, 0.001 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        SteppingClock clock;
        clock.Step = 1000000000; // one pass only
        TimeManager manager;
        manager.SetClockSource(clock.Source());
        manager.SetSimulationMode(c.Mode);
        manager.SetStrictResponsiveness(c.Strict);
        manager.Update(Timestep(c.Dt));
        EXPECT_NEAR(manager.GetFrameBudget(), c.Budget, 1e-12);
    }
}

TEST(TimeManagerFrameTest, OverheadEstimateSmoothsTimeOutsideTheLoop)
{
    SteppingClock clock;
    TimeManager manager;
    manager.SetClockSource(clock.Source());
    manager.AddRunner(64.0, "Robot");
    manager.Update(Timestep(1.0f / 64.0f));
    EXPECT_DOUBLE_EQ(manager.GetOverheadEstimate(), 0.005); // the first frame has nothing to measure

    // The next read adds Step itself, so it is taken off here to make the gap exactly 10 ms.
    clock.Now += 10000000 - clock.Step; // 10 ms outside the time manager before the next frame starts
    manager.Update(Timestep(1.0f / 64.0f));
    // The new sample weighs 0.2 and the old estimate 0.8: 2 ms + 4 ms = 6 ms.
    EXPECT_NEAR(manager.GetOverheadEstimate(), 0.2 * 0.010 + 0.8 * 0.005, 1e-12);
}

TEST(TimeManagerFrameTest, FrameHooksRunAroundTheTicksInPriorityOrder)
{
    SteppingClock clock;
    TimeManager manager;
    manager.SetClockSource(clock.Source());
    manager.AddRunner(200.0, "Robot");
    std::vector<TaskRecord> records;
    // The name is copied into the hook because the factory's parameter is gone when the hook runs;
    // records is shared by reference and is still alive during Update.
    auto hook = [&records](std::string name) {
        return [&records, name](const StepContext& context) {
            EXPECT_NE(context.Runners, nullptr);
            records.push_back({ name, context.StepNanoseconds, context.RunnerIndex });
        };
    };
    manager.AddFrameHook(hook("pre-a"), 0, 5);
    manager.AddFrameHook(hook("post-a"), 1, 0);
    // Priority -1 goes ahead of the two hooks with 5, which keep their order of registration:
    // pre-a, then pre-c.
    manager.AddFrameHook(hook("pre-b"), 0, -1);
    manager.AddFrameHook(hook("pre-c"), 0, 5);
    TaskProbe task { "task", &records };
    manager.AddTask(MakeTask(&task, 0, 2));

    manager.Update(Timestep(0.01f)); // 9,999,999 ns after truncation: one 5 ms tick is due
    // Hooks get the frame's length, tasks their runner's step. A second tick would need 10,000,000
    // ns, one more than the frame brings.
    const std::vector<std::pair<std::string, int64_t>> expected = {
        { "pre-b", 9999999 }, { "pre-a", 9999999 }, { "pre-c", 9999999 }, { "task", 5000000 }, { "post-a", 9999999 },
    };
    ASSERT_EQ(records.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
        EXPECT_EQ(records[i].Name, expected[i].first);
        EXPECT_EQ(records[i].StepNanoseconds, expected[i].second);
        EXPECT_EQ(records[i].RunnerIndex, 0);
    }
}
