#pragma once

#include <cstdint>

#include "Tovin/Core/Ref.h"
#include "Tovin/RHI/StaticVector.h"
#include "Tovin/Renderer/UniformBuffer.h"

namespace Tovin {

// One uniform buffer per frame in flight (at most 3).
class UniformBufferSet : public RefCounted {
public:
    // framesInFlight 0: the renderer's setting.
    UniformBufferSet(uint32_t size, uint32_t framesInFlight = 0);

    // The render thread's frame's buffer.
    Ref<UniformBuffer> Get() const;
    // Element 0 for a frame at or beyond the count.
    Ref<UniformBuffer> GetAtFrame(uint32_t frame) const;
    uint32_t GetFramesInFlight() const { return m_FramesInFlight; }

private:
    uint32_t m_FramesInFlight = 0;
    rhi::StaticVector<Ref<UniformBuffer>, 3> m_Buffers;
};

} // namespace Tovin
