#pragma once

#include <cstdint>

#include "Tovin/Core/Buffer.h"
#include "Tovin/Core/Ref.h"
#include "Tovin/RHI/Buffer.h"

namespace Tovin {

// A GPU vertex buffer: static (uploaded at creation) or dynamic (CPU-writable, rewritten through a mapping).
class VertexBuffer : public RefCounted {
public:
    // Static, holding a copy of `data`; the caller keeps the data.
    explicit VertexBuffer(Buffer data);
    // Dynamic, contents undefined until written.
    explicit VertexBuffer(uint64_t size);

    void SetData(const void* data, uint64_t size, uint64_t offset = 0) { RT_SetData(Buffer(data, size), offset); }
    // Dynamic buffers only, at once on the calling thread: copies data.Size bytes, starting `offset` bytes
    // into the source, to the start of the buffer. More than GetSize bytes is refused with an error.
    void RT_SetData(const Buffer& data, uint64_t offset = 0);

    const rhi::BufferHandle& GetHandle() const { return m_Handle; }
    uint64_t GetSize() const { return m_Size; }

private:
    rhi::BufferHandle m_Handle;
    uint64_t m_Size = 0;
};

// A static buffer of 32-bit indices.
class IndexBuffer : public RefCounted {
public:
    explicit IndexBuffer(Buffer data);

    const rhi::BufferHandle& GetHandle() const { return m_Handle; }
    uint64_t GetSize() const { return m_Size; }
    uint32_t GetCount() const { return uint32_t(m_Size / 4); }

private:
    rhi::BufferHandle m_Handle;
    uint64_t m_Size = 0;
};

} // namespace Tovin
