#pragma once

#include <cstdint>

#include "Tovin/Core/Ref.h"
#include "Tovin/RHI/StaticVector.h"
#include "Tovin/Renderer/StorageBuffer.h"

namespace Tovin {

// One storage buffer per frame in flight (at most 3), all with the set's specification.
class StorageBufferSet : public RefCounted {
public:
    // framesInFlight 0: the renderer's setting.
    StorageBufferSet(const StorageBufferSpecification& specification, uint32_t size, uint32_t framesInFlight = 0);

    // The render thread's frame's buffer.
    Ref<StorageBuffer> Get() const;
    // The main thread's frame's buffer.
    Ref<StorageBuffer> GetForApplicationFrame() const;
    // Element 0 for a frame at or beyond the count.
    Ref<StorageBuffer> GetAtFrame(uint32_t frame) const;
    void Resize(uint32_t size);

    const StorageBufferSpecification& GetSpecification() const { return m_Specification; }
    uint32_t GetFramesInFlight() const { return m_FramesInFlight; }

private:
    StorageBufferSpecification m_Specification;
    uint32_t m_FramesInFlight = 0;
    rhi::StaticVector<Ref<StorageBuffer>, 3> m_Buffers;
};

} // namespace Tovin
