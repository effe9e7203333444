/*
 * Tests the hand-over of captured frames between a client thread and the main thread. The client
 * submits requests, waits and takes the frames; the main thread runs ProcessQueued(), which
 * captures the pending cameras and publishes them as one batch. Submit, process and take form a
 * cycle, and handed-back frames lend their memory to the next one. Tests of state and memory run
 * the cycle on one thread; those about waiting use a real second thread. A runtime stop must also
 * wake the client.
 */
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "Recording/CaptureTestSupport.h"
#include "Recording/RecordingTestSupport.h"
#include "Tovin/Recording/GrpcStepCapture.h"
#include "Tovin/Recording/SceneRecording.h"

using namespace Tovin;
using namespace Tovin::Testing;
using namespace std::chrono_literals;

namespace {

// The scene's own step capture; a client thread stands in for the network thread, the test's thread is
// the main thread that runs the capture task.
class GrpcStepCaptureTest : public RecordingTest {
protected:
    // The viewport size is what a request of 0 x 0 falls back to.
    void SetUp() override { m_Scene->OnViewportResize(0, 0, 32, 24); }

    GrpcStepCapture& Capture() { return *SceneRecording::GetStepCapture(*m_Scene); }
    StepCaptureRequest Request(Entity camera, const char* name, int32_t width, int32_t height)
    {
        return {camera.GetUUID(), name, width, height};
    }
    // Runs the capture task once the client's submission is in.
    void ProcessOnceSubmitted()
    {
        // ProcessQueued() publishes nothing when no request is pending, so a call made too early
        // would leave the client waiting for its whole time-out.
        while (!Capture().IsPending())
            std::this_thread::yield();
        Capture().ProcessQueued();
    }

    ScopedCameraPainter m_Painter;
    Ref<Scene> m_Scene = Ref<Scene>::Create("Step");
    Entity m_Front = AddCamera(*m_Scene, "Front", {0.5f, 0.25f, 0.75f});
    Entity m_Side = AddCamera(*m_Scene, "Side", {0.25f, 0.125f, 0.5f});
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

} // namespace

TEST_F(GrpcStepCaptureTest, ClientReceivesTheCapturedCamerasInRequestOrder)
{
    Entity plain = m_Scene->CreateEntity("NotACamera");
    // Checks stay on the test's thread: the client only returns what it received, and get() below
    // joins the two before anything is compared.
    auto client = std::async(std::launch::async, [&] {
        Capture().Submit({Request(m_Front, "front", 64, 48), Request(plain, "plain", 64, 48), Request(m_Side, "side", 0, 0)});
        const bool ready = Capture().WaitForFrames(30.0f);
        return std::make_pair(ready, Capture().TakeFrames());
    });
    ProcessOnceSubmitted();
    auto [ready, frames] = client.get();
    EXPECT_TRUE(ready);
    // Three requests, two frames: a request that cannot be captured leaves no empty place, so a
    // client must match frames by name and not by index.
    ASSERT_EQ(frames.size(), 2u) << "the entity without a camera is skipped";
    EXPECT_EQ(frames[0].Name, "front");
    EXPECT_EQ(frames[0].Width, 64u);
    EXPECT_EQ(frames[0].Height, 48u);
    ASSERT_EQ(frames[0].Pixels.size(), 64u * 48 * 4);
    EXPECT_TRUE(AllPixels(frames[0].Pixels.data(), 64 * 48, CameraBytes({0.5f, 0.25f, 0.75f})));
    EXPECT_EQ(frames[1].Name, "side");
    EXPECT_EQ(frames[1].Width, 32u) << "0 x 0 is the viewport size";
    EXPECT_EQ(frames[1].Height, 24u);
    ASSERT_EQ(frames[1].Pixels.size(), 32u * 24 * 4);
    EXPECT_TRUE(AllPixels(frames[1].Pixels.data(), 32 * 24, CameraBytes({0.25f, 0.125f, 0.5f})));
    // Taking the frames ends the cycle, so the same batch cannot be received twice.
    EXPECT_FALSE(Capture().IsReady()) << "taken";
}

TEST_F(GrpcStepCaptureTest, ReadyFlagFollowsTheRequestCycle)
{
    EXPECT_FALSE(Capture().WaitForFrames(0.0f)) << "nothing ready: false at once";
    Capture().ProcessQueued();
    EXPECT_FALSE(Capture().IsReady()) << "nothing pending: nothing published";

    Capture().Submit({Request(m_Front, "first", 16, 16)});
    Capture().ProcessQueued();
    // A zero time-out is a plain poll: true here because the frames were published before the
    // call.
    EXPECT_TRUE(Capture().WaitForFrames(0.0f));
    Capture().ProcessQueued();
    EXPECT_TRUE(Capture().IsReady()) << "nothing pending: the ready frames stay";

    // A second submission before the frames are taken discards them.
    Capture().Submit({Request(m_Side, "second", 16, 16)});
    // Cleared by Submit() itself and not only by the next capture, so a client cannot take the old
    // frames as the answer to its new request.
    EXPECT_FALSE(Capture().IsReady());
    Capture().ProcessQueued();
    const std::vector<CapturedFrame> frames = Capture().TakeFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].Name, "second");
}

// Returned frames lend their memory to the next captures, which overwrite it whole; a batch handed back
// twice or one larger than the captures needs does no harm.
TEST_F(GrpcStepCaptureTest, ReturnedFramesAreReusedForTheNextCaptures)
{
    Capture().Submit({Request(m_Front, "front", 16, 16), Request(m_Side, "side", 8, 8)});
    Capture().ProcessQueued();
    std::vector<CapturedFrame> first = Capture().TakeFrames();
    ASSERT_EQ(first.size(), 2u);
    // The addresses are noted before the frames are handed back. Moving a vector moves its buffer
    // along, so they can be recognised in the next batch.
    std::vector<const uint8_t*> memory {first[0].Pixels.data(), first[1].Pixels.data()};
    // Assigning the same number of bytes fits the existing capacity, so the buffer and the address
    // noted above stay the same.
    first[1].Pixels.assign(first[1].Pixels.size(), 0xEE); // what a client might leave behind
    Capture().ReturnFrames(std::move(first));

    // The sizes keep their places, 1024 and 256 bytes, while the cameras change over. Old pixels
    // left in a reused buffer would therefore have the wrong colour.
    Capture().Submit({Request(m_Side, "side", 16, 16), Request(m_Front, "front", 8, 8)});
    Capture().ProcessQueued();
    std::vector<CapturedFrame> second = Capture().TakeFrames();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].Pixels.size(), 16u * 16 * 4);
    EXPECT_TRUE(AllPixels(second[0].Pixels.data(), 16 * 16, CameraBytes({0.25f, 0.125f, 0.5f})));
    EXPECT_TRUE(AllPixels(second[1].Pixels.data(), 8 * 8, CameraBytes({0.5f, 0.25f, 0.75f})))
        << "the client's bytes are overwritten";
    // The same addresses show that the returned buffers were used again.
    EXPECT_EQ(second[0].Pixels.data(), memory[0]);
    EXPECT_EQ(second[1].Pixels.data(), memory[1]);

    // An empty batch is accepted too, and the smaller capture after it must still come out at its
    // own size and colour.
    Capture().ReturnFrames({});
    Capture().Submit({Request(m_Front, "front", 4, 4)});
    Capture().ProcessQueued();
    std::vector<CapturedFrame> third = Capture().TakeFrames();
    ASSERT_EQ(third.size(), 1u);
    EXPECT_TRUE(AllPixels(third[0].Pixels.data(), 4 * 4, CameraBytes({0.5f, 0.25f, 0.75f})));
}

// NaN and negative time-outs do not wait; a huge one is clamped, not wrapped into the past.
TEST_F(GrpcStepCaptureTest, TimeOutsAreBounded)
{
    const auto start = std::chrono::steady_clock::now();
    // NaN fails every ordinary comparison, so a check for less than zero alone would let it
    // through.
    EXPECT_FALSE(Capture().WaitForFrames(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(Capture().WaitForFrames(-1.0f));
    // A generous limit: neither call should wait at all, but a busy machine may delay the thread.
    EXPECT_LT(Seconds(std::chrono::steady_clock::now() - start), 0.5);

    auto client = std::async(std::launch::async, [&] {
        Capture().Submit({Request(m_Front, "front", 8, 8)});
        // 1e12 s is 1e21 ns, beyond the 9.2e18 that a signed 64-bit count of nanoseconds holds, so
        // it has to be clamped before it is added to the current time.
        return Capture().WaitForFrames(1e12f);
    });
    ProcessOnceSubmitted();
    EXPECT_TRUE(client.get());
}

TEST_F(GrpcStepCaptureTest, RuntimeStopWakesTheWaitingClientWithNoFrames)
{
    // Set once the request is in, so that the stop below cannot come before the submission.
    std::promise<void> waiting;
    auto client = std::async(std::launch::async, [&] {
        Capture().Submit({Request(m_Front, "front", 8, 8)});
        waiting.set_value();
        const auto start = std::chrono::steady_clock::now();
        const bool ready = Capture().WaitForFrames(5.0f);
        return std::make_tuple(ready, Capture().TakeFrames().size(), Seconds(std::chrono::steady_clock::now() - start));
    });
    waiting.get_future().wait();
    // The promise is set just before the wait begins; the pause gives the client time to be really
    // waiting when the stop comes.
    std::this_thread::sleep_for(50ms);
    // ProcessQueued() is never called in this test, so only the stop can wake the client before
    // its 5 s are over.
    SceneRecording::OnRuntimeStop(*m_Scene);
    auto [ready, count, waited] = client.get();
    // Waking by a stop also counts as ready, so a client must be prepared for true with an empty
    // batch.
    EXPECT_TRUE(ready);
    EXPECT_EQ(count, 0u);
    EXPECT_LT(waited, 4.0) << "woken by the stop, not by the time-out";
    EXPECT_TRUE(Capture().IsPending()) << "the submitted request stays queued";
}
