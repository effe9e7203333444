#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "Tovin/Core/TimeRunner.h"
#include "Tovin/Core/TimeTypes.h"
#include "Tovin/Core/Timestep.h"

namespace Tovin {

class Scene;

// Per-scene fixed-step scheduler: up to 8 runners (fixed-step clocks), tasks bound to a runner, a phase
// and a priority, and frame hooks around each frame's ticks. Main thread only. A tick allocates
// nothing: the run order for every combination of fired runners is prepared per phase whenever tasks
// or runners change. Tasks and hooks must not add tasks, hooks or runners while they run: the lists
// being walked would move.
class TimeManager {
public:
    static constexpr size_t MaxRunners = 8;
    static constexpr int32_t PhaseCount = TimeRunner::PhaseCount;
    static constexpr size_t MaskCount = size_t(1) << MaxRunners;

    // Frame hook: called with {frame time in ns, runner 0, timing table}.
    using FrameHook = std::function<void(const StepContext&)>;
    // Steady-clock nanoseconds; must advance between reads.
    using ClockSource = std::function<int64_t()>;

    struct PhaseEntry {
        int32_t Priority = 0;
        uint8_t RunnerIndex = 0;
        void* UserData = nullptr;
        TimeTaskCallback Callback = nullptr;
    };

    // The owner is not dereferenced here; it may be null.
    explicit TimeManager(Scene* owner = nullptr);

    // Runs one frame in the current simulation mode; a mode outside 0 to 3 does nothing.
    void Update(Timestep ts);

    // Returns the simulated time; target time jumps to it when the simulation ran ahead.
    int64_t SetSimulationMode(SceneTimeMode mode);
    SceneTimeMode GetSimulationMode() const { return m_Mode; }

    // Replaces the runner configuration and empties every runner's task lists: configure runners first.
    void SetRunners(const std::vector<TimeRunnerSettings>& runners);
    // One entry per in-use slot, in slot order, ID = slot.
    std::vector<TimeRunnerSettings> GetRunners() const;
    // Index of the runner with this frequency and name, created if needed; -1 when all slots are taken.
    int32_t AddRunner(double frequency, const std::string& name);
    int32_t FindOrAddRunner(double frequency, const std::string& name);
    // 0.0 with an error line for an index at or above the runner count.
    double GetRunnerFrequency(uint32_t runnerIndex) const;

    // No table is rebuilt between these two; EndTaskBatch rebuilds all phases.
    void BeginTaskBatch();
    void EndTaskBatch();

    // A task with a phase outside 0 to 4, or whose runner cannot be created, is dropped with an error line.
    void AddTask(const TimeTask& task);
    // List 0 runs before the frame's ticks, list 1 after them; other lists are refused with an error line.
    void AddFrameHook(FrameHook hook, int32_t list, int32_t priority);
    // Empties every runner's task lists and both hook lists; the runners stay. Binding a scene's tasks
    // starts here, so a restarted scene runs each task and hook once.
    void ClearTasks();
    size_t GetFrameHookCount(int32_t list) const { return m_FrameHooks[list].size(); }

    // One tick: advances every runner by the common step and runs the tasks of the runners that fired.
    void Tick();
    void RebuildPhaseTable(int32_t phase);

    // The frame loops; Update picks one by mode.
    void RunFixedStepA(Timestep ts);
    void RunFixedStepB(Timestep ts);
    void RunFixedStepRealtime(Timestep ts);
    void RunFixedStepPerFrame(Timestep ts);

    void SetStrictResponsiveness(bool strict) { m_StrictResponsiveness = strict; }
    bool GetStrictResponsiveness() const { return m_StrictResponsiveness; }
    // Seconds; may be +inf (no cap).
    void SetStrictBudget(double seconds) { m_StrictBudget = seconds; }
    double GetStrictBudget() const { return m_StrictBudget; }

    // Replaces the steady clock; tests inject one. Null restores the default.
    void SetClockSource(ClockSource clock);
    // Nanoseconds of the clock the frame budget is measured with; the scene times its script phases by it.
    int64_t ReadClock() const;

    Scene* GetOwner() const { return m_Owner; }
    uint64_t GetRunnerCount() const { return m_RunnerCount; }
    const TimeRunner& GetRunner(size_t index) const { return m_Runners[index]; }
    const std::array<RunnerTiming, MaxRunners>& GetTiming() const { return m_Timing; }
    const std::vector<PhaseEntry>& GetPhaseTable(int32_t phase, size_t mask) const { return m_PhaseTables[phase][mask]; }
    bool AreTablesLive() const { return m_TablesLive; }
    int64_t GetTargetTime() const { return m_TargetTime; }
    int64_t GetSimulatedTime() const { return m_SimulatedTime; }
    int64_t GetLastLoopNanoseconds() const { return m_LastLoopNanoseconds; }
    double GetOverheadEstimate() const { return m_OverheadEstimate; }
    // Seconds of loop time granted to the latest update.
    double GetFrameBudget() const { return m_FrameBudget; }

private:
    struct FrameHookEntry {
        int32_t Priority = 0;
        FrameHook Hook;
    };

    enum class LoopKind { Realtime, Catchup, AsFastAsPossible, OnePerFrame };

    void RunFrame(Timestep ts, LoopKind loop);
    int64_t RunBudgetedPasses(LoopKind loop);
    bool RunCatchupPass();
    void RunFastPass();
    void SkipLag();
    void RunFrameHooks(int32_t list, int64_t frameNanoseconds);
    void RebuildAllPhaseTables();

    std::array<std::array<std::vector<PhaseEntry>, MaskCount>, PhaseCount> m_PhaseTables;
    std::array<std::vector<FrameHookEntry>, 2> m_FrameHooks;
    std::array<TimeRunner, MaxRunners> m_Runners;
    uint64_t m_RunnerCount = 0;
    std::array<RunnerTiming, MaxRunners> m_Timing {};
    Scene* m_Owner = nullptr;
    SceneTimeMode m_Mode = SceneTimeMode::LowPerformanceDeterministic;
    bool m_TablesLive = true;
    int64_t m_TargetTime = 0;          // real (frame) time granted so far, ns
    int64_t m_SimulatedTime = 0;       // simulated time advanced so far, ns
    int64_t m_FrameStart = 0;          // steady clock at the previous update's start; 0: none yet
    int64_t m_LastLoopNanoseconds = 0; // time spent in the previous update's loop
    double m_OverheadEstimate = 0.005; // smoothed seconds a frame spends outside the time manager
    double m_OverheadSmoothing = 0.2;
    bool m_StrictResponsiveness = true;
    double m_StrictBudget = 1.0 / 60.0; // seconds
    double m_FrameBudget = 0.0;
    ClockSource m_Clock;
};

} // namespace Tovin
