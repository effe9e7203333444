/*
 * Turns short argument lists into the specification objects that pipelines, passes, images,
 * textures and mip views are created from. Pipelines come first, since a material or compute pass
 * is made around an existing one, while a render pass takes its framebuffer directly. The Make
 * functions for passes neither validate nor bake; the caller binds the inputs in between and then
 * calls ValidateAndBake. Nothing is kept here between calls.
 */
#include "Tovin/Renderer/SceneRenderer/SceneRendererBuild.h"

#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ShaderLibrary.h"

namespace Tovin::SceneRendererBuild {

// Looked up by name on each call, so the shader has to be in the renderer's library before a
// pipeline that uses it is made.
Ref<Shader> GetShader(const std::string& name) { return Renderer::GetShaderLibrary()->Get(name); }

Ref<Pipeline> MakePipeline(const std::string& name, const std::string& shader, const Ref<Framebuffer>& target,
                           const VertexBufferLayout& layout, const PipelineState& state)
{
    PipelineSpecification specification;
    specification.Shader = GetShader(shader);
    specification.TargetFramebuffer = target;
    specification.Layout = layout;
    // The pointer is read only during this call, and null leaves the specification's own default,
    // as for a mesh without bones.
    if (state.BoneInfluenceLayout)
        specification.BoneInfluenceLayout = *state.BoneInfluenceLayout;
    // Topology is fixed for every pipeline made here; PipelineState offers no way to change it,
    // only to draw the triangles as wireframe.
    specification.Topology = PrimitiveTopology::Triangles;
    specification.DepthOperator = state.DepthOperator;
    specification.BackfaceCulling = state.BackfaceCulling;
    specification.DepthTest = state.DepthTest;
    specification.DepthWrite = state.DepthWrite;
    specification.Wireframe = state.Wireframe;
    specification.LineWidth = state.LineWidth;
    specification.DebugName = name;
    return Pipeline::Create(specification);
}

Ref<MaterialPass> MakeMaterialPass(const std::string& name, const Ref<Pipeline>& pipeline)
{
    return MaterialPass::Create({pipeline, name, std::nullopt});
}

Ref<ComputePass> MakeComputePass(const std::string& name, const Ref<PipelineCompute>& pipeline)
{
    return ComputePass::Create({pipeline, name, std::nullopt});
}

Ref<RenderPass> MakeRenderPass(const std::string& name, const Ref<Framebuffer>& target)
{
    return RenderPass::Create({target, name, std::nullopt});
}

void ValidateAndBake(const Ref<MaterialPass>& pass)
{
    // Validation comes before baking, so a pass with an unbound input stops here with its debug
    // name in the message and is never baked.
    TV_CORE_VERIFY(pass->Validate(), "SceneRenderer: material pass '{}' has unbound inputs", pass->GetSpecification().DebugName);
    pass->Bake();
}

void ValidateAndBake(const Ref<ComputePass>& pass)
{
    TV_CORE_VERIFY(pass->Validate(), "SceneRenderer: compute pass '{}' has unbound inputs", pass->GetSpecification().DebugName);
    pass->Bake();
}

Ref<Image2D> MakeImage(const std::string& name, ImageFormat format, ImageUsage usage, uint32_t width, uint32_t height)
{
    ImageSpecification specification;
    specification.DebugName = name;
    specification.Format = format;
    specification.Usage = usage;
    specification.Width = width;
    specification.Height = height;
    Ref<Image2D> image = Ref<Image2D>::Create(specification);
    // Invalidate runs after the whole specification is filled in, so callers receive the image
    // with this step already done.
    image->Invalidate();
    return image;
}

Ref<Texture2D> MakeTexture(const std::string& name, ImageFormat format, SamplerWrapMode wrap, SamplerFilterMode filter,
                           bool mips, bool storage, uint32_t width, uint32_t height, Buffer pixels)
{
    TextureSpecification specification;
    specification.DebugName = name;
    specification.Format = format;
    specification.Width = width;
    specification.Height = height;
    specification.SamplerWrap = wrap;
    specification.SamplerFilter = filter;
    specification.GenerateMips = mips;
    specification.Storage = storage;
    return Ref<Texture2D>::Create(specification, pixels);
}

Ref<ImageView> MakeMipView(const Ref<Image2D>& image, uint32_t baseMip, uint32_t mipCount, const std::string& name)
{
    ImageViewSpecification specification;
    specification.Image = image;
    // The view covers mipCount levels counted from baseMip: a base of 2 with a count of 3 spans
    // mips 2, 3 and 4. One level per view takes a count of 1.
    specification.BaseMip = baseMip;
    specification.MipCount = mipCount;
    specification.DebugName = name;
    return Ref<ImageView>::Create(specification);
}

} // namespace Tovin::SceneRendererBuild
