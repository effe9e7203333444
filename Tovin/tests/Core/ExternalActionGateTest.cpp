/*
 * Tests the gate that holds a step back until an outside action is signalled, and the watchdog
 * that closes the gate when no action comes. The gate is static state, so the fixture resets it
 * around each test. Steps block on threads of their own, while the watchdog runs on a fake clock
 * whose sleeps the test releases one by one. A test therefore waits for the watchdog to enter a
 * sleep, sets the time and lets that sleep end.
 */
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "Support/LogCapture.h"
#include "Tovin/Core/ExternalActionGate.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// The watchdog's clock and sleeps, driven by the test: each sleep returns only once the test
// releases it, at the time the test gives.
class FakeWatchdogClock
{
public:
    // The returned functions keep a pointer to this object, so it must outlive the watchdog that
    // calls them.
    ExternalActionGate::Clock Make()
    {
        ExternalActionGate::Clock clock;
        clock.NowNs = [this] {
            std::lock_guard lock(m_Mutex);
            return m_NowNs;
        };
        clock.SleepOnePeriod = [this] {
            std::unique_lock lock(m_Mutex);
            // Sleeps are numbered from 1, and sleep n ends once n releases have been counted. A
            // release given before its sleep begins is therefore not lost.
            const int sleep = ++m_SleepsEntered;
            m_Changed.notify_all();
            m_Changed.wait(lock, [&] { return m_Free || m_Released >= sleep; });
        };
        return clock;
    }

    // Moves the time without ending a sleep.
    void SetNow(double seconds)
    {
        std::lock_guard lock(m_Mutex);
        m_NowNs = int64_t(seconds * 1e9);
    }

    // Waits until the watchdog sleeps for the n-th time.
    void AwaitSleep(int n)
    {
        std::unique_lock lock(m_Mutex);
        m_Changed.wait(lock, [&] { return m_SleepsEntered >= n; });
    }

    // Time and release change under one lock, so the watchdog wakes to the new time and not to the
    // old one.
    void ReleaseSleepAt(double seconds)
    {
        std::lock_guard lock(m_Mutex);
        m_NowNs = int64_t(seconds * 1e9);
        ++m_Released;
        m_Changed.notify_all();
    }

    // Lets later sleeps return at once too, which a watchdog needs to run to its end without
    // further releases.
    void ReleaseEverySleep()
    {
        std::lock_guard lock(m_Mutex);
        m_Free = true;
        m_Changed.notify_all();
    }

private:
    std::mutex m_Mutex;
    // Serves both directions: the watchdog reports a new sleep and the test reports a release.
    // Both sides therefore notify all waiters and check their own condition.
    std::condition_variable m_Changed;
    int64_t m_NowNs = 0;
    int m_SleepsEntered = 0;
    int m_Released = 0;
    bool m_Free = false;
};

// The search goes on one character after each hit, so overlapping hits count as well.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A step blocked in WaitForAction on another thread.
std::future<uint8_t> StartStep()
{
    // The launch policy forces a real thread. The future's destructor waits for it, so a step has
    // to be released before its test can end.
    return std::async(std::launch::async, [] { return ExternalActionGate::WaitForAction(); });
}

// True means only that the step has not returned within 50 ms. A slow machine can hide a wrong
// release but cannot make a correct gate fail.
bool StillWaiting(std::future<uint8_t>& step)
{
    return step.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout;
}

class ExternalActionGateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ExternalActionGate::ResetForTesting();
        ExternalActionGate::SetClock(m_Clock.Make());
    }

    void TearDown() override
    {
        // The gate goes inactive first: with sleeps free and the time standing still, a watchdog
        // of an active gate would have no reason to end. Its end is awaited before the fixture
        // destroys the clock it uses.
        ExternalActionGate::SetActive(false);
        m_Clock.ReleaseEverySleep();
        ExternalActionGate::WaitForWatchdogToEnd();
        ExternalActionGate::ResetForTesting();
    }

    FakeWatchdogClock m_Clock;
};

} // namespace

TEST_F(ExternalActionGateTest, SwitchingLogsOnlyChangesAndKeepsOneWatchdog)
{
    LogCapture log;
    ExternalActionGate::SetActive(true);
    ExternalActionGate::SetActive(true);
    EXPECT_EQ(CountOf(log.Text(), "[ExternalActionGate] Gate INACTIVE -> ACTIVE"), 1u);
    EXPECT_EQ(ExternalActionGate::GetWatchdogStartCount(), 1u);

    ExternalActionGate::SetActive(false);
    // Drops the line of the real change, so whatever is found afterwards comes from the repeated
    // call.
    log.Clear();
    ExternalActionGate::SetActive(false);
    EXPECT_FALSE(log.Contains("[ExternalActionGate]"));
}

TEST_F(ExternalActionGateTest, OneSignalReleasesOneStep)
{
    ExternalActionGate::SetActive(true);
    ExternalActionGate::SignalActionReady();
    ExternalActionGate::SignalActionReady();
    // Uses up the one signal that the two calls above left behind.
    EXPECT_EQ(ExternalActionGate::WaitForAction(), 1);

    std::future<uint8_t> step = StartStep();
    EXPECT_TRUE(StillWaiting(step)) << "signals do not accumulate";
    ExternalActionGate::SignalActionReady();
    EXPECT_EQ(step.get(), 1);
}

TEST_F(ExternalActionGateTest, InactiveGatePassesAtOnceAndKeepsTheSignal)
{
    ExternalActionGate::SignalActionReady();
    EXPECT_EQ(ExternalActionGate::WaitForAction(), 0);
    ExternalActionGate::SetActive(true);
    EXPECT_EQ(ExternalActionGate::WaitForAction(), 1) << "the earlier signal still counts";
}

TEST_F(ExternalActionGateTest, WatchdogStopsTheGateAfterTenIdleSeconds)
{
    int stops = 0;
    ExternalActionGate::SetStopSceneCallback([&] { ++stops; });
    LogCapture log;
    ExternalActionGate::SetActive(true);
    m_Clock.SetNow(0.5);
    ExternalActionGate::SignalActionReady();
    EXPECT_EQ(ExternalActionGate::WaitForAction(), 1);
    std::future<uint8_t> step = StartStep();

    // Waiting for each sleep before releasing it gives the watchdog one look at every second from
    // 1 to 10.
    for (int second = 1; second <= 10; ++second) {
        m_Clock.AwaitSleep(second);
        m_Clock.ReleaseSleepAt(second);
    }
    // Entering sleep 11 proves that the watchdog has finished its look at 10 s, so the gate's
    // state can be checked.
    m_Clock.AwaitSleep(11);
    EXPECT_TRUE(ExternalActionGate::IsActive()) << "10 s idle is not more than the limit";
    EXPECT_TRUE(StillWaiting(step));

    m_Clock.ReleaseSleepAt(11);
    ExternalActionGate::WaitForWatchdogToEnd();
    // The step was blocked all along; closing the gate releases it with 0, the result for no
    // action.
    EXPECT_EQ(step.get(), 0);
    EXPECT_FALSE(ExternalActionGate::IsActive());
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(log.Contains("warning: [ExternalActionGate] No action for 10s \xE2\x80\x94 client may have "
                             "disconnected. Stopping scene."))
        << log.Text();
    EXPECT_TRUE(log.Contains("[ExternalActionGate] Gate ACTIVE -> INACTIVE"));
}

TEST_F(ExternalActionGateTest, ReactivationWithinTheSleepKeepsTheWatchdogAndDropsTheWakeUp)
{
    ExternalActionGate::SetActive(true);
    // The watchdog must already be asleep, so that the switch off and on falls within one sleep
    // and it finds the gate active on waking.
    m_Clock.AwaitSleep(1);
    ExternalActionGate::SetActive(false);
    ExternalActionGate::SetActive(true);
    m_Clock.ReleaseSleepAt(1);
    m_Clock.AwaitSleep(2);
    EXPECT_EQ(ExternalActionGate::GetWatchdogStartCount(), 1u);

    std::future<uint8_t> step = StartStep();
    EXPECT_TRUE(StillWaiting(step)) << "the deactivation's wake-up must not release a step";
    ExternalActionGate::SignalActionReady();
    EXPECT_EQ(step.get(), 1);

    ExternalActionGate::SetActive(false);
    ExternalActionGate::SignalActionReady();
    ExternalActionGate::SetActive(true);
    EXPECT_EQ(ExternalActionGate::WaitForAction(), 1) << "a signal after the deactivation counts";
}
