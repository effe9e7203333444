#pragma once

#include <cstdint>

#include "Tovin/Core/Ref.h"
#include "Tovin/RHI/Pipeline.h"
#include "Tovin/Renderer/Shader.h"

namespace Tovin {

class RenderCommandBuffer;
class StorageBuffer;

// A compute pipeline over a compute shader, with a one-slot command buffer of its own ("PipelineCompute").
class PipelineCompute : public RefCounted {
public:
    static Ref<PipelineCompute> Create(const Ref<Shader>& computeShader);

    explicit PipelineCompute(const Ref<Shader>& computeShader);
    ~PipelineCompute() override;

    void CreatePipeline();

    // Records, on the command buffer's active list, the buffer's move into the state the access bits (Vulkan
    // access flags) name: shader read 0x20, shader write 0x40, colour write 0x100, depth read 0x200, depth write
    // 0x400, transfer read 0x800, transfer write 0x1000; none of them gives the shader-resource state. The
    // stage arguments and fromAccess are accepted for the callers' symmetry and not used.
    void TransitionStorageBuffer(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<StorageBuffer>& storageBuffer,
                                 uint32_t fromStage, uint32_t fromAccess, uint32_t toStage, uint32_t toAccess);
    static rhi::ResourceStates ResourceStateOfAccess(uint32_t access);

    const Ref<Shader>& GetShader() const { return m_Shader; }
    rhi::IComputePipeline* GetHandle() const { return m_Handle.Get(); }
    const Ref<RenderCommandBuffer>& GetCommandBuffer() const { return m_CommandBuffer; }

private:
    Ref<Shader> m_Shader;
    rhi::ComputePipelineHandle m_Handle;
    Ref<RenderCommandBuffer> m_CommandBuffer;
};

} // namespace Tovin
