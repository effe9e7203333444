/*
 * Builds the render, material and compute passes and looks up the images a render pass draws into.
 * Each constructor stores its specification and verifies the one object the pass can't do without:
 * a target framebuffer for a render pass, a pipeline for the other two. Material and compute
 * passes then take the shader from that pipeline and set up a descriptor set manager for it
 * through the same helper, while a render pass has no shader inputs here.
 */
#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/ComputePass.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/PipelineCompute.h"
#include "Tovin/Renderer/RenderPass.h"

namespace Tovin {

namespace {
    // Sets 1 to 3 of the pass's shader; set 0 is each draw's material's.
    DescriptorSetManagerSpecification PassInputs(const Ref<Shader>& shader, const std::string& debugName)
    {
        DescriptorSetManagerSpecification specification;
        specification.Shader = shader;
        specification.DebugName = debugName;
        specification.StartSet = 1;
        specification.EndSet = 3;
        specification.AlwaysCheckInputs = true;
        return specification;
    }
}

Ref<RenderPass> RenderPass::Create(const RenderPassSpecification& specification) { return Ref<RenderPass>::Create(specification); }

RenderPass::RenderPass(const RenderPassSpecification& specification) : m_Specification(specification)
{
    TV_CORE_VERIFY(m_Specification.TargetFramebuffer, "Render pass '{}' has no target framebuffer", m_Specification.DebugName);
}

RenderPass::~RenderPass() = default;

// Colour attachments come first and depth follows directly after them. With two colour
// attachments, 0 and 1 give colour images, 2 gives the depth image and 3 gives null.
Ref<Image2D> RenderPass::GetOutput(uint32_t index) const
{
    const Ref<Framebuffer>& framebuffer = m_Specification.TargetFramebuffer;
    if (!framebuffer) {
        TV_ERROR("{}: TargetFramebuffer is null", m_Specification.DebugName);
        return nullptr;
    }
    // A swap-chain target counts as exactly one colour output whatever its attachment count, so
    // its depth is at index 1.
    const uint32_t colorCount = framebuffer->GetSpecification().SwapChainTarget ? 1 : framebuffer->GetColorAttachmentCount();
    if (index < colorCount)
        return framebuffer->GetImage(index);
    if (index == colorCount)
        return framebuffer->GetDepthImage();
    return nullptr;
}

// Returns null without logging when there is no framebuffer, unlike GetOutput.
Ref<Image2D> RenderPass::GetDepthOutput() const
{
    const Ref<Framebuffer>& framebuffer = m_Specification.TargetFramebuffer;
    return framebuffer ? framebuffer->GetDepthImage() : nullptr;
}

Ref<MaterialPass> MaterialPass::Create(const MaterialPassSpecification& specification) { return Ref<MaterialPass>::Create(specification); }

MaterialPass::MaterialPass(const MaterialPassSpecification& specification) : m_Specification(specification)
{
    TV_CORE_VERIFY(m_Specification.Pipeline, "Material pass '{}' has no pipeline", m_Specification.DebugName);
    // Must follow the check above, because the shader is read through the pipeline.
    m_DescriptorSetManager = DescriptorSetManager(PassInputs(m_Specification.Pipeline->GetShader(), m_Specification.DebugName));
}

MaterialPass::~MaterialPass() = default;

Ref<ComputePass> ComputePass::Create(const ComputePassSpecification& specification) { return Ref<ComputePass>::Create(specification); }

ComputePass::ComputePass(const ComputePassSpecification& specification) : m_Specification(specification)
{
    TV_CORE_VERIFY(m_Specification.Pipeline, "Compute pass '{}' has no pipeline", m_Specification.DebugName);
    m_DescriptorSetManager = DescriptorSetManager(PassInputs(m_Specification.Pipeline->GetShader(), m_Specification.DebugName));
}

ComputePass::~ComputePass() = default;

} // namespace Tovin
