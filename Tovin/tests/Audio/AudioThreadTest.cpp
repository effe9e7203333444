/*
 * Tests the audio thread, which runs posted jobs in ticks and calls an update hook once per tick.
 * The fixture installs a TickLog as that hook before a test starts the thread; tests then post
 * jobs, wait on a fence or a counter, and compare what was logged. The thread's state is static
 * and shared by all tests, so TearDown stops it and clears the hook and both test seams.
 */
#include <atomic>
#include <filesystem>
#include <fstream>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Support/Deadline.h"
#include "Support/LogCapture.h"
#include "Tovin/Audio/AudioThread.h"

using namespace Tovin;
using namespace Tovin::Testing;
using namespace std::chrono_literals;

namespace {

// What the update hook saw: per tick, the jobs run since the previous tick and the timestep passed.
struct TickLog {
    // Held while the hook updates the two vectors and Seen. JobsRun and Ticks are atomic, so tests
    // can poll them without it.
    std::mutex Mutex;
    std::vector<int> JobsPerTick;
    std::vector<float> Timesteps;
    std::atomic<int> JobsRun = 0;
    std::atomic<int> Ticks = 0;
    int Seen = 0;
    // Runs inside the hook but outside the lock. It is read unguarded, so it has to be set before
    // the thread starts.
    std::function<void()> OnTick;

    static void Hook(void* context, Timestep timestep)
    {
        auto* log = static_cast<TickLog*>(context);
        {
            std::lock_guard lock(log->Mutex);
            // JobsRun is a running total that only counting jobs raise, and Seen is its value at
            // the previous tick. Totals of 16384 and then 20000 are logged as 16384 and 3616.
            const int run = log->JobsRun.load();
            log->JobsPerTick.push_back(run - log->Seen);
            log->Seen = run;
            log->Timesteps.push_back(timestep.GetSeconds());
        }
        if (log->OnTick)
            log->OnTick();
        // Raised last: a test that sees the new count knows that this tick's entries are stored
        // and OnTick has returned.
        log->Ticks++;
    }

    // Waits until the hook has run `count` more ticks.
    void WaitTicks(int count)
    {
        // The target is relative to the count at the call, so a tick whose hook is already under
        // way counts as the first.
        const int target = Ticks.load() + count;
        while (Ticks.load() < target)
            std::this_thread::sleep_for(1ms);
    }
};

class AudioThreadTest : public ::testing::Test {
protected:
    // Installed before the test body calls Start, so the very first tick is logged too.
    void SetUp() override { AudioThread::SetUpdateHook(&m_Log, &TickLog::Hook); }
    void TearDown() override
    {
        // Stop comes before the hook is cleared and while m_Log still exists, so no tick can run
        // against a log that is gone.
        AudioThread::Stop();
        AudioThread::SetUpdateHook(nullptr, nullptr);
        AudioThread::SetClockForTesting({});
        AudioThread::SetRefusalForTesting({});
    }

    // Posts a job and waits for it, so that everything posted before has run.
    void Drain()
    {
        Audio::AudioThreadFence fence;
        fence.Begin();
        fence.Wait();
    }

    TickLog m_Log;
};

TEST_F(AudioThreadTest, StartAndStopReportWhetherTheyChangedAnything)
{
    EXPECT_FALSE(AudioThread::Stop());
    ASSERT_TRUE(AudioThread::Start());
    // The ID is compared three times: it is nonzero once started, unchanged by a refused second
    // Start, and still readable after Stop.
    const uint32_t id = AudioThread::GetThreadID();
    EXPECT_NE(id, 0u);
    EXPECT_FALSE(AudioThread::Start());
    EXPECT_EQ(AudioThread::GetThreadID(), id);
    EXPECT_FALSE(AudioThread::IsAudioThread());

    std::atomic<bool> onAudioThread = false;
    // The job writes to a local by reference, so Drain has to return before the flag is read and
    // before the function ends.
    AudioThread::AddTask([&] { onAudioThread = AudioThread::IsAudioThread(); }, "Probe");
    Drain();
    EXPECT_TRUE(onAudioThread);
    EXPECT_TRUE(AudioThread::Stop());
    EXPECT_FALSE(AudioThread::Stop());
    EXPECT_EQ(AudioThread::GetThreadID(), id);
}

TEST_F(AudioThreadTest, AJobPostedByAJobRunsInALaterTick)
{
    ASSERT_TRUE(AudioThread::Start());
    // Ticks starts at 0, so -1 can only mean that a job has not run yet.
    std::atomic<int> outerTick = -1, innerTick = -1;
    AudioThread::AddTask(
        [&] {
            outerTick = m_Log.Ticks.load();
            AudioThread::AddTask([&] { innerTick = m_Log.Ticks.load(); }, "Inner");
            EXPECT_EQ(innerTick.load(), -1); // not run inline
        },
        "Outer");
    Deadline deadline("nested job", 5s);
    while (innerTick.load() < 0)
        std::this_thread::sleep_for(1ms);
    // Ticks rises once per hook call. A strictly larger value in the inner job proves that a hook
    // call lay between the two jobs.
    EXPECT_GT(innerTick.load(), outerTick.load());
}

TEST_F(AudioThreadTest, ATickRunsAtMostTheCapacityAndTheRestWaits)
{
    LogCapture log;
    ASSERT_TRUE(AudioThread::Start());
    // Hold parks the audio thread, so that all 20,000 jobs are queued before the first one runs.
    // Waiting on holding makes sure that Hold has already left the queue and its tick has begun.
    std::latch holding(1), release(1);
    AudioThread::AddTask([&] { holding.count_down(); release.wait(); }, "Hold");
    holding.wait();

    std::vector<std::thread> posters;
    for (int t = 0; t < 2; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < 10000; ++i)
                AudioThread::AddTask([&] { m_Log.JobsRun++; }, "Count");
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    const int ticksBefore = m_Log.Ticks.load();
    release.count_down();
    {
        Deadline deadline("20,000 jobs", 10s);
        // JobsRun reaches 20000 before the hook has logged the last batch, so the job count alone
        // is not enough. Three hook calls are due after the release: the tick of Hold, the full
        // one and the one with the rest.
        while (m_Log.JobsRun.load() < 20000 || m_Log.Ticks.load() < ticksBefore + 3)
            std::this_thread::sleep_for(1ms);
    }
    AudioThread::Stop();
    // Posting more than one tick can run only delays jobs; it must not be reported as a refusal.
    EXPECT_FALSE(log.Contains("Failed to submit job"));
    std::vector<int> busy;
    for (int count : m_Log.JobsPerTick) {
        if (count > 0)
            busy.push_back(count);
    }
    // Hold does not raise JobsRun, so its tick logs 0 and is filtered out. The next tick takes the
    // capacity of 16384, which leaves 20000 - 16384 = 3616.
    EXPECT_EQ(busy, (std::vector<int> { 16384, 3616 }));
}

TEST_F(AudioThreadTest, ARefusedJobIsReportedAndNeverRuns)
{
    LogCapture log;
    // The refusal seam decides by job name, so J is turned away while the fence job behind Drain
    // gets in. Once Drain returns, J would have run had it been queued.
    AudioThread::SetRefusalForTesting([](const char* name) { return std::string(name) == "J"; });
    ASSERT_TRUE(AudioThread::Start());
    std::atomic<bool> ran = false;
    AudioThread::AddTask([&] { ran = true; }, "J");
    Drain();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(log.Contains("[AudioThread] Failed to submit job 'J' to Audio Thread, Task Queue is full. Consider "
                             "increasing capacity of the Task Queue. Current capacity: 16384"));
}

// The clock seam scripts the tick lengths: the first update takes 3.7 ms, the second 12 ms.
TEST_F(AudioThreadTest, ATickSleepsWhatIsLeftOfTenMillisecondsAndPassesItsLengthOn)
{
    std::atomic<int64_t> micros = 0;
    std::mutex sleepsMutex;
    std::vector<int64_t> sleeps;
    // The first function is the clock, the second the sleep. The scripted sleep moves the clock on
    // by the full duration but blocks for only 1 ms of real time, so the measured lengths do not
    // depend on the machine's load.
    AudioThread::SetClockForTesting({
        [&] { return std::chrono::steady_clock::time_point(std::chrono::microseconds(micros.load())); },
        [&](std::chrono::milliseconds duration) {
            {
                std::lock_guard lock(sleepsMutex);
                sleeps.push_back(duration.count());
            }
            micros += std::chrono::duration_cast<std::chrono::microseconds>(duration).count();
            std::this_thread::sleep_for(1ms);
        },
    });
    std::atomic<int> tick = 0;
    m_Log.OnTick = [&] {
        // The hook moves the scripted clock itself, as if the update had taken that long. Ticks
        // after the second add nothing.
        const int index = tick++;
        if (index == 0)
            micros += 3700;
        else if (index == 1)
            micros += 12000;
    };
    ASSERT_TRUE(AudioThread::Start());
    m_Log.WaitTicks(3);
    AudioThread::Stop();

    std::lock_guard lock(m_Log.Mutex);
    ASSERT_GE(m_Log.Timesteps.size(), 3u);
    EXPECT_EQ(m_Log.Timesteps[0], 0.0f); // the first tick of the thread, also after an earlier run
    // Each tick is handed the length of the one before: 3.7 ms of update plus a 6 ms sleep is 9.7
    // ms.
    EXPECT_NEAR(m_Log.Timesteps[1], 0.0097f, 1e-6f);
    // The 12 ms update already exceeds the 10 ms, so no sleep is added to it.
    EXPECT_NEAR(m_Log.Timesteps[2], 0.012f, 1e-6f);
    ASSERT_GE(sleeps.size(), 2u);
    EXPECT_EQ(sleeps[0], 6);  // 10 - 3.7, cut to whole milliseconds
    EXPECT_EQ(sleeps[1], 10); // the third tick; the 12 ms one did not sleep
}

// Runs on the real clock, hence the wide range: the last logged timestep has to be at least 8 ms
// and below 100 ms.
TEST_F(AudioThreadTest, AnIdleTickLastsAboutTenMilliseconds)
{
    ASSERT_TRUE(AudioThread::Start());
    m_Log.WaitTicks(4);
    AudioThread::Stop();
    std::lock_guard lock(m_Log.Mutex);
    EXPECT_GE(m_Log.Timesteps.back(), 0.008f); // the sleep is cut to whole milliseconds
    EXPECT_LT(m_Log.Timesteps.back(), 0.1f);
}

TEST_F(AudioThreadTest, AFenceCoversEveryEarlierJobOfItsThread)
{
    {
        // With no thread running, the fence has to return instead of waiting for a job that nobody
        // would run.
        Deadline deadline("fence while stopped", 5s);
        Audio::AudioThreadFence fence;
        fence.Begin();
        fence.Wait();
    }
    ASSERT_TRUE(AudioThread::Start());
    std::atomic<int> run = 0;
    for (int i = 0; i < 100; ++i)
        AudioThread::AddTask([&] { run++; }, "Count");
    Drain();
    EXPECT_EQ(run.load(), 100);
}

TEST_F(AudioThreadTest, AFenceJobTheQueueRefusesIsPostedAgain)
{
    LogCapture log;
    std::atomic<int> refusals = 0;
    // The name is tested first, so Before does not touch the counter. For the fence, refusals++
    // yields 0, 1 and 2, which are refused, then 3, which is let in. That leaves the counter at 4
    // with three log entries.
    AudioThread::SetRefusalForTesting(
        [&](const char* name) { return std::string(name) == "AudioThreadFence" && refusals++ < 3; });
    ASSERT_TRUE(AudioThread::Start());
    std::atomic<bool> ran = false;
    AudioThread::AddTask([&] { ran = true; }, "Before");
    {
        Deadline deadline("refused fence", 5s);
        Drain();
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(refusals.load(), 4);
    EXPECT_EQ(log.Count("Failed to submit job 'AudioThreadFence'"), 3u);
}

TEST_F(AudioThreadTest, StopDestroysQueuedJobsUnrunAndLaterPostsAreRefused)
{
    LogCapture log;
    ASSERT_TRUE(AudioThread::Start());
    std::latch holding(1), release(1);
    AudioThread::AddTask([&] { holding.count_down(); release.wait(); }, "Hold");
    holding.wait();
    auto token = std::make_shared<int>(0);
    std::atomic<int> run = 0;
    for (int i = 0; i < 50; ++i)
        AudioThread::AddTask([&run, token] { run++; }, "Queued");
    // Each of the 50 queued jobs owns a copy of the token next to the local one. The count
    // therefore shows later whether the jobs were destroyed, even though none of them ran.
    EXPECT_EQ(token.use_count(), 51);

    // Stop cannot finish while Hold blocks the thread, so it is called from a second one. Hold is
    // released only after IsRunning turns false; released earlier, the queued jobs could still
    // run.
    std::thread stopper([] { AudioThread::Stop(); });
    while (AudioThread::IsRunning())
        std::this_thread::sleep_for(1ms);
    release.count_down();
    stopper.join();
    EXPECT_EQ(run.load(), 0);
    EXPECT_EQ(token.use_count(), 1);

    AudioThread::AddTask([&] { run++; }, "Late");
    EXPECT_TRUE(log.Contains(
        "[AudioThread] Failed to submit job 'Late' to Audio Thread: the audio thread is not running"));
}

TEST_F(AudioThreadTest, TheThreadCarriesItsName)
{
    ASSERT_TRUE(AudioThread::Start());
    // A finished job proves that the thread is up before the names are read.
    Drain();
    int named = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        // Linux keeps at most 15 characters of a thread name, which is exactly the length of the
        // text compared here.
        named += name == "Tovin Audio Thr";
    }
    EXPECT_EQ(named, 1);
}

} // namespace
