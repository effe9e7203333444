#include "Tovin/Core/ExternalActionGate.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Tovin/Core/Log.h"

namespace Tovin {

namespace {

// ActionReady values: a deactivation's wake-up is told apart from a signalled action, so that the
// next activation can drop it instead of letting a step run without an action.
constexpr uint32_t NoAction = 0;
constexpr uint32_t ActionSignalled = 1;
constexpr uint32_t DeactivationWakeUp = 2;

struct GateState
{
    std::atomic<bool> Active = false;
    std::atomic<uint32_t> ActionReady = NoAction;
    std::atomic<int64_t> LastActionTime = 0;

    // One watchdog at a time: it is alive from its start until it decides to end, and both the
    // decision and a start happen under this lock, so an activation during its sleep keeps it.
    std::mutex WatchdogMutex;
    std::condition_variable WatchdogEnded;
    bool WatchdogAlive = false;
    uint32_t WatchdogStarts = 0;
    uint32_t WatchdogEnds = 0; // a watchdog counts as ended once it touches nothing of the gate

    std::mutex CallbackMutex;
    std::function<void()> StopSceneCallback;

    ExternalActionGate::Clock Clock = ExternalActionGate::DefaultClock();
};

GateState& State()
{
    static GateState state;
    return state;
}

const char* StateName(bool active) { return active ? "ACTIVE" : "INACTIVE"; }

// Switches the gate with the watchdog lock held; true when the caller must start a watchdog.
bool SwitchLocked(GateState& state, bool active)
{
    const bool old = state.Active.exchange(active);
    if (old != active)
        TV_CORE_INFO("[ExternalActionGate] Gate {} -> {}", StateName(old), StateName(active));

    if (!active) {
        state.ActionReady.store(DeactivationWakeUp);
        state.ActionReady.notify_all();
        return false;
    }
    uint32_t wakeUp = DeactivationWakeUp;
    state.ActionReady.compare_exchange_strong(wakeUp, NoAction);
    state.LastActionTime.store(state.Clock.NowNs());
    if (state.WatchdogAlive)
        return false;
    state.WatchdogAlive = true;
    ++state.WatchdogStarts;
    return true;
}

void Finish(GateState& state)
{
    std::lock_guard lock(state.WatchdogMutex);
    ++state.WatchdogEnds;
    state.WatchdogEnded.notify_all();
}

void WatchdogThread()
{
    GateState& state = State();
    while (true) {
        state.Clock.SleepOnePeriod();
        std::unique_lock lock(state.WatchdogMutex);
        if (!state.Active.load()) {
            state.WatchdogAlive = false;
            lock.unlock();
            Finish(state);
            return;
        }
        const int64_t idle = state.Clock.NowNs() - state.LastActionTime.load();
        if (idle <= state.Clock.IdleLimitNs)
            continue;

        TV_CORE_WARN("[ExternalActionGate] No action for {}s \u2014 client may have disconnected. Stopping scene.",
                     idle / 1'000'000'000);
        // Deactivating and ending under one lock: an activation right after starts a new watchdog.
        SwitchLocked(state, false);
        state.WatchdogAlive = false;
        lock.unlock();
        {
            std::lock_guard callbackLock(state.CallbackMutex);
            if (state.StopSceneCallback)
                state.StopSceneCallback();
        }
        Finish(state);
        return;
    }
}

} // namespace

void ExternalActionGate::SetActive(bool active)
{
    GateState& state = State();
    std::unique_lock lock(state.WatchdogMutex);
    if (SwitchLocked(state, active))
        std::thread(WatchdogThread).detach();
}

bool ExternalActionGate::IsActive() { return State().Active.load(); }

void ExternalActionGate::SignalActionReady()
{
    GateState& state = State();
    state.LastActionTime.store(state.Clock.NowNs());
    state.ActionReady.store(ActionSignalled);
    state.ActionReady.notify_one();
}

uint8_t ExternalActionGate::WaitForAction()
{
    GateState& state = State();
    if (!state.Active.load())
        return 0;
    state.ActionReady.wait(NoAction);
    const bool active = state.Active.load();
    if (active)
        state.ActionReady.store(NoAction);
    return active ? 1 : 0;
}

void ExternalActionGate::SetStopSceneCallback(std::function<void()> callback)
{
    GateState& state = State();
    std::lock_guard lock(state.CallbackMutex);
    state.StopSceneCallback = std::move(callback);
}

ExternalActionGate::Clock ExternalActionGate::DefaultClock()
{
    Clock clock;
    clock.NowNs = [] {
        return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    };
    clock.SleepOnePeriod = [] { std::this_thread::sleep_for(std::chrono::seconds(1)); };
    return clock;
}

void ExternalActionGate::SetClock(Clock clock)
{
    GateState& state = State();
    std::lock_guard lock(state.WatchdogMutex);
    state.Clock = std::move(clock);
}

uint32_t ExternalActionGate::GetWatchdogStartCount()
{
    GateState& state = State();
    std::lock_guard lock(state.WatchdogMutex);
    return state.WatchdogStarts;
}

void ExternalActionGate::WaitForWatchdogToEnd()
{
    GateState& state = State();
    std::unique_lock lock(state.WatchdogMutex);
    state.WatchdogEnded.wait(lock, [&] { return state.WatchdogEnds == state.WatchdogStarts; });
}

void ExternalActionGate::ResetForTesting()
{
    GateState& state = State();
    SetStopSceneCallback({});
    std::lock_guard lock(state.WatchdogMutex);
    state.Active.store(false);
    state.ActionReady.store(NoAction);
    state.LastActionTime.store(0);
    state.WatchdogStarts = 0;
    state.WatchdogEnds = 0;
    state.Clock = DefaultClock();
}

} // namespace Tovin
