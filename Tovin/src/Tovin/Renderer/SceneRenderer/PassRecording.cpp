/*
 * Records one compute dispatch or one fullscreen quad as a complete step, with its own pass and
 * its own timer query. The calls nest strictly: the timer opens first and closes last, so its span
 * covers the beginning and end of the pass as well as the work between them.
 */
#include "Tovin/Renderer/SceneRenderer/PassRecording.h"

#include "Tovin/Renderer/ComputePass.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/PipelineCompute.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/Renderer.h"

namespace Tovin::PassRecording {

void TimedDispatch(const Ref<RenderCommandBuffer>& commandBuffer, const char* timer, const Ref<ComputePass>& pass,
                   const Ref<Material>& material, const glm::uvec3& groups, Buffer push)
{
    Renderer::BeginTimerQuery(commandBuffer, timer);
    Renderer::BeginComputePass(commandBuffer, pass);
    Renderer::DispatchCompute(commandBuffer, pass, material, groups, push);
    Renderer::EndComputePass(commandBuffer, pass);
    Renderer::EndTimerQuery(commandBuffer);
}

void TimedFullscreenPass(const Ref<RenderCommandBuffer>& commandBuffer, const char* timer, const Ref<RenderPass>& renderPass,
                         const Ref<MaterialPass>& materialPass, const Ref<Pipeline>& pipeline, const Ref<Material>& material)
{
    Renderer::BeginTimerQuery(commandBuffer, timer);
    Renderer::BeginRenderPass(commandBuffer, renderPass);
    // Needs the render pass already open, and must come before the quad that is drawn with this
    // binding.
    Renderer::BindPassPipeline(commandBuffer, materialPass);
    Renderer::SubmitFullscreenQuad(commandBuffer, pipeline, material);
    Renderer::EndRenderPass(commandBuffer);
    Renderer::EndTimerQuery(commandBuffer);
}

} // namespace Tovin::PassRecording
