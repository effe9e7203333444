/*
 * Checks how commands given to Renderer::Submit reach execution under the single-threaded and the
 * multi-threaded policy. Commands go into the current queue, a frame change swaps that queue for
 * the other one, and the swapped-out queue is then executed, either on the calling thread or on
 * the render thread. The tests observe this through locals that the commands capture by reference,
 * so each command has to run before its test's locals go away. Most tests set up a renderer scope,
 * then a RenderThread, call Run, and finish with Terminate.
 */
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Renderer/RendererTestSupport.h"
#include "Support/Deadline.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

// Asks the question from a fresh thread that has nothing to do with rendering. The join comes
// before the read, so result needs no lock, and it starts as true so that a false answer must have
// come from the other thread.
bool IsRenderThreadOnAnotherThread()
{
    bool result = true;
    std::thread other([&] { result = RenderThread::IsCurrentThreadRT(); });
    other.join();
    return result;
}

} // namespace

TEST(RenderThreadTest, SingleThreadedKickRunsThePreviousFrameHere)
{
    RendererScope renderer;
    RenderThread renderThread(ThreadingPolicy::SingleThreaded);
    renderThread.Run();

    // onRenderThread starts as true, so the false expected below can only have been written by the
    // command.
    bool ran = false, onRenderThread = true;
    const std::thread::id main = std::this_thread::get_id();
    std::thread::id ranOn;
    Renderer::Submit([&] {
        ran = true;
        ranOn = std::this_thread::get_id();
        onRenderThread = RenderThread::IsCurrentThreadRT();
    });
    // Waiting alone must not run the command: it is still in the queue being filled, and it takes
    // NextFrame and then Kick to execute it.
    renderThread.BlockUntilRenderComplete();
    EXPECT_FALSE(ran);
    renderThread.NextFrame();
    renderThread.Kick();
    EXPECT_TRUE(ran);
    EXPECT_EQ(ranOn, main);
    EXPECT_FALSE(onRenderThread);
    EXPECT_EQ(renderThread.GetState(), RenderThread::State::Idle);
    EXPECT_FALSE(RenderThread::IsCurrentThreadRT());
    EXPECT_FALSE(IsRenderThreadOnAnotherThread());

    renderThread.Terminate();
}

TEST(RenderThreadTest, MultiThreadedCommandsRunNextFrameOnTheNamedRenderThread)
{
    RendererScope renderer;
    RenderThread renderThread(ThreadingPolicy::MultiThreaded);
    renderThread.Run();
    FrameLoop loop(renderThread);

    bool ran = false, onRenderThread = false;
    std::string comm;
    std::thread::id ranOn;
    loop.Iterate([&] {
        Renderer::Submit([&] {
            ran = true;
            comm = CurrentThreadName();
            ranOn = std::this_thread::get_id();
            onRenderThread = RenderThread::IsCurrentThreadRT();
        });
    });
    // Starts as true so that the false expected below proves the second iteration's callback
    // sampled ran, and found the first iteration's command not yet executed.
    bool ranByNextWait = true;
    loop.Iterate({}, [&] { ranByNextWait = ran; });
    // The command writes its locals on the render thread; this wait has to come before they are
    // read here.
    renderThread.BlockUntilRenderComplete();

    EXPECT_FALSE(ranByNextWait);
    EXPECT_TRUE(ran);
    EXPECT_EQ(comm, "Render Thread");
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(onRenderThread);
    EXPECT_FALSE(RenderThread::IsCurrentThreadRT());
    EXPECT_FALSE(IsRenderThreadOnAnotherThread());

    renderThread.Terminate();
    EXPECT_FALSE(RenderThread::IsCurrentThreadRT());
    EXPECT_FALSE(IsRenderThreadOnAnotherThread());
}

TEST(RenderThreadTest, PumpOnEmptyQueuesSwapsAndTimesTheCycle)
{
    RendererScope renderer;
    RenderThread renderThread(ThreadingPolicy::MultiThreaded);
    renderThread.Run();

    // Negative values cannot be real durations, so the checks for at least 0 show that both times
    // were stored anew.
    RenderThreadTimings& timings = Renderer::GetRenderThreadTimings();
    timings.WaitTime = -1.0f;
    timings.WorkTime = -1.0f;
    RenderCommandQueue* first = &Renderer::GetRenderCommandQueue();
    renderThread.Pump();
    RenderCommandQueue* second = &Renderer::GetRenderCommandQueue();
    // The work time of a cycle is stored after it reports idle; the next cycle's wait orders it.
    renderThread.Pump();
    EXPECT_NE(first, second);
    // There are two queues, so the second swap brings back the first one.
    EXPECT_EQ(first, &Renderer::GetRenderCommandQueue());
    EXPECT_GE(timings.WaitTime.load(), 0.0f);
    EXPECT_GE(timings.WorkTime.load(), 0.0f);
    EXPECT_EQ(renderThread.GetAppThreadFrame(), 2u);

    renderThread.Terminate();
}

TEST(RenderThreadTest, ConsecutivePumpsExecuteOneQueueThenTheOther)
{
    RendererScope renderer;
    RenderThread renderThread(ThreadingPolicy::MultiThreaded);
    renderThread.Run();

    std::vector<int> order;
    // Each queue is fetched before the Pump that swaps it out, since afterwards the renderer hands
    // out the other one.
    RenderCommandQueue& first = Renderer::GetRenderCommandQueue();
    Renderer::Submit([&] { order.push_back(1); });
    renderThread.Pump();
    RenderCommandQueue& second = Renderer::GetRenderCommandQueue();
    Renderer::Submit([&] { order.push_back(2); });
    Renderer::Submit([&] { order.push_back(3); });
    renderThread.Pump();

    // The vector is filled on the render thread and read here without a lock, so this relies on
    // Pump returning after the commands have run.
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));
    EXPECT_EQ(first.GetLastCommandCount(), 1u);
    EXPECT_EQ(second.GetLastCommandCount(), 2u);

    renderThread.Terminate();
}

TEST(RenderThreadTest, TerminateRunsTheLastFrameAndLeavesLaterCommandsForShutdown)
{
    RendererScope renderer;
    RenderThread renderThread(ThreadingPolicy::MultiThreaded);
    renderThread.Run();
    renderThread.Pump();

    int beforeTerminate = 0, afterTerminate = 0;
    Renderer::Submit([&] { beforeTerminate++; });
    renderThread.Terminate();
    EXPECT_EQ(beforeTerminate, 1);
    EXPECT_FALSE(renderThread.IsRunning());

    // With the render thread gone nothing executes this command, so it stays queued until the
    // renderer shuts down.
    Renderer::Submit([&] { afterTerminate++; });
    EXPECT_EQ(afterTerminate, 0);
    // Called by hand rather than left to the scope's destructor: the queued command refers to
    // afterTerminate, which is destroyed before renderer.
    renderer.Shutdown();
    EXPECT_EQ(afterTerminate, 1);
}

TEST(RenderThreadTest, TerminateIsAnsweredHoweverItMeetsTheRenderThread)
{
    // Terminate right after Run, or right after a cycle ends, must not find the thread gone.
    RendererScope renderer;
    // Bounds the whole loop, as a missed wake-up would show as a hang and not as a failed check.
    Deadline deadline("Run, Pump, Terminate x200", std::chrono::seconds(30));
    int ran = 0;
    for (int i = 0; i < 200; i++) {
        RenderThread renderThread(ThreadingPolicy::MultiThreaded);
        renderThread.Run();
        // Even rounds terminate straight after Run, odd rounds after one full cycle.
        if (i % 2)
            renderThread.Pump();
        Renderer::Submit([&] { ran++; });
        renderThread.Terminate();
        // Terminate's last cycle ran the command and the thread is gone.
        ASSERT_EQ(ran, i + 1);
        ASSERT_FALSE(renderThread.IsRunning());
        ASSERT_FALSE(RenderThread::HasDedicatedThread());
    }
}

TEST(RenderThreadTest, FrameIndexWrapsAtFramesInFlight)
{
    struct Case { uint32_t FramesInFlight; std::vector<uint32_t> Indices; };
    const Case cases[] = { { 3, { 0, 1, 2, 0 } }, { 2, { 0, 1, 0 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.FramesInFlight);
        // A new renderer for each case, so both start counting at index 0 with their own number of
        // frames.
        RendererScope renderer(c.FramesInFlight);
        std::vector<uint32_t> indices;
        // Each list is one longer than the frame count, so its last read shows the wrap: 0, 1, 2
        // and then 0 again for three frames.
        for (size_t i = 0; i < c.Indices.size(); i++) {
            indices.push_back(Renderer::GetCurrentFrameIndex());
            Renderer::AdvanceCurrentFrameIndex();
        }
        EXPECT_EQ(indices, c.Indices);
    }
}
