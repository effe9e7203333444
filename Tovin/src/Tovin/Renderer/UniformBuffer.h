#pragma once

#include <cstdint>
#include <string_view>
#include <string>

#include "Tovin/Core/Ref.h"
#include "Tovin/RHI/Buffer.h"

namespace Tovin {

class RenderCommandBuffer;

// A constant buffer for small per-frame blocks, created at once on the calling thread.
class UniformBuffer : public RefCounted {
public:
    UniformBuffer(uint64_t size, std::string_view debugName);

    // Recorded into the command buffer's open list (render thread, while it records); size 0 does nothing.
    void SetData(const Ref<RenderCommandBuffer>& commandBuffer, const void* data, uint64_t size, uint64_t offset = 0);

    uint64_t GetSize() const { return m_Size; }
    const std::string& GetDebugName() const { return m_DebugName; }
    rhi::IBuffer* GetHandle() const { return m_Handle.Get(); }

private:
    uint64_t m_Size = 0;
    std::string m_DebugName;
    rhi::BufferHandle m_Handle;
};

} // namespace Tovin
