#pragma once

#include <string>

#include "Tovin/Renderer/ComputePass.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Image.h"
#include "Tovin/Renderer/Material.h"
#include "Tovin/Renderer/MaterialPass.h"
#include "Tovin/Renderer/Pipeline.h"
#include "Tovin/Renderer/PipelineCompute.h"
#include "Tovin/Renderer/RenderPass.h"
#include "Tovin/Renderer/Texture2D.h"

// Small constructors for the scene renderer's set-up and resize: one line per object in Init.
namespace Tovin::SceneRendererBuild {

Ref<Shader> GetShader(const std::string& name);

struct PipelineState {
    DepthCompareOperator DepthOperator = DepthCompareOperator::GreaterOrEqual;
    bool BackfaceCulling = true;
    bool DepthTest = true;
    bool DepthWrite = true;
    bool Wireframe = false;
    float LineWidth = 1.0f;
    const VertexBufferLayout* BoneInfluenceLayout = nullptr; // skinned pipelines
};
Ref<Pipeline> MakePipeline(const std::string& name, const std::string& shader, const Ref<Framebuffer>& target,
                           const VertexBufferLayout& layout, const PipelineState& state = {});

Ref<MaterialPass> MakeMaterialPass(const std::string& name, const Ref<Pipeline>& pipeline);
Ref<ComputePass> MakeComputePass(const std::string& name, const Ref<PipelineCompute>& pipeline);
Ref<RenderPass> MakeRenderPass(const std::string& name, const Ref<Framebuffer>& target);

// A pass whose shader declares an input that is not bound ends the process: the scene renderer
// cannot draw without it.
void ValidateAndBake(const Ref<MaterialPass>& pass);
void ValidateAndBake(const Ref<ComputePass>& pass);

Ref<Image2D> MakeImage(const std::string& name, ImageFormat format, ImageUsage usage, uint32_t width = 1, uint32_t height = 1);
// `pixels` (the whole top mip, or none for a zeroed texture) is uploaded from the caller's memory.
Ref<Texture2D> MakeTexture(const std::string& name, ImageFormat format, SamplerWrapMode wrap, SamplerFilterMode filter,
                           bool mips, bool storage, uint32_t width = 1, uint32_t height = 1, Buffer pixels = Buffer());
Ref<ImageView> MakeMipView(const Ref<Image2D>& image, uint32_t baseMip, uint32_t mipCount, const std::string& name);

} // namespace Tovin::SceneRendererBuild
