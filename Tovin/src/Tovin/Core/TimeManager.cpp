/*
 * Drives a simulation of fixed steps inside frames of varying length. Update picks a loop for the
 * mode; RunFrame puts hooks before and after it and, outside the one-per-frame mode, gives it a
 * time budget. Each Tick jumps to the next moment a runner is due and calls the tasks of the
 * runners that fired, from tables built beforehand for each phase and combination of runners. The
 * gap between m_TargetTime and m_SimulatedTime decides catching up and skipping. Changes made
 * between BeginTaskBatch and EndTaskBatch reach the tables only at the end.
 */
#include "Tovin/Core/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Platform/Linux/LinuxClock.h"

namespace Tovin {

namespace {
    // Runners whose next steps lie closer than this fire in the same tick, at the later time.
    constexpr int64_t CoincidenceNanoseconds = 100;
    // Compared after each pass, so one long pass can still go beyond it.
    constexpr int64_t MaxFrameProcessingNanoseconds = 1000000000;
    constexpr int64_t LagWarningNanoseconds = 1000000;
    // Overhead can push the computed budget to zero or below; this floor keeps it positive, so the
    // loop runs at least one pass per frame.
    constexpr double MinBudgetSeconds = 0.001;
    // Ticks per pass of the as-fast-as-possible loop without strict responsiveness.
    constexpr int32_t FastPassTicks = 16;

    int64_t DefaultClock() { return int64_t(LinuxClock::Counter()); }
}

TimeManager::TimeManager(Scene* owner)
    : m_Owner(owner)
    , m_Clock(DefaultClock)
{
    RebuildAllPhaseTables();
    m_TablesLive = true;
}

void TimeManager::SetClockSource(ClockSource clock)
{
    // An empty function restores the default, so m_Clock can be called at any time. A replacement
    // must count nanoseconds, because RunFrame divides its differences by 1e9.
    m_Clock = clock ? std::move(clock) : ClockSource(DefaultClock);
}

int64_t TimeManager::ReadClock() const { return m_Clock(); }

void TimeManager::Update(Timestep ts)
{
    switch (m_Mode) {
        case SceneTimeMode::RealtimeNonDeterministic: RunFixedStepRealtime(ts); break;
        case SceneTimeMode::LowPerformanceDeterministic: RunFixedStepB(ts); break;
        case SceneTimeMode::HighPerformanceDeterministic: RunFixedStepA(ts); break;
        case SceneTimeMode::FixedStepPerFrame: RunFixedStepPerFrame(ts); break;
        // A mode outside the four runs nothing: no hooks, and the target time stays where it is.
        default: break;
    }
}

int64_t TimeManager::SetSimulationMode(SceneTimeMode mode)
{
    m_Mode = mode;
    // A simulation that ran ahead must not wait for real time to catch up.
    if (m_SimulatedTime > m_TargetTime)
        m_TargetTime = m_SimulatedTime;
    return m_SimulatedTime;
}

// Runners ---------------------------------------------------------------------------------------

void TimeManager::SetRunners(const std::vector<TimeRunnerSettings>& runners)
{
    // Tasks belong to the runner slots and go with the old configuration, so callers must add them
    // again afterwards. Frame hooks are kept.
    for (TimeRunner& runner : m_Runners) {
        runner.InUse = false;
        for (auto& list : runner.Tasks)
            list.clear();
    }
    m_RunnerCount = 0;

    for (const TimeRunnerSettings& settings : runners) {
        if (settings.ID >= MaxRunners) {
            TV_CORE_ERROR("TimeManager: Runner ID {0} exceeds max runners!", settings.ID);
            continue;
        }
        TimeRunner& runner = m_Runners[settings.ID];
        runner.InUse = true;
        runner.Name = settings.Name;
        runner.SetFrequency(settings.Frequency);
        // Contexts hand out m_Timing, so the step length must be right even for a pre-frame hook
        // that runs before the first tick.
        m_Timing[settings.ID].StepNanoseconds = runner.Period;
        // IDs are slots, not positions in the input, so the count is the highest accepted ID plus
        // one.
        m_RunnerCount = std::max<uint64_t>(m_RunnerCount, settings.ID + 1u);
    }

    if (m_TablesLive)
        RebuildAllPhaseTables();
}

std::vector<TimeRunnerSettings> TimeManager::GetRunners() const
{
    std::vector<TimeRunnerSettings> result;
    for (size_t i = 0; i < MaxRunners; i++) {
        const TimeRunner& runner = m_Runners[i];
        if (runner.InUse)
            result.push_back({ runner.Name, runner.Frequency, uint8_t(i), false });
    }
    return result;
}

int32_t TimeManager::AddRunner(double frequency, const std::string& name) { return FindOrAddRunner(frequency, name); }

int32_t TimeManager::FindOrAddRunner(double frequency, const std::string& name)
{
    for (uint64_t i = 0; i < m_RunnerCount; i++) {
        const TimeRunner& runner = m_Runners[i];
        // Both must match: a second name at 60 Hz gets a slot of its own.
        if (std::abs(runner.Frequency - frequency) < 1e-4 && runner.Name == name)
            return int32_t(i);
    }

    if (m_RunnerCount >= MaxRunners) {
        TV_CORE_ERROR("TimeManager: Cannot add runner '{0}' at {1} Hz: all {2} runner slots are in use", name, frequency, MaxRunners);
        // AddTask takes a negative index as a reason to drop the task.
        return -1;
    }

    size_t slot = m_RunnerCount++;
    TimeRunner& runner = m_Runners[slot];
    runner.InUse = true;
    runner.Name = name;
    runner.SetFrequency(frequency);
    m_Timing[slot].StepNanoseconds = runner.Period;

    // Masks with the new runner's bit may still hold the lists of an earlier, larger configuration.
    if (m_TablesLive)
        RebuildAllPhaseTables();
    return int32_t(slot);
}

double TimeManager::GetRunnerFrequency(uint32_t runnerIndex) const
{
    if (runnerIndex >= m_RunnerCount) {
        TV_CORE_ERROR("TimeManager: Requested frequency for invalid Runner ID {0}", runnerIndex);
        return 0.0;
    }
    return m_Runners[runnerIndex].Frequency;
}

// Tasks and hooks -------------------------------------------------------------------------------

void TimeManager::BeginTaskBatch() { m_TablesLive = false; }

// One rebuild for the whole batch, where each AddTask outside a batch refills the lists of every
// runner combination in its phase. Batches do not nest: the first EndTaskBatch makes the tables
// live again.
void TimeManager::EndTaskBatch()
{
    RebuildAllPhaseTables();
    m_TablesLive = true;
}

void TimeManager::AddTask(const TimeTask& task)
{
    if (task.Phase < 0 || task.Phase >= PhaseCount) {
        TV_CORE_ERROR("TimeManager: Task phase {0} is outside 0 to {1}; the task is dropped", task.Phase, PhaseCount - 1);
        return;
    }

    // An ID of an existing slot wins, and the frequency and name are then ignored. Any other ID is
    // looked up by frequency and name, which may add a runner.
    int32_t index = task.Runner.ID < m_RunnerCount ? int32_t(task.Runner.ID) : FindOrAddRunner(task.Runner.Frequency, task.Runner.Name);
    if (index < 0)
        return;

    auto& list = m_Runners[index].Tasks[task.Phase];
    // upper_bound places the task behind those of equal priority, so these run in the order they
    // were added; lower values run first.
    auto position = std::upper_bound(list.begin(), list.end(), task.Priority,
                                     [](int32_t priority, const TimeRunnerTask& entry) { return priority < entry.Priority; });
    list.insert(position, TimeRunnerTask { task.Priority, task.UserData, task.Callback });

    // Needed even when a new runner has just rebuilt all tables, because the task was not in its
    // list then.
    if (m_TablesLive)
        RebuildPhaseTable(task.Phase);
}

void TimeManager::AddFrameHook(FrameHook hook, int32_t list, int32_t priority)
{
    if (list < 0 || list >= int32_t(m_FrameHooks.size())) {
        TV_CORE_ERROR("TimeManager: Frame hook list {0} is not 0 (pre-frame) or 1 (post-frame); the hook is dropped", list);
        return;
    }
    auto& hooks = m_FrameHooks[list];
    // Same order as for tasks: lower values first, equal ones as added.
    auto position = std::upper_bound(hooks.begin(), hooks.end(), priority,
                                     [](int32_t value, const FrameHookEntry& entry) { return value < entry.Priority; });
    hooks.insert(position, FrameHookEntry { priority, std::move(hook) });
}

void TimeManager::ClearTasks()
{
    for (TimeRunner& runner : m_Runners)
        for (auto& list : runner.Tasks)
            list.clear();
    for (auto& hooks : m_FrameHooks)
        hooks.clear();
    // The tables hold copies of the callbacks, so clearing the runners' lists alone would leave
    // the old tasks running.
    if (m_TablesLive)
        RebuildAllPhaseTables();
}

void TimeManager::RebuildPhaseTable(int32_t phase)
{
    TV_CORE_VERIFY(phase >= 0 && phase < PhaseCount, "TimeManager: phase {} out of range", phase);

    // Bit j of a mask stands for runner j. Two runners give masks 0 to 3: 0 is empty, 2 holds the
    // tasks of runner 1 alone, and 3 merges both. Each added runner doubles the lists to fill.
    const size_t maskEnd = size_t(1) << m_RunnerCount;
    for (size_t mask = 0; mask < maskEnd; mask++) {
        std::vector<PhaseEntry>& entries = m_PhaseTables[phase][mask];
        entries.clear();
        for (uint64_t j = 0; j < m_RunnerCount; j++) {
            if ((mask >> j & 1) == 0)
                continue;
            for (const TimeRunnerTask& task : m_Runners[j].Tasks[phase])
                entries.push_back({ task.Priority, uint8_t(j), task.UserData, task.Callback });
        }
        // Stable, so equal priorities keep the order of the loop above: lower runner index first,
        // then the order in which the tasks were added.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const PhaseEntry& a, const PhaseEntry& b) { return a.Priority < b.Priority; });
    }
}

void TimeManager::RebuildAllPhaseTables()
{
    for (int32_t phase = 0; phase < PhaseCount; phase++)
        RebuildPhaseTable(phase);
}

// Ticks and frames ------------------------------------------------------------------------------

void TimeManager::Tick()
{
    // Without a runner, advance would keep its start value, the largest integer, and be added to
    // m_SimulatedTime.
    if (m_RunnerCount == 0)
        return;

    int64_t advance = std::numeric_limits<int64_t>::max();
    for (uint64_t i = 0; i < m_RunnerCount; i++) {
        int64_t due = m_Runners[i].GetTimeToNextStep();
        // With steps due in 1000 and 1060 ns, advance ends at 1060 whichever comes first, and both
        // runners fire. With 1000 and 1200 it is 1000, and the second runner waits for a later
        // tick.
        if (due < advance - CoincidenceNanoseconds)
            advance = due;
        else if (due > advance && due - advance < CoincidenceNanoseconds)
            advance = due;
    }

    size_t fired = 0;
    for (uint64_t i = 0; i < m_RunnerCount; i++) {
        TimeRunner& runner = m_Runners[i];
        int64_t step = runner.GetStepLength();
        // Filled for all runners, fired or not, before any callback runs, so a task can read the
        // timing of every runner as of this tick.
        m_Timing[i] = RunnerTiming { step, runner.Advance(advance) };
        // Runners 0 and 2 firing give mask 5, the index into the phase tables.
        if (runner.StepsTaken != 0)
            fired |= size_t(1) << i;
    }

    // Phases are the outer loop, so all fired runners finish one phase before any of them starts
    // the next.
    for (int32_t phase = 0; phase < PhaseCount; phase++) {
        // The list must not change during this walk; AddTask for the same phase refills it while
        // the tables are live.
        for (const PhaseEntry& entry : m_PhaseTables[phase][fired]) {
            if (!entry.Callback)
                continue;
            StepContext context { m_Timing[entry.RunnerIndex].StepNanoseconds, entry.RunnerIndex, m_Timing.data() };
            entry.Callback(entry.UserData, &context);
        }
    }

    // Moved after the callbacks, so during them m_SimulatedTime is still the time before this
    // tick.
    m_SimulatedTime += advance;
}

void TimeManager::RunFrameHooks(int32_t list, int64_t frameNanoseconds)
{
    // Hooks belong to no runner: the step is the frame's length and the index is just 0.
    const StepContext context { frameNanoseconds, 0, m_Timing.data() };
    for (const FrameHookEntry& entry : m_FrameHooks[list])
        entry.Hook(context);
}

void TimeManager::RunFixedStepA(Timestep ts) { RunFrame(ts, LoopKind::AsFastAsPossible); }
void TimeManager::RunFixedStepB(Timestep ts) { RunFrame(ts, LoopKind::Catchup); }
void TimeManager::RunFixedStepRealtime(Timestep ts) { RunFrame(ts, LoopKind::Realtime); }
void TimeManager::RunFixedStepPerFrame(Timestep ts) { RunFrame(ts, LoopKind::OnePerFrame); }

void TimeManager::RunFrame(Timestep ts, LoopKind loop)
{
    const double dt = double(ts.GetSeconds());
    const int64_t frameNanoseconds = int64_t(dt * 1e9);
    RunFrameHooks(0, frameNanoseconds);

    const int64_t now = ReadClock();
    // Skipped in the first frame, which has no earlier start to measure from. If frames start 16
    // ms apart and the last loop took 10 ms, 6 ms went elsewhere, and the estimate moves towards
    // that by the smoothing factor.
    if (m_FrameStart > 0) {
        double outside = double(now - m_LastLoopNanoseconds - m_FrameStart) / 1e9;
        m_OverheadEstimate = std::max(outside, 0.0) * m_OverheadSmoothing + (1.0 - m_OverheadSmoothing) * m_OverheadEstimate;
    }
    // Leaves 1 ms spare: a 16 ms frame with 6 ms of overhead has 9 ms for the loop.
    const double base = dt - m_OverheadEstimate - 0.001;
    m_FrameStart = now;

    if (loop != LoopKind::Realtime && m_StrictResponsiveness)
        m_FrameBudget = std::max(std::min(m_StrictBudget, base), MinBudgetSeconds);
    else
        m_FrameBudget = std::max(std::min(base, 0.9 * dt), MinBudgetSeconds);
    m_TargetTime += frameNanoseconds;

    // In the one-per-frame loop neither the budget nor real time decides: n frames simulate n ticks.
    int64_t elapsed = 0;
    if (loop == LoopKind::OnePerFrame) {
        Tick();
        elapsed = ReadClock() - m_FrameStart;
    } else {
        elapsed = RunBudgetedPasses(loop);
    }
    // Only the realtime loop drops what it could not simulate. The catch-up loop keeps the gap and
    // works it off in later frames, so no step is lost.
    if (loop == LoopKind::Realtime)
        SkipLag();
    // Covers the loop alone. The post-frame hooks and the next pre-frame hooks fall outside it and
    // so count as overhead in the next frame.
    m_LastLoopNanoseconds = elapsed;

    RunFrameHooks(1, frameNanoseconds);
}

// Passes of the loop until the frame budget is spent; returns the nanoseconds since the frame started.
int64_t TimeManager::RunBudgetedPasses(LoopKind loop)
{
    const double budgetNanoseconds = m_FrameBudget * 1e9;
    int64_t elapsed = 0;
    while (double(elapsed) < budgetNanoseconds) {
        bool more = true;
        if (loop == LoopKind::AsFastAsPossible)
            RunFastPass();
        else
            more = RunCatchupPass();
        more = more && m_RunnerCount != 0; // without runners a pass does nothing; do not spin out the budget

        elapsed = ReadClock() - m_FrameStart;
        if (!more)
            break;
        if (elapsed > MaxFrameProcessingNanoseconds) {
            TV_CONSOLE_LOG_WARN("TimeManager: Exceeded maximum frame processing time, breaking out of loop.");
            break;
        }
    }
    return elapsed;
}

void TimeManager::RunFastPass()
{
    // The clock is read once per pass, so a strict pass can overrun the budget by one tick at
    // most, a normal one by up to 16.
    const int32_t ticks = m_StrictResponsiveness ? 1 : FastPassTicks;
    for (int32_t i = 0; i < ticks; i++)
        Tick();
}

bool TimeManager::RunCatchupPass()
{
    if (m_RunnerCount == 0)
        return false;
    int64_t nextStep = std::numeric_limits<int64_t>::max();
    for (uint64_t i = 0; i < m_RunnerCount; i++)
        nextStep = std::min(nextStep, m_Runners[i].GetTimeToNextStep());
    // With the next step 16 ms away and a gap of 10 ms nothing runs; the 10 ms stay in the gap and
    // count in the next frame.
    if (nextStep > m_TargetTime - m_SimulatedTime)
        return false; // nothing due yet
    Tick();
    return true;
}

void TimeManager::SkipLag()
{
    // Tick may merge close steps at the later time and so end slightly past the target, which
    // leaves no lag to skip.
    if (m_SimulatedTime >= m_TargetTime)
        return;
    const int64_t lag = m_TargetTime - m_SimulatedTime;
    if (lag > LagWarningNanoseconds)
        TV_CONSOLE_LOG_WARN("TimeManager: Lag detected. Skipping simulation for {0} ms to maintain realtime sync.", float(double(lag) / 1e6));
    // No task runs: whole steps inside the lag are dropped and the runners keep only the part not yet due.
    for (uint64_t i = 0; i < m_RunnerCount; i++)
        m_Timing[i].Alpha = m_Runners[i].Advance(lag);
    m_SimulatedTime = m_TargetTime;
}

} // namespace Tovin
