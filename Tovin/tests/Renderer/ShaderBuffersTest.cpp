/*
 * Checks on the null device how uniform and storage buffers are kept per frame and how bytes reach
 * them. The first test looks up the buffers of a set by fixed index, by the render thread's index
 * and by the application's, then resizes a set. The second follows two write paths: a mapping that
 * takes effect at once, and a command buffer whose writes show in the device trace after
 * submission. Contents reads the bytes back for that second test.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "Renderer/RendererTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/Core/MainThread.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/StorageBufferSet.h"
#include "Tovin/Renderer/UniformBufferSet.h"

namespace Tovin::Testing {
namespace {

// The bytes of a buffer on the null device, through a read mapping.
std::vector<uint8_t> Contents(rhi::IDevice* device, rhi::IBuffer* buffer)
{
    const auto* bytes = static_cast<const uint8_t*>(device->mapBuffer(buffer, rhi::CpuAccessMode::Read));
    // The copy is made while the mapping is open, because the mapped pointer must not be read
    // after unmapBuffer.
    std::vector<uint8_t> result(bytes, bytes + buffer->getDesc().byteSize);
    device->unmapBuffer(buffer);
    return result;
}

TEST(ShaderBuffers, SetsHoldOneBufferPerFrameAndFallBackToTheFirst)
{
    NullDeviceScope device;
    Renderer::SetConfig(RendererConfig {});
    UniformBufferSet uniforms(256);
    EXPECT_EQ(uniforms.GetFramesInFlight(), 3u);
    // The default config gives three frames, 0 to 2, so index 5 has no buffer of its own and
    // yields that of frame 0.
    EXPECT_EQ(uniforms.GetAtFrame(5), uniforms.GetAtFrame(0));
    EXPECT_NE(uniforms.GetAtFrame(2), uniforms.GetAtFrame(0));
    EXPECT_EQ(uniforms.GetAtFrame(1)->GetDebugName(), "UniformBuffer");
    const rhi::BufferDesc& uniform = uniforms.GetAtFrame(0)->GetHandle()->getDesc();
    EXPECT_TRUE(uniform.isConstantBuffer);
    EXPECT_EQ(uniform.byteSize, 256u);
    EXPECT_EQ(uniform.initialState, rhi::ResourceStates::ConstantBuffer);

    StorageBufferSet storage({ true, "Lights" }, 64, 2);
    {
        RenderCommandScope renderThread;
        // This set has two frames, so render-thread index 2 falls back to frame 0, while index 1
        // below finds its own buffer.
        Renderer::RT_SetCurrentFrameIndex(2);
        EXPECT_EQ(storage.Get(), storage.GetAtFrame(0));
        Renderer::RT_SetCurrentFrameIndex(1);
        EXPECT_EQ(storage.Get(), storage.GetAtFrame(1));
        Renderer::RT_SetCurrentFrameIndex(0);
    }
    EXPECT_EQ(storage.GetForApplicationFrame(), storage.GetAtFrame(Renderer::GetCurrentFrameIndex()));
    const rhi::BufferDesc& desc = storage.GetAtFrame(1)->GetHandle()->getDesc();
    EXPECT_EQ(desc.debugName, "Lights");
    EXPECT_TRUE(desc.canHaveUAVs);
    EXPECT_TRUE(desc.canHaveRawViews);
    EXPECT_EQ(desc.cpuAccess, rhi::CpuAccessMode::None);

    rhi::IBuffer* before = storage.GetAtFrame(1)->GetHandle();
    // The byte size is part of the device buffer's description, so a resize needs new handles, not
    // just a new number from GetSize.
    storage.Resize(128);
    for (uint32_t frame = 0; frame < 2; frame++)
        EXPECT_EQ(storage.GetAtFrame(frame)->GetSize(), 128u);
    EXPECT_NE(storage.GetAtFrame(1)->GetHandle(), before);
    EXPECT_EQ(storage.GetAtFrame(1)->GetHandle()->getDesc().byteSize, 128u);

    // EXPECT_EXIT runs the statement in a child process, so the exit with code 1 does not end the
    // test run.
    EXPECT_EXIT(UniformBufferSet(16, 4), testing::ExitedWithCode(1), "A buffer set holds at most 3 frames in flight, not 4");
}

TEST(ShaderBuffers, WritesGoThroughTheListOrAMappingAndStayInside)
{
    NullDeviceScope device;
    RenderCommandScope renderThread;
    LogCapture log;
    Ref<RenderCommandBuffer> commands = RenderCommandBuffer::Create(1, "Upload");
    Ref<StorageBuffer> cpu = Ref<StorageBuffer>::Create(16, StorageBufferSpecification { false, "Cpu" });
    Ref<StorageBuffer> gpu = Ref<StorageBuffer>::Create(16, StorageBufferSpecification { true, "Gpu" });
    Ref<UniformBuffer> uniform = Ref<UniformBuffer>::Create(16, "Uniform");
    // The values run from 1 to 16 without a zero, so written bytes stand out from untouched ones.
    uint8_t data[16];
    for (int i = 0; i < 16; i++)
        data[i] = uint8_t(i + 1);

    // A CPU-writable buffer is written at once, without a command buffer.
    cpu->SetData(nullptr, data, 8, 4);
    std::vector<uint8_t> expected(16, 0);
    // Size 8 at offset 4 fills bytes 4 to 11 with the values 1 to 8; the other eight bytes must
    // stay zero.
    std::memcpy(expected.data() + 4, data, 8);
    EXPECT_EQ(Contents(device.Device(), cpu->GetHandle()), expected);

    // GPU-only and uniform buffers are written when the recording executes; size 0 records nothing.
    auto* null = static_cast<rhi::null::IDevice*>(device.Device());
    commands->RT_Begin();
    gpu->SetData(commands, data, 16);
    uniform->SetData(commands, data, 4, 12);
    uniform->SetData(commands, data, 0);
    gpu->SetData(commands, data, 0);
    EXPECT_EQ(rhi::null::ToText(null->takeTrace()), "");
    commands->RT_End();
    commands->RT_Submit();
    // The writes appear in the order of the SetData calls, and the two calls of size 0 leave no
    // line.
    EXPECT_EQ(rhi::null::ToText(null->takeTrace()),
              "open\nbeginMarker \"Upload\"\nwriteBuffer 'Gpu' 16 bytes at 0\nwriteBuffer 'Uniform' 4 bytes at 12\nendMarker\nclose\n");
    EXPECT_EQ(Contents(device.Device(), uniform->GetHandle())[12], 1u);

    // Past the end: refused, nothing written.
    cpu->SetData(nullptr, data, 8, 12);
    // The message gives offset plus size, 12 + 8 = 20. The write is dropped whole, not cut to the
    // 4 bytes that would fit.
    EXPECT_EQ(WithoutTrace(log.Text()), "error: StorageBuffer::SetData - 20 bytes do not fit 16 bytes ('Cpu')\n");
    EXPECT_EQ(Contents(device.Device(), cpu->GetHandle()), expected);
}

} // namespace
} // namespace Tovin::Testing
