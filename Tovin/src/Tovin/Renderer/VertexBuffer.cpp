/*
 * Creates GPU vertex and index buffers and fills them by one of two routes. The constructors that
 * take data make a buffer without CPU access and copy into it through a command buffer recorded
 * and submitted on the spot. The constructor that takes a size makes a CPU-writable buffer, which
 * RT_SetData maps and overwrites. Without a device the handle stays null and neither route copies
 * anything, though GetSize still reports the requested size.
 */
#include "Tovin/Renderer/VertexBuffer.h"

#include <cstring>

#include "Tovin/Core/Log.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"

namespace Tovin {

namespace {

rhi::BufferHandle CreateBuffer(uint64_t size, bool index, bool dynamic)
{
    rhi::IDevice* device = Renderer::GetDevice();
    if (!device)
        return nullptr;
    rhi::BufferDesc desc;
    desc.byteSize = size;
    desc.debugName = index ? "IndexBuffer" : "VertexBuffer";
    desc.isVertexBuffer = !index;
    desc.isIndexBuffer = index;
    desc.initialState = index ? rhi::ResourceStates::IndexBuffer : rhi::ResourceStates::VertexBuffer;
    desc.keepInitialState = true;
    // Write access is what lets RT_SetData map the buffer; static buffers get their bytes through
    // writeBuffer instead.
    desc.cpuAccess = dynamic ? rhi::CpuAccessMode::Write : rhi::CpuAccessMode::None;
    return device->createBuffer(desc);
}

// At once on the calling thread, through a one-slot command buffer named after the buffer's kind.
void Upload(const rhi::BufferHandle& handle, const Buffer& data, const char* name)
{
    if (!handle || !data.Data || !data.Size)
        return;
    Ref<RenderCommandBuffer> commands = RenderCommandBuffer::Create(1, name);
    commands->RT_Begin();
    commands->GetActiveCommandList()->writeBuffer(handle, data.Data, size_t(data.Size), 0);
    commands->RT_End();
    commands->RT_Submit();
}

} // namespace

VertexBuffer::VertexBuffer(Buffer data) : m_Handle(CreateBuffer(data.Size, false, false)), m_Size(data.Size) { Upload(m_Handle, data, "VertexBuffer"); }

VertexBuffer::VertexBuffer(uint64_t size) : m_Handle(CreateBuffer(size, false, true)), m_Size(size) {}

void VertexBuffer::RT_SetData(const Buffer& data, uint64_t offset)
{
    if (data.Size == 0)
        return;
    if (data.Size > m_Size) {
        TV_CORE_ERROR_TAG("Renderer", "VertexBuffer::RT_SetData - {} bytes do not fit {} bytes ('VertexBuffer')", data.Size, m_Size);
        return;
    }
    rhi::IDevice* device = Renderer::GetDevice();
    if (!device || !m_Handle)
        return;
    void* target = device->mapBuffer(m_Handle, rhi::CpuAccessMode::Write);
    if (!target)
        return;
    // The offset moves the source pointer, not the target, so the size check above ignores it.
    // With a 64-byte buffer, 64 bytes at offset 16 fit and read source bytes 16 to 79, which the
    // caller must provide.
    std::memcpy(target, static_cast<const uint8_t*>(data.Data) + offset, size_t(data.Size));
    device->unmapBuffer(m_Handle);
}

IndexBuffer::IndexBuffer(Buffer data) : m_Handle(CreateBuffer(data.Size, true, false)), m_Size(data.Size) { Upload(m_Handle, data, "IndexBuffer"); }

} // namespace Tovin
