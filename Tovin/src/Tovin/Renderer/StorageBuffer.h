#pragma once

#include <cstdint>
#include <string>

#include "Tovin/Core/Ref.h"
#include "Tovin/RHI/Buffer.h"

namespace Tovin {

class RenderCommandBuffer;

struct StorageBufferSpecification {
    bool GPUOnly = true; // false: CPU-writable, written through a mapping
    std::string DebugName;
};

// A storage buffer, created at once on the calling thread.
class StorageBuffer : public RefCounted {
public:
    StorageBuffer(uint32_t size, const StorageBufferSpecification& specification);

    // Size 0 does nothing; past the end is refused with an error. GPU-only buffers record the write into
    // the command buffer's open list; CPU-writable ones are written at once through a mapping.
    void SetData(const Ref<RenderCommandBuffer>& commandBuffer, const void* data, uint32_t size, uint32_t offset = 0);
    // A new buffer of the size; the contents are not carried over.
    void Resize(uint32_t size);

    const StorageBufferSpecification& GetSpecification() const { return m_Specification; }
    uint32_t GetSize() const { return uint32_t(m_Description.byteSize); }
    rhi::IBuffer* GetHandle() const { return m_Handle.Get(); }

private:
    void Invalidate();

    StorageBufferSpecification m_Specification;
    rhi::BufferHandle m_Handle;
    rhi::BufferDesc m_Description;
};

} // namespace Tovin
