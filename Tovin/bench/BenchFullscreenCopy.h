#pragma once

#include <string>

#include "BenchVulkanRenderer.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/ShaderLibrary.h"

namespace Tovin::Bench {

// One fullscreen copy of an image into an RGBA16F target of the same size, in a timer section named
// "FullscreenCopy" of a command buffer of its own: what a pass that reads and writes each pixel once costs.
struct FullscreenCopy {
    Ref<RenderCommandBuffer> Commands;
    Ref<Pipeline> CopyPipeline;
    Ref<Material> CopyMaterial;
    Ref<MaterialPass> CopyMaterialPass;
    Ref<RenderPass> CopyPass;

    explicit FullscreenCopy(const Ref<Image2D>& source)
    {
        FramebufferSpecification target;
        target.Width = source->GetWidth();
        target.Height = source->GetHeight();
        target.Attachments = {ImageFormat::RGBA16F};
        target.DebugName = "FullscreenCopy";
        PipelineSpecification pipeline;
        pipeline.Shader = Renderer::GetShaderLibrary()->Get("TexturePass");
        pipeline.TargetFramebuffer = Framebuffer::Create(target);
        pipeline.Layout = {{ShaderDataType::Float3, "a_Position"}, {ShaderDataType::Float2, "a_TexCoord"}};
        pipeline.DebugName = "FullscreenCopy";
        CopyPipeline = Pipeline::Create(pipeline);
        CopyMaterial = Material::Create(CopyPipeline->GetShader(), "FullscreenCopy");
        CopyMaterial->SetImage("u_Texture", source);
        CopyMaterial->Set("u_Sampler", Renderer::GetPointSampler());
        CopyMaterialPass = MaterialPass::Create({CopyPipeline, "FullscreenCopy"});
        CopyPass = RenderPass::Create({pipeline.TargetFramebuffer, "FullscreenCopy"});
        Commands = RenderCommandBuffer::Create(0, "FullscreenCopy", true);
    }
    ~FullscreenCopy()
    {
        Commands = nullptr;
        CopyPass = nullptr;
        CopyMaterialPass = nullptr;
        CopyMaterial = nullptr;
        CopyPipeline = nullptr;
        VulkanRendererSession::Execute();
    }

    // Records and submits the copy; the caller runs the render commands and waits for the GPU.
    void Record()
    {
        Commands->Begin();
        Renderer::BeginTimerQuery(Commands, "FullscreenCopy");
        Renderer::BeginRenderPass(Commands, CopyPass);
        Renderer::BindPassPipeline(Commands, CopyMaterialPass);
        Renderer::SubmitFullscreenQuad(Commands, CopyPipeline, CopyMaterial);
        Renderer::EndRenderPass(Commands);
        Renderer::EndTimerQuery(Commands);
        Commands->End();
        Commands->Submit();
    }
};

} // namespace Tovin::Bench
