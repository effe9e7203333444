/*
 * Checks when deferred resource releases run, on which frame index, and that each runs exactly
 * once. A FrameLoop drives frames against a RenderThread while releases are submitted from the
 * update, from event handling and from inside a render command. A release joins a batch and runs a
 * full round of frames in flight later, when its queue index comes up again. Further tests cover a
 * render thread stuck on one index, the draining of all queues at shutdown, and the draw counters
 * that ExecuteReleaseQueue resets.
 */
#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "Renderer/RendererTestSupport.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

struct ReleaseCase {
    ThreadingPolicy Policy;
    uint32_t FramesInFlight;
};

// When and under which application frame index a release ran.
struct ReleaseRun {
    // Stays empty until the release runs, so one that never ran cannot match an expected frame.
    std::optional<uint32_t> Frame;
    // No valid frame index, for the same reason.
    uint32_t Index = ~0u;
    int Runs = 0;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ReleaseCase.
void PrintTo(const ReleaseCase& c, std::ostream* out)
{
    *out << (c.Policy == ThreadingPolicy::MultiThreaded ? "MultiThreaded" : "SingleThreaded") << ", " << c.FramesInFlight
         << " frames in flight";
}

class RendererReleaseTest : public testing::TestWithParam<ReleaseCase> {};

uint32_t PendingReleases(uint32_t index) { return Renderer::GetRenderResourceReleaseQueue(index).GetCommandCount(); }

} // namespace

TEST_P(RendererReleaseTest, ReleasesRunFramesInFlightFramesAfterTheBatchTheyJoin)
{
    const auto [policy, framesInFlight] = GetParam();
    RendererScope renderer(framesInFlight);
    RenderThread renderThread(policy);
    renderThread.Run();
    FrameLoop loop(renderThread);

    // The returned release writes into the given run by reference and reads frame and index when
    // it executes, not when it is submitted. The run must therefore outlive the loop.
    auto release = [&](ReleaseRun& run) {
        return [&loop, &run] {
            run.Frame = loop.Frame();
            run.Index = Renderer::GetCurrentFrameIndex();
            run.Runs++;
        };
    };
    ReleaseRun fromUpdate, fromEvents, fromCommand;
    std::vector<uint32_t> pendingAtEvents;

    // Just long enough for the latest release: with 3 frames in flight the loop covers frames 0 to
    // 5, and the single-threaded command's release runs in frame 5.
    const uint32_t frames = 3 + framesInFlight;
    for (uint32_t frame = 0; frame < frames; frame++) {
        auto events = [&] {
            // Frame 1 files under index 1 for both tested counts, so this samples the size of its
            // queue once per frame.
            pendingAtEvents.push_back(PendingReleases(1 % framesInFlight));
            // After frame 1's end-of-frame advance, before frame 2's swap: joins frame 1's batch.
            if (frame == 2)
                Renderer::SubmitResourceFree(release(fromEvents));
        };
        auto update = [&] {
            if (frame != 1)
                return;
            // Filed directly from the main thread, while the next line files from within a
            // command, whose batch depends on the thread that executes it.
            Renderer::SubmitResourceFree(release(fromUpdate));
            Renderer::Submit([&] { Renderer::SubmitResourceFree(release(fromCommand)); });
        };
        loop.Iterate(update, events);
    }

    // Frame 1's batch runs when index 1 returns: frame 4 with 3 in flight (4 % 3 = 1), frame 3
    // with 2 (3 % 2 = 1).
    const uint32_t runFrame = 1 + framesInFlight;
    EXPECT_EQ(fromUpdate.Frame, runFrame);
    EXPECT_EQ(fromUpdate.Index, 1u);
    EXPECT_EQ(fromEvents.Frame, runFrame);
    EXPECT_EQ(fromEvents.Index, 1u);
    // Filed while frame 2 runs frame 1's batch, visible from frame 3 until it runs.
    EXPECT_EQ(pendingAtEvents[2], 0u);
    // Multi-threaded, all three releases wait in this queue; single-threaded, the command's
    // release sits in frame 2's queue instead.
    EXPECT_EQ(pendingAtEvents[3], policy == ThreadingPolicy::MultiThreaded ? 3u : 2u);

    if (policy == ThreadingPolicy::MultiThreaded) {
        // On the render thread the release goes to the render thread's index: frame 1's.
        EXPECT_EQ(fromCommand.Frame, runFrame);
        EXPECT_EQ(fromCommand.Index, 1u);
    } else {
        // Single-threaded, the command runs on the main thread inside frame 2's kick and joins frame 2's batch.
        EXPECT_EQ(fromCommand.Frame, 2 + framesInFlight);
        EXPECT_EQ(fromCommand.Index, 2 % framesInFlight);
    }
    for (const ReleaseRun* run : { &fromUpdate, &fromEvents, &fromCommand })
        EXPECT_EQ(run->Runs, 1);

    renderThread.Terminate();
}

INSTANTIATE_TEST_SUITE_P(Policies, RendererReleaseTest,
                         testing::Values(ReleaseCase { ThreadingPolicy::MultiThreaded, 3 },
                                         ReleaseCase { ThreadingPolicy::MultiThreaded, 2 },
                                         ReleaseCase { ThreadingPolicy::SingleThreaded, 3 },
                                         ReleaseCase { ThreadingPolicy::SingleThreaded, 2 }),
                         [](const auto& info) {
                             // The suffix may hold only letters, digits and underscores, giving
                             // names such as "Multi3".
                             return std::string(info.param.Policy == ThreadingPolicy::MultiThreaded ? "Multi" : "Single") +
                                    std::to_string(info.param.FramesInFlight);
                         });

TEST(RendererReleaseStallTest, ReleasesUnderAStalledRenderThreadIndexAreNeitherLostNorRunTwice)
{
    // A minimised window records no begin-frame, so the render thread keeps filing under index 0 while
    // the main thread executes release queue 0 every other frame.
    RendererScope renderer(2);
    RenderThread renderThread(ThreadingPolicy::MultiThreaded);
    renderThread.Run();
    FrameLoop loop(renderThread);
    loop.Minimised = true;

    constexpr uint32_t Frames = 200;
    // Sized up front so the vector never reallocates while releases on another thread hold a
    // reference to it.
    std::vector<int> runs(Frames, 0);
    for (uint32_t frame = 0; frame < Frames; frame++) {
        // The frame number is captured by value because command and release can run after this
        // iteration has ended.
        loop.Iterate([&, frame] {
            Renderer::Submit([&runs, frame] { Renderer::SubmitResourceFree([&runs, frame] { runs[frame]++; }); });
        });
    }
    // The render thread has to be finished before shutdown drains the rest and the main thread
    // reads the counts.
    renderThread.Terminate();
    renderer.Shutdown();

    // A lost release leaves 0 and a repeated one gives 2 or more, so only entries equal to 1 are
    // counted.
    EXPECT_EQ(std::count(runs.begin(), runs.end(), 1), int(Frames));
}

TEST(RendererReleaseShutdownTest, ShutdownRunsEveryPendingCommandAndRelease)
{
    RendererScope renderer(3);
    RenderThread renderThread(ThreadingPolicy::MultiThreaded);
    renderThread.Run();
    FrameLoop loop(renderThread);

    int commands = 0, releases = 0;
    for (int frame = 0; frame < 4; frame++) {
        loop.Iterate([&] {
            Renderer::Submit([&] { commands++; });
            Renderer::SubmitResourceFree([&] { releases++; });
            Renderer::Submit([&] { Renderer::SubmitResourceFree([&] { releases++; }); });
        });
    }
    renderThread.Terminate();
    // With the render thread gone, this command is only queued: the count stays at 4 until
    // Shutdown runs it.
    Renderer::Submit([&] { commands++; });
    Renderer::SubmitResourceFree([&] { releases++; });
    EXPECT_EQ(commands, 4);

    renderer.Shutdown();
    EXPECT_EQ(commands, 5);
    // Four releases from the updates, four from inside commands and the last one make 9. Those
    // filed by commands count only if shutdown drains the releases after the commands that create
    // them.
    EXPECT_EQ(releases, 9);
    for (uint32_t i = 0; i < 3; i++)
        EXPECT_EQ(PendingReleases(i), 0u);
}

TEST(RendererReleaseShutdownTest, ExecuteReleaseQueueResetsTheDrawCounters)
{
    RendererScope renderer;
    // Inside the inline section the command needs no render thread, and its counts can be read
    // once the section ends.
    Renderer::BeginInlineSubmission();
    Renderer::Submit([] {
        Renderer::RT_CountDrawCall(4);
        Renderer::RT_CountDrawCall(6);
    });
    Renderer::EndInlineSubmission();
    // Two calls with 4 and 6 instances give 2 draws and 10 instances.
    EXPECT_EQ(Renderer::GetDrawCallCount(), 2u);
    EXPECT_EQ(Renderer::GetDrawInstanceCount(), 10u);
    Renderer::ExecuteReleaseQueue();
    EXPECT_EQ(Renderer::GetDrawCallCount(), 0u);
    EXPECT_EQ(Renderer::GetDrawInstanceCount(), 0u);
}
