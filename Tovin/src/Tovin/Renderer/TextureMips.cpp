/*
 * Fills the lower mip levels of 2D and cube textures with a compute shader. Both GenerateMips
 * methods stop early when no renderer runs; otherwise they record one compute pass into their own
 * command buffer, let DispatchMips add the dispatches from the largest mip down, and submit it.
 * Order matters inside a chain, because each mip is computed from the one written just before it.
 * The 2D path also turns sRGB formats away and moves the whole image into and out of the writable
 * state around the pass.
 */
#include <cmath>

#include "Tovin/Core/Log.h"
#include "Tovin/Renderer/ComputePass.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/PipelineCompute.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"

// Mip chains on the GPU: one dispatch of 8 x 8 destination texels per mip (and face), each mip sampled from the
// one above it through views of single mips. Recorded on the calling thread, run by the render thread.
namespace Tovin {

namespace {
    // Push constants of one dispatch, handed over as raw bytes, so order and size of the fields
    // must match what the shader reads. The inverse sizes belong to the destination mip: with a
    // mip 0 of 256 x 128, mip 1 gets 1/128 and 1/64, and SourceMip 0.
    struct MipPush {
        float InvWidth;
        float InvHeight;
        uint32_t SourceMip;
    };
    // Two floats and one uint without padding; a new field has to be added to the shader as well.
    static_assert(sizeof(MipPush) == 12);

    // The view covers exactly one mip, so the source and the destination of a dispatch never share
    // a subresource although both belong to the same image.
    Ref<ImageView> MipView(const Ref<Image2D>& image, uint32_t mip, uint32_t layer, uint32_t layerCount, rhi::TextureDimension dimension)
    {
        ImageViewSpecification specification;
        specification.Image = image;
        specification.BaseMip = mip;
        specification.MipCount = 1;
        specification.BaseLayer = layer;
        specification.LayerCount = layerCount;
        specification.Dimension = dimension;
        return Ref<ImageView>::Create(specification);
    }

    // Creates a new pipeline and pass on each call, which is why the callers make one and reuse it
    // for all their dispatches.
    Ref<ComputePass> MipPass(const Ref<Shader>& shader)
    {
        ComputePassSpecification specification;
        specification.Pipeline = PipelineCompute::Create(shader);
        specification.DebugName = "LinearSample";
        return ComputePass::Create(specification);
    }

    // Without a renderer (tools, tests of the resources alone) nothing can run the dispatches.
    bool CanGenerate(const std::string& name)
    {
        if (Renderer::IsInitialized())
            return true;
        TV_CORE_TRACE_TAG("Renderer", "Skipping mip generation for '{}': the renderer is not running", name);
        return false;
    }

    // The dispatches of mips 1 .. mipCount - 1 of one layer range, halving the size from mip 0's.
    void DispatchMips(const Ref<RenderCommandBuffer>& commandBuffer, const Ref<ComputePass>& pass, const Ref<Shader>& shader,
                      const Ref<Image2D>& image, uint32_t width, uint32_t height, uint32_t mipCount, uint32_t layer, uint32_t layerCount,
                      rhi::TextureDimension dimension)
    {
        float w = float(width);
        float h = float(height);
        // Starts at 1 because mip 0 already holds the texels to shrink; an image with a single mip
        // gets no dispatch.
        for (uint32_t mip = 1; mip < mipCount; mip++) {
            w *= 0.5f;
            h *= 0.5f;
            // Each dispatch has its own material, since its two views differ and the recorded work
            // runs later. Rebinding one shared material could change the views of a dispatch that
            // has not run yet.
            Ref<Material> material = Material::Create(shader, "");
            material->SetImageView("u_InputTexture", MipView(image, mip - 1, layer, layerCount, dimension));
            material->SetImageView("o_OutputTexture", MipView(image, mip, layer, layerCount, dimension));
            const MipPush push { 1.0f / w, 1.0f / h, mip - 1 };
            // Rounded up so that a partly filled group still covers the edge: a destination 150
            // texels wide gives 18.75, so 19 groups.
            const glm::uvec3 groups(std::max(1u, uint32_t(std::ceil(w * 0.125f))), std::max(1u, uint32_t(std::ceil(h * 0.125f))), 1u);
            Renderer::DispatchCompute(commandBuffer, pass, material, groups, Buffer(&push, sizeof(push)));
            // The next dispatch reads what this one wrote, so the barriers are committed between
            // the two. This goes through Submit to keep its place among the recorded dispatches.
            Renderer::Submit([commandBuffer]() { commandBuffer->GetActiveCommandList()->commitBarriers(); });
        }
    }
}

void Texture2D::GenerateMips()
{
    if (IsSRGBFormat(m_Specification.Format)) {
        TV_CORE_WARN("Texture2D::GenerateMips - Skipping compute-based mip generation for SRGB/SRGBA format texture '{}'. SRGB formats do "
                     "not support storage image operations required for compute shaders.",
                     m_Specification.DebugName);
        return;
    }
    if (!CanGenerate(m_Specification.DebugName))
        return;
    Ref<RenderCommandBuffer> commandBuffer = RenderCommandBuffer::Create(1, fmt::format("Texture2D::GenerateMips - {}", m_Specification.DebugName));
    const ImageFormat format = m_Specification.Format;
    // Integer texels cannot be filtered linearly and need an unsigned texture type in the shader,
    // hence a second shader for these formats.
    const bool integer = format == ImageFormat::RED8UI || format == ImageFormat::RED16UI || format == ImageFormat::RED32UI ||
                         format == ImageFormat::DEPTH32FSTENCIL8UINT;
    Ref<Shader> shader = Renderer::GetShaderLibrary()->Get(integer ? "LinearSampleUInt" : "LinearSample");
    Ref<ComputePass> pass = MipPass(shader);
    // The commands hold the image, not the texture: a texture generates its mips inside its constructor, before
    // anyone holds a reference to it.
    Ref<Image2D> image = m_Image;
    // Copied for the deferred lambda below, which must not reach back into the texture's
    // specification.
    const std::string name = m_Specification.DebugName;

    commandBuffer->Begin();
    Renderer::Submit([commandBuffer, image, name, format]() {
        TV_CORE_WARN("{}: Generating mips for format {}", name, ImageFormatName(format));
        rhi::ICommandList* list = commandBuffer->GetActiveCommandList();
        // Takes in every subresource, because the pass writes all mips but the first. It has to be
        // recorded ahead of the pass.
        list->setTextureState(image->GetTexture(), rhi::AllSubresourceSet, rhi::ResourceStates::UnorderedAccess);
        list->commitBarriers();
    });
    Renderer::BeginComputePass(commandBuffer, pass);
    DispatchMips(commandBuffer, pass, shader, m_Image, m_Specification.Width, m_Specification.Height, GetMipLevelCount(), 0, 0,
                 rhi::TextureDimension::Unknown);
    Renderer::EndComputePass(commandBuffer, pass);
    // Returns the image to a state in which shaders can sample it; recorded after the pass ends
    // and before the command buffer is closed.
    Renderer::Submit([commandBuffer, image]() {
        rhi::ICommandList* list = commandBuffer->GetActiveCommandList();
        list->setTextureState(image->GetTexture(), rhi::AllSubresourceSet, rhi::ResourceStates::ShaderResource);
        list->commitBarriers();
    });
    commandBuffer->End();
    commandBuffer->Submit();
}

void TextureCube::GenerateMips()
{
    if (!CanGenerate(m_Specification.DebugName))
        return;
    Ref<RenderCommandBuffer> commandBuffer = RenderCommandBuffer::Create(1, fmt::format("TextureCube::GenerateMips - {}", m_Specification.DebugName));
    Ref<Shader> shader = Renderer::GetShaderLibrary()->Get("LinearSample");
    TV_CORE_WARN("TextureCube {}: Generating mips for format {}", m_Specification.DebugName, uint32_t(m_Specification.Format));
    Ref<ComputePass> pass = MipPass(shader);
    commandBuffer->Begin();
    Renderer::BeginComputePass(commandBuffer, pass);
    // The faces are six independent chains inside one pass. Each is viewed as a single-layer 2D
    // texture, so the 2D shader serves here too; a cube with 10 mips takes 6 x 9 = 54 dispatches.
    for (uint32_t face = 0; face < 6; face++)
        DispatchMips(commandBuffer, pass, shader, m_Image, m_Specification.Width, m_Specification.Height, GetMipLevelCount(), face, 1,
                     rhi::TextureDimension::Texture2D);
    Renderer::EndComputePass(commandBuffer, pass);
    commandBuffer->End();
    commandBuffer->Submit();
}

} // namespace Tovin
