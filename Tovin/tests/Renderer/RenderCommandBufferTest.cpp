/*
 * Runs RenderCommandBuffer on a null device whose timer results are fixed and whose semaphore
 * waits are counted. The fixture installs that device, and Frame drives one frame through it:
 * frame index, RT_Begin, the recording callback, RT_End, RT_Submit. The tests then compare the
 * trace text and the captured log with exact strings, or read slots and timings from the buffer.
 * Taking the trace also empties it, so a test sees what ran since it last looked.
 */
#include <gtest/gtest.h>

#include "Renderer/RendererTestSupport.h"
#include "Support/ForwardingDevice.h"
#include "Support/LogCapture.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"

namespace Tovin::Testing {
namespace {

// The null device with a fixed GPU time for every timer query and a count of semaphore waits.
class TimingDevice final : public ForwardingDevice {
public:
    TimingDevice() : ForwardingDevice(rhi::null::CreateDevice({}).Get()) {}

    // Reads Seconds at call time, so a test can change it between frames. The buffer reports
    // milliseconds: 0.004 here comes out as 4.
    float getTimerQueryTime(rhi::ITimerQuery*) override { return Seconds; }
    void queueWaitForSemaphore(rhi::CommandQueue, rhi::Object semaphore, uint64_t value) override
    {
        Waits++;
        LastWait = semaphore.integer;
        EXPECT_EQ(value, 0u);
    }
    // The static cast holds because the constructor wraps a device made by the null CreateDevice.
    rhi::null::Trace TakeTrace() { return static_cast<rhi::null::IDevice*>(m_Inner.Get())->takeTrace(); }

    float Seconds = 0.004f;
    int Waits = 0;
    uint64_t LastWait = 0;
};

class RenderCommandBufferTest : public testing::Test {
protected:
    RenderCommandBufferTest() : m_Device(new TimingDevice()) { Renderer::InstallDevice(m_Device.Get()); }
    ~RenderCommandBufferTest() override { Renderer::InstallDevice(nullptr); }

    TimingDevice& Device() { return *m_Device; }
    std::string TraceText() { return rhi::null::ToText(m_Device->TakeTrace()); }

    // One frame of a per-frame buffer at the given render-thread index.
    static void Frame(RenderCommandBuffer& buffer, uint32_t index, const std::function<void()>& record = {})
    {
        // Comes first because the buffer picks its slot from this index.
        Renderer::RT_SetCurrentFrameIndex(index);
        buffer.RT_Begin();
        if (record)
            record();
        buffer.RT_End();
        buffer.RT_Submit();
    }

    // Declared before m_Device, so it is in place before the device is created and outlives that
    // reference.
    RenderCommandScope m_RenderThread;
    rhi::RefCountPtr<TimingDevice> m_Device;
};

TEST_F(RenderCommandBufferTest, SlotsFollowTheRenderThreadFrameIndex)
{
    RendererConfig config;
    config.FramesInFlight = 3;
    Renderer::SetConfig(config);
    struct Case {
        uint32_t Count, Index, Slots, Slot;
    };
    // A count of 0 takes the configured FramesInFlight, here 3; otherwise the count stands as
    // given. The slot is the index modulo the slot count: index 2 gives slot 0 with two slots,
    // index 1 gives slot 1.
    for (const Case& c : { Case { 0, 1, 3, 1 }, Case { 2, 2, 2, 0 }, Case { 2, 1, 2, 1 }, Case { 1, 2, 1, 0 } }) {
        Ref<RenderCommandBuffer> buffer = RenderCommandBuffer::Create(c.Count, "X");
        EXPECT_EQ(buffer->GetSlotCount(), c.Slots) << c.Count;
        Frame(*buffer, c.Index);
        EXPECT_EQ(buffer->GetFrameSlot(), c.Slot) << c.Count << " at " << c.Index;
    }
    // The configuration is shared renderer state, so the default goes back before another test
    // runs.
    Renderer::SetConfig(RendererConfig {});
}

TEST_F(RenderCommandBufferTest, RecordsOneMarkedListPerSubmissionAndRefusesUnrecordedOnes)
{
    LogCapture log;
    Ref<RenderCommandBuffer> buffer = RenderCommandBuffer::Create(1, "X");
    buffer->RT_Submit();
    EXPECT_EQ(WithoutTrace(log.Text()), "error: RenderCommandBuffer::RT_Submit called without RT_Begin/RT_End for 'X'\n");
    EXPECT_EQ(TraceText(), "");

    log.Clear();
    Frame(*buffer, 0, [&] {
        EXPECT_NE(buffer->GetActiveCommandList(), nullptr);
        buffer->RT_BeginDebugMarker("Inner");
        buffer->RT_EndDebugMarker();
    });
    EXPECT_EQ(buffer->GetActiveCommandList(), nullptr);
    // The buffer's own name marker encloses the recording: the first endMarker closes Inner, the
    // second X.
    EXPECT_EQ(TraceText(), "open\nbeginMarker \"X\"\nbeginMarker \"Inner\"\nendMarker\nendMarker\nclose\n");
    EXPECT_EQ(WithoutTrace(log.Text()), "");

    // A second submission without a new recording is refused the same way.
    buffer->RT_Submit();
    EXPECT_EQ(WithoutTrace(log.Text()), "error: RenderCommandBuffer::RT_Submit called without RT_Begin/RT_End for 'X'\n");
    EXPECT_EQ(TraceText(), "");
}

TEST_F(RenderCommandBufferTest, MainThreadStepsRunAsRenderCommands)
{
    Renderer::SetConfig(TestRendererConfig());
    Renderer::Init();
    Renderer::GetRenderCommandQueue().Execute(); // the built-in textures' mips
    // Drops what Init and the mips left in the trace, so the comparison below starts from empty
    // text.
    TraceText();
    Ref<RenderCommandBuffer> buffer = RenderCommandBuffer::Create(0, "Queued");
    // These three only queue work; the trace stays empty until the queue executes.
    buffer->Begin();
    buffer->End();
    buffer->Submit();
    EXPECT_EQ(TraceText(), "");
    Renderer::GetRenderCommandQueue().Execute();
    EXPECT_EQ(TraceText(), "open\nbeginMarker \"Queued\"\nendMarker\nclose\n");
    Renderer::Shutdown();
}

TEST_F(RenderCommandBufferTest, WithoutQueriesNothingIsTimed)
{
    LogCapture log;
    Ref<RenderCommandBuffer> buffer = RenderCommandBuffer::Create(2, "X", false);
    Frame(*buffer, 0, [&] {
        buffer->RT_BeginTimerQuery("A");
        buffer->RT_EndTimerQuery();
        // One end too many: with queries off it gives no mismatch warning.
        buffer->RT_EndTimerQuery();
    });
    // Begins slot 0 again, the point where times would be read back, so the zero below is not just
    // a result still pending.
    Frame(*buffer, 0);
    EXPECT_EQ(buffer->GetExecutionGPUTime(0), 0.f);
    EXPECT_TRUE(buffer->GetNamedTimings().empty());
    EXPECT_EQ(WithoutTrace(log.Text()), "");
    EXPECT_EQ(TraceText().find("TimerQuery"), std::string::npos);
}

TEST_F(RenderCommandBufferTest, TimerQueriesMeasureFramesAndSmoothNamedSections)
{
    LogCapture log;
    Ref<RenderCommandBuffer> buffer = RenderCommandBuffer::Create(1, "X", true);
    auto section = [&] {
        buffer->RT_BeginTimerQuery("A");
        buffer->RT_EndTimerQuery();
    };
    Frame(*buffer, 0, section);
    // A slot's times are read back when it is begun again.
    EXPECT_FLOAT_EQ(buffer->GetExecutionGPUTime(0), 4.f);
    EXPECT_TRUE(buffer->GetNamedTimings().empty());
    Frame(*buffer, 0, section);
    EXPECT_FLOAT_EQ(buffer->GetNamedTimings().at("A"), 4.f);
    Device().Seconds = 0.002f;
    for (int frame = 0; frame < 80; frame++)
        Frame(*buffer, 0, section);
    // Starting at 4 and heading for 2, the smoothed value has 80 frames to come within 0.001.
    EXPECT_NEAR(buffer->GetNamedTimings().at("A"), 2.f, 0.001f);
    EXPECT_FLOAT_EQ(buffer->GetExecutionGPUTime(7), 2.f);
    EXPECT_EQ(WithoutTrace(log.Text()), "");

    // An unended section is named at submission and the next frame starts with an empty stack; an end
    // with nothing open names the last section ended.
    Frame(*buffer, 0, [&] { buffer->RT_BeginTimerQuery("B"); });
    EXPECT_EQ(WithoutTrace(log.Text()), "warning: Mismatched timer queries 'B'!\n");
    log.Clear();
    Frame(*buffer, 0, [&] { buffer->RT_EndTimerQuery(); });
    // B was begun but never ended, so the last section ended is still A.
    EXPECT_EQ(WithoutTrace(log.Text()), "warning: Mismatched GPU Queries!, last was A\n");
}

TEST_F(RenderCommandBufferTest, AWaitSemaphoreIsConsumedByOneSubmission)
{
    Ref<RenderCommandBuffer> buffer = RenderCommandBuffer::Create(1, "X");
    buffer->SetWaitSemaphore(rhi::Object(uint64_t(0x1234)));
    Frame(*buffer, 0);
    Frame(*buffer, 0);
    EXPECT_EQ(Device().Waits, 1);
    EXPECT_EQ(Device().LastWait, 0x1234u);
}

TEST_F(RenderCommandBufferTest, RecordingOutsideBeginEndEndsTheProcess)
{
    Ref<RenderCommandBuffer> buffer = RenderCommandBuffer::Create(1, "X");
    // A regular expression, hence the escaped brackets; the line number is left open. Each exit
    // happens in a child process, so one buffer serves all three checks.
    const char* verify = "Verify Failed \\(Tovin/src/Tovin/Renderer/RenderCommandBuffer:[0-9]+\\) : RenderCommandBuffer 'X': no command "
                         "list is being recorded";
    EXPECT_EXIT(buffer->RT_BeginDebugMarker("A"), testing::ExitedWithCode(1), verify);
    EXPECT_EXIT(buffer->RT_SetGraphicsState(), testing::ExitedWithCode(1), verify);
    EXPECT_EXIT(buffer->RT_SetComputeState(), testing::ExitedWithCode(1), verify);
}

} // namespace
} // namespace Tovin::Testing
