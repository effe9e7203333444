#pragma once

#include <cstdint>
#include <functional>

namespace Tovin {

// Lock-step with an outside client: while active, the gate task blocks the main thread at the start
// of its step until the client signals the next action, so one step runs per action. A watchdog
// thread deactivates the gate (and asks for the scene to stop) after more than 10 s without one.
// Process-wide state. SetActive, SignalActionReady and WaitForAction are called on the main thread,
// SetActive also on the watchdog thread.
class ExternalActionGate
{
public:
    static void SetActive(bool active);
    static bool IsActive();
    static void SignalActionReady();
    // The gate task's body: the gate's state after the wait.
    static uint8_t WaitForAction();

    // Called on the watchdog thread on a timeout: an installer that stops a scene must queue the stop
    // onto the main thread. Nothing installs one yet.
    static void SetStopSceneCallback(std::function<void()> callback);

    // Time source, one watchdog period and the idle limit; tests replace them while no watchdog runs.
    struct Clock
    {
        std::function<int64_t()> NowNs;        // steady-clock nanoseconds
        std::function<void()> SleepOnePeriod;   // the watchdog's 1 s sleep
        int64_t IdleLimitNs = 10'000'000'000;
    };
    static void SetClock(Clock clock);
    static Clock DefaultClock();

    // Test support: the number of watchdog threads started since the last reset, and a wait for the
    // running watchdog (if any) to end.
    static uint32_t GetWatchdogStartCount();
    static void WaitForWatchdogToEnd();
    // Inactive, no pending action, no callback, the default clock; no watchdog may run.
    static void ResetForTesting();
};

} // namespace Tovin
