/*
 * Builds a compute pipeline from a shader's handle and binding layouts, and maps access bits to
 * resource states for storage buffer transitions. Construction creates the pipeline and its
 * command buffer, then registers the object as a dependent of the shader. Transitions are queued
 * through Renderer::Submit, so they reach a command list only when the queued callable runs.
 */
#include "Tovin/Renderer/PipelineCompute.h"

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/StorageBuffer.h"
#include "Tovin/Renderer/VulkanShader.h"

namespace Tovin {

Ref<PipelineCompute> PipelineCompute::Create(const Ref<Shader>& computeShader)
{
    return Ref<PipelineCompute>::Create(computeShader);
}

PipelineCompute::PipelineCompute(const Ref<Shader>& computeShader) : m_Shader(computeShader)
{
    CreatePipeline();
    // Comes after CreatePipeline, which has verified the shader by then.
    Renderer::RegisterShaderDependency(m_Shader, this);
}

PipelineCompute::~PipelineCompute() = default;

void PipelineCompute::CreatePipeline()
{
    TV_CORE_VERIFY(m_Shader, "A compute pipeline needs a shader");
    TV_CORE_INFO_TAG("Renderer", "[PipelineCompute] Creating compute pipeline: {}", m_Shader->GetName());
    rhi::IDevice* device = Renderer::GetDevice();
    TV_CORE_VERIFY(device, "Compute pipeline '{}' needs a graphics device", m_Shader->GetName());
    rhi::ComputePipelineDesc desc;
    desc.CS = m_Shader->GetShaderHandle();
    // Layouts are appended in the shader's own order; a shader that is not a VulkanShader adds
    // none.
    if (Ref<VulkanShader> shader = m_Shader.As<VulkanShader>())
        for (const rhi::BindingLayoutHandle& layout : shader->GetBindingLayouts())
            desc.bindingLayouts.push_back(layout);
    m_Handle = device->createComputePipeline(desc);
    // A refusal is not fatal: the handle stays null, GetHandle returns null, and the command
    // buffer below is still made.
    if (!m_Handle)
        TV_CORE_ERROR_TAG("Renderer", "Compute pipeline of program '{}' (key {:#010x}) could not be made: what it dispatches is skipped",
                          m_Shader->GetName(), m_Shader->GetHash());
    m_CommandBuffer = RenderCommandBuffer::Create(1, "PipelineCompute", false);
}

rhi::ResourceStates PipelineCompute::ResourceStateOfAccess(uint32_t access)
{
    struct AccessState {
        uint32_t Bit;
        rhi::ResourceStates State;
    };
    static constexpr AccessState s_States[] = {
        { 0x20, rhi::ResourceStates::ShaderResource }, { 0x40, rhi::ResourceStates::UnorderedAccess },
        { 0x100, rhi::ResourceStates::RenderTarget },   { 0x200, rhi::ResourceStates::DepthRead },
        { 0x400, rhi::ResourceStates::DepthWrite },     { 0x800, rhi::ResourceStates::CopySource },
        { 0x1000, rhi::ResourceStates::CopyDest },
    };
    // Unknown doubles as "no bit matched". Access 0x60 gives ShaderResource | UnorderedAccess,
    // while 0x2 matches no entry and falls back to ShaderResource.
    rhi::ResourceStates state = rhi::ResourceStates::Unknown;
    for (const AccessState& entry : s_States)
        if (access & entry.Bit)
            state = state | entry.State;
    return state == rhi::ResourceStates::Unknown ? rhi::ResourceStates::ShaderResource : state;
}

void PipelineCompute::TransitionStorageBuffer(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<StorageBuffer>& storageBuffer,
                                              uint32_t, uint32_t, uint32_t, uint32_t toAccess)
{
    // The captured Refs keep both buffers alive until the callable runs. The active list is looked
    // up at that moment, so the call belongs between the command buffer's Begin and End.
    Renderer::Submit([commandBuffer, storageBuffer, state = ResourceStateOfAccess(toAccess)]() {
        commandBuffer->GetActiveCommandList()->setBufferState(storageBuffer->GetHandle(), state);
    });
}

} // namespace Tovin
