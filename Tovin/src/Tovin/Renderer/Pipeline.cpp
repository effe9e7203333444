/*
 * Turns a pipeline specification into graphics pipelines of the rendering device. BuildDescription
 * gathers the shader stages, binding layouts, raster and depth state and vertex input; Invalidate
 * adds the blending of the target framebuffer and makes the main pipeline.
 * GetPipelineForFramebuffer returns that one for the target framebuffer and makes and caches a
 * variant for another. Invalidate empties this cache, so variants are rebuilt from the current
 * shader when next asked for. A pipeline the device refuses is logged and kept as a null handle.
 */
#include "Tovin/Renderer/Pipeline.h"

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/VulkanShader.h"

namespace Tovin {

namespace {
    // The Snorm types are stored as integers and reach the shader as floats from -1 to 1, whereas
    // the Int types arrive as integers. Matrix types have no single vertex format and come out as
    // UNKNOWN, as None does.
    rhi::Format AttributeFormat(ShaderDataType type)
    {
        switch (type) {
            case ShaderDataType::Float: return rhi::Format::R32_FLOAT;
            case ShaderDataType::Float2: return rhi::Format::RG32_FLOAT;
            case ShaderDataType::Float3: return rhi::Format::RGB32_FLOAT;
            case ShaderDataType::Float4:
            case ShaderDataType::Bool: return rhi::Format::RGBA32_FLOAT;
            case ShaderDataType::Int: return rhi::Format::R32_SINT;
            case ShaderDataType::Int2: return rhi::Format::RG32_SINT;
            case ShaderDataType::Int3: return rhi::Format::RGB32_SINT;
            case ShaderDataType::Int4: return rhi::Format::RGBA32_SINT;
            case ShaderDataType::Byte4Snorm: return rhi::Format::RGBA8_SNORM;
            case ShaderDataType::Short4Snorm: return rhi::Format::RGBA16_SNORM;
            default: return rhi::Format::UNKNOWN;
        }
    }

    rhi::PrimitiveType PrimitiveOf(PrimitiveTopology topology)
    {
        switch (topology) {
            case PrimitiveTopology::Lines: return rhi::PrimitiveType::LineList;
            case PrimitiveTopology::Triangles: return rhi::PrimitiveType::TriangleList;
            case PrimitiveTopology::TriangleStrip: return rhi::PrimitiveType::TriangleStrip;
            case PrimitiveTopology::TriangleFan: return rhi::PrimitiveType::TriangleFan;
            default: return rhi::PrimitiveType::PointList;
        }
    }

    // An operator without a case becomes Never, with which no fragment passes an enabled depth
    // test.
    rhi::ComparisonFunc ComparisonOf(DepthCompareOperator op)
    {
        switch (op) {
            case DepthCompareOperator::NotEqual: return rhi::ComparisonFunc::NotEqual;
            case DepthCompareOperator::Less: return rhi::ComparisonFunc::Less;
            case DepthCompareOperator::LessOrEqual: return rhi::ComparisonFunc::LessOrEqual;
            case DepthCompareOperator::Greater: return rhi::ComparisonFunc::Greater;
            case DepthCompareOperator::GreaterOrEqual: return rhi::ComparisonFunc::GreaterOrEqual;
            case DepthCompareOperator::Equal: return rhi::ComparisonFunc::Equal;
            case DepthCompareOperator::Always: return rhi::ComparisonFunc::Always;
            default: return rhi::ComparisonFunc::Never;
        }
    }

    // Adds one layout's elements to a list that several layouts share. Offsets count from the
    // start of a vertex in the layout's own buffer, and the stride and instancing of that buffer
    // are repeated in each of its attributes.
    void AppendAttributes(std::vector<rhi::VertexAttributeDesc>& attributes, const VertexBufferLayout& layout, uint32_t buffer)
    {
        for (const VertexBufferElement& element : layout.GetElements()) {
            // The limit applies to the list as a whole, not to one layout. Elements past it are
            // left out, so the layout appended last loses its attributes first.
            if (attributes.size() == rhi::MaxVertexAttributes)
                return;
            rhi::VertexAttributeDesc& attribute = attributes.emplace_back();
            attribute.name = element.Name;
            attribute.format = AttributeFormat(element.Type);
            attribute.bufferIndex = buffer;
            attribute.offset = element.Offset;
            attribute.elementStride = layout.GetStride();
            attribute.isInstanced = layout.IsInstanced();
        }
    }

    // Sets the factors for source and destination color; only the alpha mode also sets those for
    // the alpha channel, the others leave them as they are in the target.
    void SetBlendMode(rhi::BlendState::RenderTarget& target, FramebufferBlendMode mode)
    {
        switch (mode) {
            // The source replaces the destination, as if nothing were blended.
            case FramebufferBlendMode::OneZero:
                target.srcBlend = rhi::BlendFactor::One;
                target.destBlend = rhi::BlendFactor::Zero;
                break;
            // With additive blending, a source of 0.8 with alpha 0.25 over a destination of 0.4
            // gives 0.8 * 0.25 + 0.4 * 0.75 = 0.5.
            case FramebufferBlendMode::SrcAlphaOneMinusSrcAlpha:
                target.srcBlend = rhi::BlendFactor::SrcAlpha;
                target.destBlend = rhi::BlendFactor::InvSrcAlpha;
                target.srcBlendAlpha = rhi::BlendFactor::SrcAlpha;
                target.destBlendAlpha = rhi::BlendFactor::InvSrcAlpha;
                break;
            // Multiplies the destination by the source: 0.5 drawn over with 0.6 becomes 0.3, and
            // white leaves the image unchanged.
            case FramebufferBlendMode::ZeroSrcColor:
                target.srcBlend = rhi::BlendFactor::Zero;
                target.destBlend = rhi::BlendFactor::SrcColor;
                break;
            default: TV_CORE_VERIFY(false, "Invalid blend mode {}", uint32_t(mode));
        }
    }

    // The render targets' blending as the target framebuffer's specification asks for it.
    void SetBlendState(rhi::BlendState& blend, const Framebuffer& framebuffer)
    {
        const FramebufferSpecification& spec = framebuffer.GetSpecification();
        // A swap chain target gets plain alpha blending on its first render target, whatever the
        // specification says about Blend, BlendMode or its attachments.
        if (spec.SwapChainTarget) {
            rhi::BlendState::RenderTarget& target = blend.targets[0];
            target.blendEnable = true;
            target.srcBlend = rhi::BlendFactor::SrcAlpha;
            target.destBlend = rhi::BlendFactor::InvSrcAlpha;
            return;
        }
        // This switch covers the whole framebuffer: when it is off, the Blend of a single
        // attachment has no effect.
        if (!spec.Blend)
            return;
        for (uint32_t i = 0; i < framebuffer.GetColorAttachmentCount() && i < rhi::MaxRenderTargets; i++) {
            rhi::BlendState::RenderTarget& target = blend.targets[i];
            // Color attachment i is paired with entry i of the specification, so the color entries
            // have to come before a depth entry in that list. An index past its end leaves
            // blending off for that target.
            const FramebufferTextureSpecification* attachment = i < spec.Attachments.size() ? &spec.Attachments[i] : nullptr;
            target.blendEnable = attachment && attachment->Blend;
            // A mode set for the whole framebuffer wins over the attachments' own: with
            // ZeroSrcColor there, an attachment asking for OneZero is multiplied too. The result
            // must not be None, which SetBlendMode rejects, even for a target whose blending is
            // off.
            const FramebufferBlendMode mode = spec.BlendMode != FramebufferBlendMode::None
                                                  ? spec.BlendMode
                                                  : (attachment ? attachment->BlendMode : FramebufferBlendMode::None);
            SetBlendMode(target, mode);
        }
    }
}

// Sizes in bytes, tightly packed: Mat3 is 36, without the padding to four floats per column that
// uniform buffers use. None and unknown values give 0.
uint32_t ShaderDataTypeSize(ShaderDataType type)
{
    switch (type) {
        case ShaderDataType::Float: return 4;
        case ShaderDataType::Float2: return 4 * 2;
        case ShaderDataType::Float3: return 4 * 3;
        case ShaderDataType::Float4: return 4 * 4;
        case ShaderDataType::Mat3: return 4 * 3 * 3;
        case ShaderDataType::Mat4: return 4 * 4 * 4;
        case ShaderDataType::Int: return 4;
        case ShaderDataType::Int2: return 4 * 2;
        case ShaderDataType::Int3: return 4 * 3;
        case ShaderDataType::Int4: return 4 * 4;
        case ShaderDataType::Bool: return 1;
        case ShaderDataType::Byte4Snorm: return 4;
        case ShaderDataType::Short4Snorm: return 8;
        case ShaderDataType::None: break;
    }
    return 0;
}

// Lays the elements out one after another in the order given, with no padding between them. From a
// stride of 0, sizes 12, 12 and 8 get the offsets 0, 12 and 24 and leave a stride of 32, so the
// order must match the vertex data in memory.
VertexBufferLayout::VertexBufferLayout(std::initializer_list<VertexBufferElement> elements) : m_Elements(elements)
{
    for (VertexBufferElement& element : m_Elements) {
        element.Offset = m_Stride;
        m_Stride += element.Size;
    }
}

// The 64-bit FNV-1a hash over the pointer's eight bytes, lowest first. It hashes the address and
// not the framebuffer's content, so two framebuffers with equal settings have separate entries.
size_t Pipeline::PointerHash::operator()(const rhi::IFramebuffer* pointer) const
{
    uint64_t value = uint64_t(reinterpret_cast<uintptr_t>(pointer));
    uint64_t hash = 0xCBF29CE484222325ull;
    for (int i = 0; i < 8; i++) {
        hash ^= (value >> (8 * i)) & 0xFF;
        hash *= 0x100000001B3ull;
    }
    return size_t(hash);
}

Ref<Pipeline> Pipeline::Create(const PipelineSpecification& specification) { return Ref<Pipeline>::Create(specification); }

// Makes the pipeline before registering it, so the renderer learns of the shader dependency only
// once the handle has been made or its refusal reported.
Pipeline::Pipeline(const PipelineSpecification& specification) : m_Specification(specification)
{
    Invalidate();
    Renderer::RegisterShaderDependency(m_Specification.Shader, this);
}

Pipeline::~Pipeline() = default;

// Tells whether the line width is set while recording instead of being fixed in the pipeline.
// Wireframe counts as well, since its triangles are rasterized as lines.
bool Pipeline::IsDynamicLineWidth() const
{
    return m_Specification.Topology == PrimitiveTopology::Lines || m_Specification.Topology == PrimitiveTopology::LineStrip ||
           m_Specification.Wireframe;
}

// Describes what follows from the specification and the shader alone, reading the shader's current
// stages and layouts anew on each call. The blend state keeps its defaults here, because it
// depends on a framebuffer.
rhi::GraphicsPipelineDesc Pipeline::BuildDescription() const
{
    const PipelineSpecification& spec = m_Specification;
    rhi::GraphicsPipelineDesc desc;
    if (Ref<VulkanShader> shader = spec.Shader.As<VulkanShader>()) {
        for (const rhi::BindingLayoutHandle& layout : shader->GetBindingLayouts())
            desc.bindingLayouts.push_back(layout);
        const Shader::ShaderHandleMap& stages = shader->GetShaderHandles();
        // A stage the shader lacks leaves its handle null, as with a depth-only program that has
        // no pixel stage.
        if (auto it = stages.find(rhi::ShaderType::Vertex); it != stages.end())
            desc.VS = it->second;
        if (auto it = stages.find(rhi::ShaderType::Pixel); it != stages.end())
            desc.PS = it->second;
    }
    desc.primType = PrimitiveOf(spec.Topology);
    rhi::RasterState& raster = desc.renderState.rasterState;
    raster.cullMode = spec.BackfaceCulling ? rhi::RasterCullMode::Back : rhi::RasterCullMode::None;
    raster.fillMode = spec.Wireframe ? rhi::RasterFillMode::Wireframe : rhi::RasterFillMode::Solid;
    // Triangles wound counter-clockwise face the viewer, so with BackfaceCulling on the clockwise
    // ones are dropped.
    raster.frontCounterClockwise = true;
    rhi::DepthStencilState& depth = desc.renderState.depthStencilState;
    depth.depthTestEnable = spec.DepthTest;
    depth.depthWriteEnable = spec.DepthWrite;
    depth.depthFunc = ComparisonOf(spec.DepthOperator);
    depth.stencilEnable = false;
    desc.dynamicLineWidth = IsDynamicLineWidth();

    std::vector<rhi::VertexAttributeDesc> attributes;
    // Vertices come from buffer 0 and bone influences from buffer 1, and draws must bind their
    // buffers in these places. An empty bone layout adds nothing.
    AppendAttributes(attributes, spec.Layout, 0);
    AppendAttributes(attributes, spec.BoneInfluenceLayout, 1);
    // The input layout is made against the vertex shader, so desc.VS has to be filled in before
    // this step.
    if (rhi::IDevice* device = Renderer::GetDevice())
        desc.inputLayout = device->createInputLayout(attributes.data(), uint32_t(attributes.size()), desc.VS.Get());
    return desc;
}

// Makes the main pipeline again from the current specification and shader. It needs a device and a
// target framebuffer, and checks both before using them.
void Pipeline::Invalidate()
{
    TV_CORE_INFO_TAG("Renderer", "[Pipeline] Creating graphics pipeline: {}",
                     m_Specification.Shader ? m_Specification.Shader->GetName() : std::string());
    rhi::IDevice* device = Renderer::GetDevice();
    TV_CORE_VERIFY(device, "Pipeline '{}' needs a graphics device", m_Specification.DebugName);
    TV_CORE_VERIFY(m_Specification.TargetFramebuffer, "Pipeline '{}' has no target framebuffer", m_Specification.DebugName);
    rhi::GraphicsPipelineDesc desc = BuildDescription();
    SetBlendState(desc.renderState.blendState, *m_Specification.TargetFramebuffer);
    // The new handle replaces the old one even when it is null, so a refused rebuild does not go
    // on drawing with the previous pipeline.
    m_Handle = device->createGraphicsPipeline(desc, m_Specification.TargetFramebuffer->GetHandle());
    if (!m_Handle)
        ReportRefused(m_Specification.TargetFramebuffer->GetSpecification().DebugName);
    // The variants were built from the earlier shader stages and would go on using them if they
    // stayed in the cache.
    m_FramebufferVariants.clear();
}

// Works without a shader too, with an empty name and key 0. The key is printed as 0x and eight
// digits, so 0xabc reads 0x00000abc.
void Pipeline::ReportRefused(const std::string& target) const
{
    const Ref<Shader>& shader = m_Specification.Shader;
    TV_CORE_ERROR_TAG("Renderer", "Pipeline '{}' of program '{}' (key {:#010x}) for '{}' could not be made: what it draws is skipped",
                      m_Specification.DebugName, shader ? shader->GetName() : std::string(), shader ? shader->GetHash() : 0u,
                      target);
}

rhi::GraphicsPipelineHandle Pipeline::GetPipelineForFramebuffer(rhi::IFramebuffer* framebuffer)
{
    TV_CORE_VERIFY(framebuffer);
    // The target framebuffer uses the main pipeline and never enters the cache. The result is null
    // if that pipeline was refused, so callers have to check it.
    if (m_Specification.TargetFramebuffer && m_Specification.TargetFramebuffer->GetHandle() == framebuffer)
        return m_Handle;
    if (auto it = m_FramebufferVariants.find(framebuffer); it != m_FramebufferVariants.end())
        return it->second;
    rhi::GraphicsPipelineDesc desc = BuildDescription();
    // A pipeline fits only framebuffers compatible with the one it was made for, such as in their
    // attachment formats, hence one variant per framebuffer.
    rhi::GraphicsPipelineHandle variant = Renderer::GetDevice()->createGraphicsPipeline(desc, framebuffer);
    if (!variant)
        ReportRefused("another framebuffer");
    // A refused variant is stored as null too, so later calls find it and neither retry the
    // creation nor repeat the error until Invalidate clears the cache.
    m_FramebufferVariants[framebuffer] = variant;
    return variant;
}

} // namespace Tovin
