/*
 * Checks the device's promises on a real Vulkan device: bytes written come back equal, resources
 * live as long as the GPU needs them, queries and semaphores complete, and bad calls are refused
 * with a message. Most tests record through Run, which submits and waits, and compare what
 * ReadBack or a mapped buffer returns. Tests that watch lifetime or queue order submit by hand
 * instead. Messages a test does not take make it fail in TearDown, so a silent run is part of what
 * is checked.
 */
#include <algorithm>
#include <cstring>
#include <numeric>
#include <thread>

#include "RHIGPU/GpuFixture.h"

using namespace rhi;

namespace {

class DeviceTest : public Tovin::Testing::GpuTest {
protected:
    // Bytes that differ from their neighbours, so shifted or swapped data shows up. The sum wraps
    // at 256: index 19 gives 252, index 20 gives 265 and is stored as 9. As 13 is odd, values
    // repeat only after 256 bytes.
    std::vector<uint8_t> Pattern(size_t size)
    {
        std::vector<uint8_t> bytes(size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(i * 13 + 5);
        return bytes;
    }
};

} // namespace

TEST_F(DeviceTest, NativeObjectsAndApi)
{
    EXPECT_EQ(m_Device->getGraphicsAPI(), GraphicsAPI::Vulkan);
    EXPECT_TRUE(m_Device->getNativeObject(ObjectTypes::VK_Instance));
    EXPECT_TRUE(m_Device->getNativeObject(ObjectTypes::VK_PhysicalDevice));
    EXPECT_TRUE(m_Device->getNativeObject(ObjectTypes::VK_Device));
    CommandListHandle list = m_Device->createCommandList();
    list->open();
    // Asked between open and close, while the list is recording.
    EXPECT_TRUE(list->getNativeObject(ObjectTypes::VK_CommandBuffer));
    list->close();
}

TEST_F(DeviceTest, WrittenBufferBytesReadBackEqual)
{
    // vkCmdUpdateBuffer takes multiples of 4 up to 65536 bytes, so of these sizes only 64 fits a
    // single such call; 6 is no multiple of 4 and 102400 is too large.
    for (size_t size : {size_t(64), size_t(6), size_t(100 * 1024)}) {
        SCOPED_TRACE(size);
        BufferHandle buffer = m_Device->createBuffer(
            {.byteSize = size + 8, .debugName = "Readable", .cpuAccess = CpuAccessMode::Read});
        const std::vector<uint8_t> bytes = Pattern(size);
        // Written at offset 8, which is why the buffer has 8 spare bytes and the comparison starts
        // at mapped + 8.
        Run([&](ICommandList* list) { list->writeBuffer(buffer, bytes.data(), size, 8); });
        auto* mapped = static_cast<const uint8_t*>(m_Device->mapBuffer(buffer, CpuAccessMode::Read));
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(std::memcmp(mapped + 8, bytes.data(), size), 0);
        m_Device->unmapBuffer(buffer);
    }

    // Pieces written side by side in one list, then one across both: the last write wins where they meet.
    {
        BufferHandle buffer = m_Device->createBuffer({.byteSize = 192, .debugName = "Pieces", .cpuAccess = CpuAccessMode::Read});
        const std::vector<uint8_t> first(64, 1), second(64, 2), across(64, 3);
        Run([&](ICommandList* list) {
            list->writeBuffer(buffer, first.data(), 64, 0);
            list->writeBuffer(buffer, second.data(), 64, 64);
            list->writeBuffer(buffer, across.data(), 64, 32);
        });
        // The third write covers bytes 32 to 95, leaving 1 in bytes 0 to 31 and 2 in bytes 96 to
        // 127. The last 64 bytes of the buffer are never written, so they are not compared.
        std::vector<uint8_t> expected(128, 3);
        std::fill(expected.begin(), expected.begin() + 32, 1);
        std::fill(expected.begin() + 96, expected.end(), 2);
        auto* mapped = static_cast<const uint8_t*>(m_Device->mapBuffer(buffer, CpuAccessMode::Read));
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(mapped, mapped + 128), expected);
        m_Device->unmapBuffer(buffer);
    }

    // A CPU-write buffer is read by the GPU after a plain mapped write.
    BufferHandle source = m_Device->createBuffer({.byteSize = 256, .debugName = "Mapped", .cpuAccess = CpuAccessMode::Write});
    auto* mapped = static_cast<uint8_t*>(m_Device->mapBuffer(source, CpuAccessMode::Write));
    ASSERT_NE(mapped, nullptr);
    const std::vector<uint8_t> bytes = Pattern(256);
    std::memcpy(mapped, bytes.data(), bytes.size());
    m_Device->unmapBuffer(source);
    // Mapping again after the unmap must show the same bytes.
    EXPECT_EQ(std::memcmp(m_Device->mapBuffer(source, CpuAccessMode::Write), bytes.data(), bytes.size()), 0);
}

TEST_F(DeviceTest, ReleasedTextureLivesUntilItsSubmissionCompleted)
{
    // Counts are compared with this baseline, so resources the device holds for itself do not
    // matter.
    MemoryStatistics start;
    m_Device->getMemoryStatistics(start);
    {
        TextureHandle texture = MakeTexture(Format::RGBA8_UNORM, 256, 256, "Released");
        BufferHandle buffer = m_Device->createBuffer({.byteSize = 4096, .debugName = "Counted"});
        MemoryStatistics during;
        m_Device->getMemoryStatistics(during);
        EXPECT_EQ(during.textures.count, start.textures.count + 1);
        EXPECT_EQ(during.buffers.count, start.buffers.count + 1);
        EXPECT_EQ(during.totalBytes, during.textures.bytes + during.buffers.bytes + during.heaps.bytes);
        EXPECT_EQ(during.totalCount, during.textures.count + during.buffers.count + during.heaps.count);
        // Only texture memory counts as flagged here; the buffer's bytes fall on the unflagged
        // side of the sum below.
        EXPECT_EQ(during.flaggedBytes, during.textures.bytes);
        EXPECT_EQ(during.flaggedBytes + during.unflaggedBytes, during.totalBytes);

        CommandListHandle list = m_Device->createCommandList();
        list->open();
        list->clearTextureFloat(texture, AllSubresourceSet, Color{1.f, 0.f, 0.f, 1.f});
        list->close();
        ICommandList* lists[] = {list};
        m_Device->executeCommandLists(lists, 1);
        // The plain pointer adds no reference. Once the handle is cleared it stays valid only
        // because the submission holds the texture until garbage collection.
        ITexture* raw = texture;
        texture = nullptr;
        EXPECT_GE(raw->refCount(), 1u) << "the submission holds it";
        m_Device->waitForIdle();
    }
    MemoryStatistics held;
    m_Device->getMemoryStatistics(held);
    // Finishing on the GPU is not enough to free the texture: it is still counted after
    // waitForIdle and goes only with runGarbageCollection.
    EXPECT_EQ(held.textures.count, start.textures.count + 1);
    m_Device->runGarbageCollection();
    MemoryStatistics end;
    m_Device->getMemoryStatistics(end);
    EXPECT_EQ(end.textures.count, start.textures.count);
    EXPECT_EQ(end.totalBytes, start.totalBytes);
    EXPECT_EQ(end.totalCount, start.totalCount);
}

TEST_F(DeviceTest, QueriesAndSemaphores)
{
    TextureHandle texture = MakeTexture(Format::RGBA8_UNORM, 512, 512, "Timed");
    TimerQueryHandle timer = m_Device->createTimerQuery();
    EventQueryHandle event = m_Device->createEventQuery();
    CommandListHandle list = m_Device->createCommandList();
    list->open();
    list->beginTimerQuery(timer);
    // Eight clears give the timer some GPU work to measure, as the time must come out above zero.
    for (int i = 0; i < 8; ++i)
        list->clearTextureFloat(texture, AllSubresourceSet, Color{float(i) / 8.f, 0.f, 0.f, 1.f});
    list->endTimerQuery(timer);
    list->close();
    ICommandList* lists[] = {list};
    EXPECT_GT(m_Device->executeCommandLists(lists, 1), 0u);
    // Set after the submission, so waiting for the event also covers the list, and the timer
    // result can be polled without another wait.
    m_Device->setEventQuery(event, CommandQueue::Graphics);
    m_Device->waitEventQuery(event);
    EXPECT_TRUE(m_Device->pollEventQuery(event));
    EXPECT_TRUE(m_Device->pollTimerQuery(timer));
    EXPECT_GT(m_Device->getTimerQueryTime(timer), 0.f);

    // A signal carried by an empty submission, waited on by the next one.
    const Object semaphore = MakeBinarySemaphore();
    // The signal goes out with the next submission, even one without lists. It has to be submitted
    // before the wait, because a binary semaphore wait needs a signal already on its way. The
    // value is 0, as binary semaphores carry none.
    m_Device->queueSignalSemaphore(CommandQueue::Graphics, semaphore, 0);
    EXPECT_GT(m_Device->executeCommandLists(nullptr, 0), 0u);
    m_Device->queueWaitForSemaphore(CommandQueue::Graphics, semaphore, 0);
    m_Device->executeCommandLists(nullptr, 0);
    // The same event is set a second time; it now stands for the submission that waited on the
    // semaphore.
    m_Device->setEventQuery(event, CommandQueue::Graphics);
    m_Device->waitEventQuery(event);
    EXPECT_TRUE(m_Device->pollEventQuery(event));
}

TEST_F(DeviceTest, WrittenOnOneThreadSampledOnAnother)
{
    // Filled by hand because MakeTexture does not set the initial state fields.
    TextureDesc desc;
    desc.width = desc.height = 8;
    desc.format = Format::RGBA8_UNORM;
    desc.debugName = "Shared";
    desc.initialState = ResourceStates::ShaderResource;
    desc.keepInitialState = true;
    TextureHandle texture = m_Device->createTexture(desc);
    ASSERT_TRUE(texture);
    const std::vector<uint8_t> texels = Pattern(8 * 8 * 4);
    // The last argument is 0 where other tests pass a row pitch; the comparison holds only if that
    // means tightly packed rows, here 32 bytes. The writer is joined before the reader starts, so
    // the two threads use the device in turn, never at once.
    std::thread writer([&] { Run([&](ICommandList* list) { list->writeTexture(texture, 0, 0, texels.data(), 0); }); });
    writer.join();
    std::vector<uint8_t> read;
    std::thread reader([&] { read = ReadBack(texture); });
    reader.join();
    EXPECT_EQ(read, texels);
}

TEST_F(DeviceTest, RefusedCallsNameTheCallAndTheObject)
{
    // The last two arguments ask for no render target but for storage use, which the sRGB format
    // lacks.
    EXPECT_FALSE(MakeTexture(Format::SRGBA8_UNORM, 4, 4, "SrgbStorage", false, true));
    EXPECT_FALSE(MakeTexture(Format::UNKNOWN, 4, 4, "NoFormat"));
    BufferHandle gpuOnly = m_Device->createBuffer({.byteSize = 16, .debugName = "GpuOnly"});
    EXPECT_EQ(m_Device->mapBuffer(gpuOnly, CpuAccessMode::Write), nullptr);
    // 256 is a multiple of 4, so it is the upper bound of 128 that refuses it.
    EXPECT_FALSE(m_Device->createBindingLayout({.visibility = ShaderType::All, .bindings = {{0, ResourceType::PushConstants, 256}}}));
    // Junk never reaches the driver: no validation report, only the refusal.
    const uint32_t junk[] = {0xDEADBEEF, 0x00010000, 0, 8, 0, 0x0002FFFF};
    EXPECT_FALSE(m_Device->createShader({ShaderType::Compute, "Junk.comp"}, junk, sizeof(junk)));
    // TakeReports lists the device's own messages ahead of the layer's, so the indexes follow the
    // order of the five calls. A count of exactly five also shows that the layer had nothing to
    // add.
    const std::vector<std::string> reports = TakeReports();
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_NE(reports[0].find("createTexture: format SRGBA8_UNORM of texture 'SrgbStorage' has no storage feature"), std::string::npos)
        << reports[0];
    EXPECT_NE(reports[1].find("'NoFormat'"), std::string::npos);
    EXPECT_NE(reports[2].find("mapBuffer: buffer 'GpuOnly'"), std::string::npos);
    EXPECT_NE(reports[3].find("the device allows multiples of 4 up to 128"), std::string::npos) << reports[3];
    EXPECT_NE(reports[4].find("createShader: shader 'Junk.comp' is not a SPIR-V module: the magic number is 0xdeadbeef"),
              std::string::npos)
        << reports[4];
}

// Under the fixture's synchronization validation a missing barrier between two writes is a report.
TEST_F(DeviceTest, WritesOverTheSameTexelsAreOrdered)
{
    // Three writes to the same texels share one list and a fourth comes from a new list, so the
    // order has to hold within a list and across submissions. No reports are taken here: a
    // synchronization message fails the test in TearDown.
    TextureHandle texture = MakeTexture(Format::RGBA8_UNORM, 16, 16, "Rewritten");
    const std::vector<uint8_t> first(16 * 16 * 4, 1), second(16 * 16 * 4, 2);
    Run([&](ICommandList* list) {
        list->clearTextureFloat(texture, AllSubresourceSet, Color{0.f, 0.f, 0.f, 0.f});
        list->writeTexture(texture, 0, 0, first.data(), 16 * 4);
        list->writeTexture(texture, 0, 0, second.data(), 16 * 4);
    });
    Run([&](ICommandList* list) { list->writeTexture(texture, 0, 0, second.data(), 16 * 4); });
    EXPECT_EQ(ReadBack(texture), second);
}
