/*
 * Checks RenderCommandQueue, a byte buffer of fixed capacity in which each record is a 16-byte
 * header followed by its payload. Some tests call Allocate and read the header back from the
 * memory in front of the payload; others pass lambdas through Enqueue, whose captures stay alive
 * until Execute has run them. Byte and command counts are followed through allocation, execution
 * and the statistics kept afterwards.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Renderer/RendererTestSupport.h"
#include "Tovin/Core/LiveReferences.h"
#include "Tovin/Core/Ref.h"

using namespace Tovin;
using namespace Tovin::Testing;

namespace {

void Nop(void*) {}

// The header starts 16 bytes before the payload, with the function pointer first. Copying it out
// with memcpy avoids reading raw bytes through a pointer of another type.
RenderCommandFn StoredFunction(const void* payload)
{
    RenderCommandFn fn;
    std::memcpy(&fn, static_cast<const uint8_t*>(payload) - 16, sizeof(fn));
    return fn;
}

// The payload size sits 8 bytes into the header, behind the function pointer.
uint32_t StoredSize(const void* payload)
{
    uint32_t size;
    std::memcpy(&size, static_cast<const uint8_t*>(payload) - 8, sizeof(size));
    return size;
}

struct Probe : RefCounted {};

} // namespace

TEST(RenderCommandQueueTest, RecordsArePackedWithAlignedPayloadsAndUnroundedSizes)
{
    // A record is 16 bytes plus the payload rounded up to 8: payload 1 gives 16 + 8 = 24, payload
    // 9 gives 16 + 16 = 32.
    struct Case { uint32_t Payload; uint64_t Record; };
    const Case cases[] = { { 0, 16 }, { 1, 24 }, { 8, 24 }, { 9, 32 } };

    RenderCommandQueue queue;
    uint64_t used = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Payload);
        auto* payload = static_cast<uint8_t*>(queue.Allocate(&Nop, c.Payload));
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(payload) % 8, 0u);
        EXPECT_EQ(StoredFunction(payload), &Nop);
        EXPECT_EQ(StoredSize(payload), c.Payload);
        EXPECT_EQ(queue.GetBytesUsed() - used, c.Record);
        used = queue.GetBytesUsed();
    }
    EXPECT_EQ(queue.GetCommandCount(), 4u);
}

TEST(RenderCommandQueueTest, ExactFitIsAcceptedAndOverflowRefusedWithoutChange)
{
    ScopedLog log;
    RenderCommandQueue queue;
    for (int i = 0; i < 3; i++)
        ASSERT_NE(queue.Allocate(&Nop, 0), nullptr);
    // The three empty records take 3 * 16 = 48 bytes. The largest payload that still fits is the
    // rest less its own header.
    const uint64_t remaining = RenderCommandQueue::Capacity - 48;
    const uint32_t exactFit = uint32_t(remaining - 16);

    // One byte more rounds up to 8, so the record needs remaining + 8 bytes, as the log text below
    // states.
    EXPECT_EQ(queue.Allocate(&Nop, exactFit + 1), nullptr);
    EXPECT_EQ(queue.GetCommandCount(), 3u);
    EXPECT_EQ(queue.GetBytesUsed(), 48u);

    ASSERT_NE(queue.Allocate(&Nop, exactFit), nullptr);
    EXPECT_EQ(queue.GetBytesUsed(), RenderCommandQueue::Capacity);
    EXPECT_EQ(queue.Allocate(&Nop, 0), nullptr);
    EXPECT_EQ(queue.GetCommandCount(), 4u);

    std::string text = log.CoreLogText();
    EXPECT_NE(text.find(fmt::format("RenderCommandQueue::Allocate - Command buffer overflow! Needed {} bytes, only {} "
                                    "remaining. Commands queued: 3", remaining + 8, remaining)),
              std::string::npos) << text;
    EXPECT_NE(text.find("Command buffer overflow! Needed 16 bytes, only 0 remaining. Commands queued: 4"), std::string::npos)
        << text;

    queue.Execute();
    EXPECT_EQ(queue.GetLastCommandCount(), 4u);
    EXPECT_EQ(queue.GetLastBytesUsed(), RenderCommandQueue::Capacity);
    EXPECT_EQ(queue.GetBytesUsed(), 0u);
}

TEST(RenderCommandQueueTest, ExecuteRunsInOrderIncludingCommandsQueuedWhileRunning)
{
    RenderCommandQueue queue;
    std::vector<int> order;
    Enqueue(queue, [&] { order.push_back(1); });
    Enqueue(queue, [&] {
        order.push_back(2);
        // Appended during the run, so it lands behind command 3 and still runs in this Execute.
        Enqueue(queue, [&] { order.push_back(4); });
    });
    Enqueue(queue, [&] { order.push_back(3); });

    queue.Execute();
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(queue.GetLastCommandCount(), 4u);
    EXPECT_EQ(queue.GetCommandCount(), 0u);

    order.clear();
    queue.Execute();
    EXPECT_TRUE(order.empty());
}

TEST(RenderCommandQueueTest, EmptyExecuteZeroesLastStatisticsAndKeepsPeaks)
{
    RenderCommandQueue queue;
    Enqueue(queue, [] {});
    // The empty lambda has size 1 and this one 8; both round to 24-byte records, 48 in total.
    Enqueue(queue, [value = uint64_t(7)] { (void)value; });
    queue.Execute();
    EXPECT_EQ(queue.GetLastCommandCount(), 2u);
    EXPECT_EQ(queue.GetLastBytesUsed(), 48u);

    queue.Execute();
    EXPECT_EQ(queue.GetLastCommandCount(), 0u);
    EXPECT_EQ(queue.GetLastBytesUsed(), 0u);
    EXPECT_EQ(queue.GetPeakCommandCount(), 2u);
    EXPECT_EQ(queue.GetPeakBytesUsed(), 48u);
}

TEST(RenderCommandQueueTest, CapturedStateIsReleasedRightAfterTheRun)
{
    RenderCommandQueue queue;
    Ref<Probe> probe = Ref<Probe>::Create();
    const void* address = probe.Raw();
    std::string seen;
    Enqueue(queue, [probe, text = std::string(200, 'x'), &seen] { seen = text; });
    // Leaves the copy captured in the queued command as the only reference.
    probe = nullptr;
    EXPECT_TRUE(LiveReferences::Contains(address));

    queue.Execute();
    EXPECT_EQ(seen.size(), 200u);
    // The last reference was the captured one; the string's storage is freed with it (checked by ASan).
    EXPECT_FALSE(LiveReferences::Contains(address));
}
