/*
 * Queues the renderer's pass, compute, timer, clear and copy commands: a method hands Submit a
 * lambda, which later fills the command buffer's graphics or compute state and records on its
 * active command list. That state persists between commands, so a begin call overwrites what the
 * last pass left and later calls build on it. A graphics pass runs BeginRenderPass or
 * BeginDepthRenderPass, BindPassPipeline, optional viewport and scissor changes, then
 * EndRenderPass; BeginSwapChainRenderPass brings its own pipeline. A compute pass runs
 * BeginComputePass, DispatchCompute, EndComputePass. The lambdas capture Ref copies, which keep
 * the objects alive until the command has run.
 */
#include <algorithm>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/RHI/Format.h"
#include "Tovin/Renderer/ComputePass.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/PipelineCompute.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShadowMapRegions.h"
#include "Tovin/Renderer/SwapChain.h"

// The pass and compute commands. Bodies run on the render thread against the command buffer's state.
namespace Tovin {

namespace {
    // Rectangles are ordered min X, max X, min Y, max Y, so a 1920 x 1080 target gives 0, 1920, 0,
    // 1080 for both, with depth 0 to 1. The old entries are cleared first because the state
    // outlives a pass and push_back would otherwise add a second viewport.
    void SetWholeTarget(rhi::GraphicsState& state, uint32_t width, uint32_t height)
    {
        state.viewport.viewports.clear();
        state.viewport.scissorRects.clear();
        state.viewport.viewports.push_back({ 0.0f, float(width), 0.0f, float(height), 0.0f, 1.0f });
        state.viewport.scissorRects.push_back({ 0, int32_t(width), 0, int32_t(height) });
    }

    // A pipeline without dynamic line width reports 0 here, whatever its specification says, so
    // the state carries a width just for pipelines that read it.
    float LineWidthOf(const Pipeline& pipeline)
    {
        return pipeline.IsDynamicLineWidth() ? pipeline.GetSpecification().LineWidth : 0.0f;
    }

    // Clears run when the caller forces them or when the framebuffer's specification asks for them
    // on load, decided separately for colour and depth. Clear values follow the attachments:
    // colour i reads entry i and depth reads the last entry. With two colour attachments and
    // depth, entries 0 and 1 are colours and entry 2 holds depth and stencil.
    void ClearAttachments(rhi::ICommandList& list, const Framebuffer& framebuffer, bool explicitClear)
    {
        const FramebufferSpecification& spec = framebuffer.GetSpecification();
        const rhi::FramebufferDesc& desc = framebuffer.GetDescriptor();
        const std::vector<FramebufferClearValue>& clearValues = framebuffer.GetClearValues();
        if (explicitClear || spec.ClearColorOnLoad) {
            // A swap chain target clears one colour attachment whatever its count. The loop also
            // stops at the shorter of the descriptor's list and the clear values, so a framebuffer
            // with fewer of either is not read past its end.
            const uint32_t count = spec.SwapChainTarget ? 1 : framebuffer.GetColorAttachmentCount();
            for (uint32_t i = 0; i < count && i < desc.colorAttachments.size() && i < clearValues.size(); i++) {
                const rhi::FramebufferAttachment& attachment = desc.colorAttachments[i];
                if (!attachment.texture)
                    continue;
                const float* color = clearValues[i].Color;
                list.clearTextureFloat(attachment.texture, attachment.subresources, rhi::Color { color[0], color[1], color[2], color[3] });
            }
        }
        // An empty list must be ruled out before back() is called below.
        if ((explicitClear || spec.ClearDepthOnLoad) && framebuffer.GetDepthImage() && desc.depthAttachment.texture &&
            !clearValues.empty()) {
            const FramebufferClearValue& value = clearValues.back();
            // The texture's real format decides which aspects are cleared: a depth-only format
            // leaves the stencil flag off, so the stencil value passed along has no effect.
            // Stencil is cut to its low 8 bits.
            const rhi::FormatInfo& format = rhi::GetFormatInfo(desc.depthAttachment.texture->getDesc().format);
            list.clearDepthStencilTexture(desc.depthAttachment.texture, desc.depthAttachment.subresources, format.hasDepth,
                                          value.DepthStencil.Depth, format.hasStencil, uint8_t(value.DepthStencil.Stencil));
        }
    }
}

// Sets the target and the full-size viewport and scissor, and clears, but does not commit the
// state or touch the pipeline and bindings; those come from BindPassPipeline. The marker opens
// before the handle check, so the one EndRenderPass closes has been opened even when the pass has
// no framebuffer.
void Renderer::BeginRenderPass(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<RenderPass>& renderPass, bool explicitClear)
{
    Submit([commandBuffer, renderPass, explicitClear]() {
        commandBuffer->RT_BeginDebugMarker(renderPass->GetSpecification().DebugName);
        const Ref<Framebuffer>& framebuffer = renderPass->GetTargetFramebuffer();
        rhi::GraphicsState& state = commandBuffer->GetGraphicsState();
        // Stored even when null, so that later commands do not go on using the previous pass's
        // framebuffer.
        state.framebuffer = framebuffer->GetHandle();
        SetWholeTarget(state, framebuffer->GetWidth(), framebuffer->GetHeight());
        // Without its GPU object the pass clears nothing, and its draws find no framebuffer and are skipped.
        if (!framebuffer->GetHandle()) {
            TV_CORE_ERROR("Null framebuffer handle!");
            return;
        }
        ClearAttachments(*commandBuffer->GetActiveCommandList(), *framebuffer, explicitClear);
    });
}

// Variant of BeginRenderPass for depth targets that are redrawn in part: clear limits what is
// wiped and scissor limits what draws may touch. The two are independent, so a pass can keep the
// old depth outside a region or, with an empty clear, keep all of it. Colour attachments are not
// cleared here.
void Renderer::BeginDepthRenderPass(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<RenderPass>& renderPass,
                                    const TexelRect& clear, const TexelRect& scissor)
{
    Submit([commandBuffer, renderPass, clear, scissor]() {
        commandBuffer->RT_BeginDebugMarker(renderPass->GetSpecification().DebugName);
        const Ref<Framebuffer>& framebuffer = renderPass->GetTargetFramebuffer();
        rhi::GraphicsState& state = commandBuffer->GetGraphicsState();
        state.framebuffer = framebuffer->GetHandle();
        const uint32_t width = framebuffer->GetWidth(), height = framebuffer->GetHeight();
        SetWholeTarget(state, width, height);
        // Covers takes a single extent, so the longer side is passed; a rectangle that covers a
        // square of that size covers the shorter side as well. In that case the full scissor from
        // SetWholeTarget stays.
        if (!scissor.Covers(std::max(width, height))) {
            state.viewport.scissorRects.clear();
            // The maximum is raised to at least the minimum, so an inverted rectangle becomes an
            // empty one: MinX 512 with MaxX 0 gives 512 to 512.
            state.viewport.scissorRects.push_back(
                { int32_t(scissor.MinX), int32_t(std::max(scissor.MinX, scissor.MaxX)), int32_t(scissor.MinY),
                  int32_t(std::max(scissor.MinY, scissor.MaxY)) });
        }
        if (!framebuffer->GetHandle()) {
            TV_CORE_ERROR("Null framebuffer handle!");
            return;
        }
        const rhi::FramebufferDesc& desc = framebuffer->GetDescriptor();
        const std::vector<FramebufferClearValue>& clearValues = framebuffer->GetClearValues();
        if (clear.IsEmpty() || !desc.depthAttachment.texture || clearValues.empty())
            return;
        rhi::ICommandList& list = *commandBuffer->GetActiveCommandList();
        const float depth = clearValues.back().DepthStencil.Depth;
        // A full clear goes through the whole-texture path, which also resets stencil; the
        // rectangle path below passes a depth value alone.
        if (clear.Covers(std::max(width, height))) {
            const rhi::FormatInfo& format = rhi::GetFormatInfo(desc.depthAttachment.texture->getDesc().format);
            list.clearDepthStencilTexture(desc.depthAttachment.texture, desc.depthAttachment.subresources, format.hasDepth,
                                          depth, format.hasStencil, uint8_t(clearValues.back().DepthStencil.Stencil));
            return;
        }
        // The far edges are cut to the target: a clear from 1024 to 4096 on a 2048 wide map ends
        // at 2048.
        list.clearDepthRect(desc.depthAttachment.texture, desc.depthAttachment.subresources,
                            { int32_t(clear.MinX), int32_t(std::min(clear.MaxX, width)), int32_t(clear.MinY),
                              int32_t(std::min(clear.MaxY, height)) },
                            depth);
    });
}

// Draws straight to the window's current image. Unlike BeginRenderPass it sets the pipeline as
// well and commits the state at once, so BindPassPipeline is not needed.
void Renderer::BeginSwapChainRenderPass(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Pipeline>& pipeline, bool explicitClear)
{
    TV_CORE_VERIFY(commandBuffer);
    TV_CORE_VERIFY(pipeline);
    Submit([commandBuffer, pipeline, explicitClear]() {
        // The swap chain is looked up when the command runs, not when it is submitted, so the pass
        // gets the image that is current at that moment. Without a window, framebuffer or image
        // the command leaves the state untouched.
        SwapChain* swapChain = GetWindowSwapChain();
        rhi::IFramebuffer* framebuffer = swapChain ? swapChain->GetCurrentFramebuffer() : nullptr;
        rhi::ITexture* image = swapChain ? swapChain->GetCurrentImage() : nullptr;
        if (!framebuffer || !image)
            return;
        const std::string& name = pipeline->GetSpecification().DebugName;
        commandBuffer->RT_BeginDebugMarker(name.empty() ? "SwapchainRenderPass" : name);
        if (explicitClear)
            commandBuffer->GetActiveCommandList()->clearTextureFloat(image, rhi::AllSubresourceSet, rhi::Color { 0.0f, 0.0f, 0.0f, 0.0f });
        rhi::GraphicsState& state = commandBuffer->GetGraphicsState();
        // The pipeline is asked for by framebuffer because the target is known no earlier than
        // this point.
        state.pipeline = pipeline->GetPipelineForFramebuffer(framebuffer).Get();
        state.framebuffer = framebuffer;
        state.bindings.clear();
        // Binding sets of the previous pass are replaced by a single empty slot.
        state.bindings.push_back(nullptr);
        SetWholeTarget(state, image->getDesc().width, image->getDesc().height);
        state.lineWidth = LineWidthOf(*pipeline);
        commandBuffer->RT_SetGraphicsState();
    });
}

// Call after a begin command, which supplies the framebuffer. The state is filled but not
// committed here.
void Renderer::BindPassPipeline(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<MaterialPass>& materialPass)
{
    Submit([commandBuffer, materialPass]() {
        const Ref<Pipeline> pipeline = materialPass->GetPipeline();
        rhi::GraphicsState& state = commandBuffer->GetGraphicsState();
        state.pipeline = pipeline->GetHandle();
        state.lineWidth = LineWidthOf(*pipeline);
        // Prepare runs before the sets are fetched, so that what is bound reflects the pass's
        // current inputs. Sets are picked by frame index, and the assignment replaces every set
        // bound before.
        materialPass->Prepare();
        state.bindings = materialPass->GetDescriptorSetManager().GetBindingSets(RT_GetCurrentFrameIndex());
    });
}

// Closes the debug marker and nothing else: framebuffer, pipeline and bindings stay in the state
// until another command changes them.
void Renderer::EndRenderPass(const Ref<RenderCommandBuffer>& commandBuffer)
{
    Submit([commandBuffer]() { commandBuffer->RT_EndDebugMarker(); });
}

// Compute counterpart of a begin call and BindPassPipeline in one, with the state committed at the
// end. DispatchCompute relies on the pipeline and bindings left here.
void Renderer::BeginComputePass(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<ComputePass>& computePass)
{
    Submit([commandBuffer, computePass]() {
        commandBuffer->RT_BeginDebugMarker(computePass->GetSpecification().DebugName);
        rhi::ComputeState& state = commandBuffer->GetComputeState();
        state.pipeline = computePass->GetPipeline()->GetHandle();
        computePass->Prepare();
        state.bindings = computePass->GetDescriptorSetManager().GetBindingSets(RT_GetCurrentFrameIndex());
        commandBuffer->RT_SetComputeState();
    });
}

// Dispatches with the state left by BeginComputePass; the computePass argument is captured but
// supplies nothing else. A material is optional and takes over binding slot 0.
void Renderer::DispatchCompute(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<ComputePass>& computePass,
                               const Ref<Material>& material, const glm::uvec3& workGroups, Buffer pushConstants)
{
    // The bytes are copied on the calling thread because the command runs later, when the caller's
    // memory may be gone. A null Data gives an empty buffer and no push constants are set.
    Buffer copy = pushConstants.Data ? Buffer::Copy(pushConstants) : Buffer();
    Submit([commandBuffer, computePass, material, workGroups, copy]() mutable {
        rhi::ComputeState& state = commandBuffer->GetComputeState();
        if (!state.pipeline) // a pipeline that could not be made said so when it was made
            return;
        if (material) {
            material->Prepare();
            // Without a set for this frame the pass's own slot 0 stays. A set put there remains
            // for later dispatches until another material or BeginComputePass replaces it.
            if (rhi::IBindingSet* set = material->GetBindingSet(RT_GetCurrentFrameIndex())) {
                if (state.bindings.empty())
                    state.bindings.resize(1);
                state.bindings[0] = set;
            }
        }
        // Committed again because slot 0 may have changed. Push constants come afterwards, since
        // Vulkan writes them against a pipeline layout.
        commandBuffer->RT_SetComputeState();
        if (copy.Data) {
            commandBuffer->GetActiveCommandList()->setPushConstants(copy.Data, copy.Size);
            copy.Release();
        }
        commandBuffer->GetActiveCommandList()->dispatch(workGroups.x, workGroups.y, workGroups.z);
    });
}

void Renderer::EndComputePass(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<ComputePass>&)
{
    Submit([commandBuffer]() { commandBuffer->RT_EndDebugMarker(); });
}

void Renderer::BeginTimerQuery(const Ref<RenderCommandBuffer>& commandBuffer, const std::string& name)
{
    Submit([commandBuffer, name]() { commandBuffer->RT_BeginTimerQuery(name); });
}

void Renderer::EndTimerQuery(const Ref<RenderCommandBuffer>& commandBuffer)
{
    Submit([commandBuffer]() { commandBuffer->RT_EndTimerQuery(); });
}

// The texture handle is read when the command runs. Mips and layers outside the range keep their
// contents; BaseMip 1 with MipCount 2 clears mips 1 and 2.
void Renderer::ClearImage(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Image2D>& image, const glm::vec4& clearColor,
                          ImageSubresourceRange range)
{
    Submit([commandBuffer, image, clearColor, range]() {
        commandBuffer->GetActiveCommandList()->clearTextureFloat(
            image->GetTextureHandle(), { range.BaseMip, range.MipCount, range.BaseLayer, range.LayerCount },
            rhi::Color { clearColor.r, clearColor.g, clearColor.b, clearColor.a });
    });
}

// Call after a begin command, which resets the viewport to the whole target. The scissor is left
// alone: on a 1920 x 1080 target, a viewport of 0, 0, 960, 1080 still has a 1920 wide scissor.
void Renderer::SetViewport(const Ref<RenderCommandBuffer>& commandBuffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    Submit([commandBuffer, x, y, width, height]() {
        rhi::GraphicsState& state = commandBuffer->GetGraphicsState();
        state.viewport.viewports.clear();
        state.viewport.viewports.push_back({ float(x), float(uint32_t(x + width)), float(y), float(uint32_t(y + height)), 0.0f, 1.0f });
        // Without a framebuffer there is nothing to commit against, so the value waits in the
        // state for the next commit.
        if (state.framebuffer)
            commandBuffer->RT_SetGraphicsState();
    });
}

// Takes an origin and a size but stores edges: x 10 with width 20 becomes 10 to 30. The viewport
// is kept, and the next begin command widens the scissor again.
void Renderer::SetScissor(const Ref<RenderCommandBuffer>& commandBuffer, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    Submit([commandBuffer, x, y, width, height]() {
        rhi::GraphicsState& state = commandBuffer->GetGraphicsState();
        state.viewport.scissorRects.clear();
        state.viewport.scissorRects.push_back({ int32_t(x), int32_t(x + width), int32_t(y), int32_t(y + height) });
        if (state.framebuffer)
            commandBuffer->RT_SetGraphicsState();
    });
}

// Missing images and mismatches are caught on the calling thread and logged there, before anything
// is queued.
void Renderer::CopyImage(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<Image2D>& source, const Ref<Image2D>& destination)
{
    TV_CORE_VERIFY(commandBuffer);
    if (!source || !destination) {
        TV_CORE_ERROR_TAG("Renderer", "CopyImage: no {} image; nothing copied", source ? "destination" : "source");
        return;
    }
    const ImageSpecification& from = source->GetSpecification();
    const ImageSpecification& to = destination->GetSpecification();
    // The copy goes slice by slice with no scaling or format conversion, so size, format, layers
    // and mips all have to agree.
    if (from.Width != to.Width || from.Height != to.Height || from.Format != to.Format || from.Layers != to.Layers ||
        from.Mips != to.Mips) {
        TV_CORE_ERROR_TAG("Renderer",
                          "CopyImage: '{}' ({} x {}, {}, {} layers, {} mips) and '{}' ({} x {}, {}, {} layers, {} mips) differ; "
                          "nothing copied",
                          from.DebugName, from.Width, from.Height, ImageFormatName(from.Format), from.Layers, from.Mips, to.DebugName,
                          to.Width, to.Height, ImageFormatName(to.Format), to.Layers, to.Mips);
        return;
    }
    Submit([commandBuffer, source, destination]() {
        rhi::ITexture* from = source->GetTexture();
        rhi::ITexture* to = destination->GetTexture();
        // The specifications can match while a GPU texture does not exist yet, so this is checked
        // when the command runs.
        if (!from || !to)
            return;
        rhi::ICommandList* list = commandBuffer->GetActiveCommandList();
        const rhi::TextureDesc& desc = from->getDesc();
        // One copy per layer and mip, with the same slice on both sides: 6 layers of 5 mips make
        // 30 copies.
        for (uint32_t layer = 0; layer < desc.arraySize; layer++)
            for (uint32_t mip = 0; mip < desc.mipLevels; mip++) {
                const rhi::TextureSlice slice { .mipLevel = mip, .arraySlice = layer };
                list->copyTexture(to, slice, from, slice);
            }
    });
}

} // namespace Tovin
