/*
 * Creates uniform and storage buffers on the renderer's device and wraps them in sets with one
 * buffer per frame in flight. Creation goes through CreateBuffer, while uploads either are
 * recorded into the open command list or, for storage buffers that are not GPU-only, are copied
 * through a mapping. A set picks its buffer by one of the renderer's frame indices, so writer and
 * reader of the same data have to use the same index. Replacing a storage buffer's handle advances
 * ResourceGeneration.
 */
#include "Tovin/Renderer/UniformBuffer.h"

#include <cstring>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/RendererConfig.h"
#include "Tovin/Renderer/ResourceGeneration.h"
#include "Tovin/Renderer/StorageBufferSet.h"
#include "Tovin/Renderer/UniformBufferSet.h"

namespace Tovin {

namespace {

// A missing device is fatal here, so a buffer object that finished construction got its handle
// from a live device.
rhi::BufferHandle CreateBuffer(const rhi::BufferDesc& desc)
{
    rhi::IDevice* device = Renderer::GetDevice();
    TV_CORE_VERIFY(device, "Buffer '{}' needs a graphics device", desc.debugName);
    return device->createBuffer(desc);
}

// The write recorded into the command buffer's open list.
void RecordWrite(const Ref<RenderCommandBuffer>& commandBuffer, rhi::IBuffer* buffer, const void* data, uint64_t size, uint64_t offset,
                 const std::string& name)
{
    TV_CORE_VERIFY(commandBuffer && commandBuffer->GetActiveCommandList(), "Buffer '{}': SetData needs a recording command buffer", name);
    commandBuffer->GetActiveCommandList()->writeBuffer(buffer, data, size_t(size), offset);
}

// 0 selects the configured count, and the limit applies to that one too: 0 with a configured 2
// gives 2, while 4 is fatal.
uint32_t SetSize(uint32_t framesInFlight)
{
    const uint32_t count = framesInFlight ? framesInFlight : Renderer::GetConfig().FramesInFlight;
    TV_CORE_VERIFY(count <= 3, "A buffer set holds at most 3 frames in flight, not {}", count);
    return count;
}

// An index past the end falls back to the first buffer instead of wrapping: with 2 buffers, frames
// 2 and 3 both give buffer 0. The set must not be empty.
template <typename Buffers>
auto At(const Buffers& buffers, uint32_t frame)
{
    return frame < buffers.size() ? buffers[frame] : buffers[0];
}

} // namespace

UniformBuffer::UniformBuffer(uint64_t size, std::string_view debugName) : m_Size(size), m_DebugName(debugName)
{
    rhi::BufferDesc desc;
    desc.byteSize = size;
    desc.debugName = m_DebugName;
    desc.isConstantBuffer = true;
    desc.initialState = rhi::ResourceStates::ConstantBuffer;
    desc.keepInitialState = true;
    desc.cpuAccess = rhi::CpuAccessMode::Write;
    m_Handle = CreateBuffer(desc);
}

// The caller keeps offset + size inside the buffer. A size of 0 returns before the command buffer
// is looked at, so it is accepted even without one that is recording.
void UniformBuffer::SetData(const Ref<RenderCommandBuffer>& commandBuffer, const void* data, uint64_t size, uint64_t offset)
{
    if (size == 0)
        return;
    RecordWrite(commandBuffer, m_Handle, data, size, offset, m_DebugName);
}

UniformBufferSet::UniformBufferSet(uint32_t size, uint32_t framesInFlight) : m_FramesInFlight(SetSize(framesInFlight))
{
    // Counts to the resolved member, since the parameter may be 0.
    for (uint32_t frame = 0; frame < m_FramesInFlight; frame++)
        m_Buffers.push_back(Ref<UniformBuffer>::Create(size, "UniformBuffer"));
}

Ref<UniformBuffer> UniformBufferSet::Get() const { return GetAtFrame(Renderer::RT_GetCurrentFrameIndex()); }
Ref<UniformBuffer> UniformBufferSet::GetAtFrame(uint32_t frame) const { return At(m_Buffers, frame); }

StorageBuffer::StorageBuffer(uint32_t size, const StorageBufferSpecification& specification) : m_Specification(specification)
{
    // The description is a member because Resize creates the next buffer from it.
    m_Description.byteSize = size;
    m_Description.debugName = m_Specification.DebugName;
    m_Description.canHaveUAVs = true;
    m_Description.canHaveRawViews = true;
    m_Description.initialState = rhi::ResourceStates::UnorderedAccess;
    m_Description.keepInitialState = true;
    // SetData chooses its route by the same flag: a buffer created without CPU access must not
    // reach the mapping branch.
    m_Description.cpuAccess = m_Specification.GPUOnly ? rhi::CpuAccessMode::None : rhi::CpuAccessMode::Write;
    Invalidate();
}

// The new buffer starts without the old contents; nothing is copied over. The generation advances
// on the first creation as well as on each Resize.
void StorageBuffer::Invalidate()
{
    m_Handle = CreateBuffer(m_Description);
    ResourceGeneration::Advance();
}

void StorageBuffer::Resize(uint32_t size)
{
    m_Description.byteSize = size;
    Invalidate();
}

void StorageBuffer::SetData(const Ref<RenderCommandBuffer>& commandBuffer, const void* data, uint32_t size, uint32_t offset)
{
    if (size == 0)
        return;
    // The sum is taken in 64 bits because in 32 bits offset 0xFFFFFFF0 plus size 0x20 would wrap
    // to 0x10 and pass. An exact fit, such as 48 + 16 in 64 bytes, is accepted.
    if (uint64_t(offset) + size > m_Description.byteSize) {
        TV_CORE_ERROR("StorageBuffer::SetData - {} bytes do not fit {} bytes ('{}')", uint64_t(offset) + size, m_Description.byteSize,
                      m_Specification.DebugName);
        return;
    }
    if (m_Specification.GPUOnly) {
        RecordWrite(commandBuffer, m_Handle, data, size, offset, m_Specification.DebugName);
        return;
    }
    // From here the command buffer is unused and may be null; the copy happens at once, not in
    // command list order. Without a device or handle the write is dropped silently, where the
    // recorded route would be fatal.
    rhi::IDevice* device = Renderer::GetDevice();
    if (!device || !m_Handle)
        return;
    if (auto* target = static_cast<uint8_t*>(device->mapBuffer(m_Handle, rhi::CpuAccessMode::Write))) {
        std::memcpy(target + offset, data, size);
        device->unmapBuffer(m_Handle);
    }
}

StorageBufferSet::StorageBufferSet(const StorageBufferSpecification& specification, uint32_t size, uint32_t framesInFlight)
    : m_Specification(specification), m_FramesInFlight(SetSize(framesInFlight))
{
    for (uint32_t frame = 0; frame < m_FramesInFlight; frame++)
        m_Buffers.push_back(Ref<StorageBuffer>::Create(size, m_Specification));
}

Ref<StorageBuffer> StorageBufferSet::Get() const { return GetAtFrame(Renderer::RT_GetCurrentFrameIndex()); }
// If the two frame indices differ, this returns another buffer than Get.
Ref<StorageBuffer> StorageBufferSet::GetForApplicationFrame() const { return GetAtFrame(Renderer::GetCurrentFrameIndex()); }
Ref<StorageBuffer> StorageBufferSet::GetAtFrame(uint32_t frame) const { return At(m_Buffers, frame); }

// Each buffer is replaced in turn, so a set of 3 advances the generation three times and loses the
// contents of all three.
void StorageBufferSet::Resize(uint32_t size)
{
    for (const Ref<StorageBuffer>& buffer : m_Buffers)
        buffer->Resize(size);
}

} // namespace Tovin
