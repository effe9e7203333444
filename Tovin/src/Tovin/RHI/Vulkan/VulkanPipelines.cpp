/*
 * Translates the engine's pipeline descriptions into Vulkan create structures and builds graphics
 * and compute pipelines from them. Both create methods run in the same order: check the shaders,
 * check the binding layouts, make the pipeline object, create its layout, then create the Vulkan
 * pipeline into that object. The first failing step returns null. The small conversion helpers
 * above them hold no state, and everything shared comes from the device's context: limits, message
 * callback and device handle.
 */
#include <vulkan/vulkan.hpp>

#include "Tovin/RHI/Vulkan/VulkanDeviceImpl.h"

namespace rhi::vulkan {

namespace {

// Both create calls go through Vulkan-Hpp's default dispatcher. If that is the dynamic kind, its
// function pointers must be loaded before a pipeline is created.
auto& Vk() { return VULKAN_HPP_DEFAULT_DISPATCHER; }

VkBlendFactor ToVk(BlendFactor factor)
{
    switch (factor) {
    case BlendFactor::Zero: return VK_BLEND_FACTOR_ZERO;
    case BlendFactor::One: return VK_BLEND_FACTOR_ONE;
    case BlendFactor::SrcColor: return VK_BLEND_FACTOR_SRC_COLOR;
    case BlendFactor::InvSrcColor: return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return VK_BLEND_FACTOR_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha: return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha: return VK_BLEND_FACTOR_DST_ALPHA;
    case BlendFactor::InvDstAlpha: return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DstColor: return VK_BLEND_FACTOR_DST_COLOR;
    case BlendFactor::InvDstColor: return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    }
    // Reached only by a value outside the cases above; there is no default label, so a compiler
    // can warn when a new enumerator is left out.
    return VK_BLEND_FACTOR_ONE;
}

VkBlendOp ToVk(BlendOp op)
{
    switch (op) {
    case BlendOp::Subtract: return VK_BLEND_OP_SUBTRACT;
    case BlendOp::ReverseSubtract: return VK_BLEND_OP_REVERSE_SUBTRACT;
    case BlendOp::Min: return VK_BLEND_OP_MIN;
    case BlendOp::Max: return VK_BLEND_OP_MAX;
    // Plain addition lands here together with any value not listed.
    default: return VK_BLEND_OP_ADD;
    }
}

// A bare cast, so ComparisonFunc must keep VkCompareOp's numbering: never 0, less 1, equal 2,
// less-or-equal 3, greater 4, not-equal 5, greater-or-equal 6, always 7. Reordering the enum would
// silently change depth tests.
VkCompareOp ToVk(ComparisonFunc func) { return VkCompareOp(uint32_t(func)); }

VkPrimitiveTopology ToVk(PrimitiveType type)
{
    switch (type) {
    case PrimitiveType::PointList: return VK_PRIMITIVE_TOPOLOGY_POINT_LIST;
    case PrimitiveType::LineList: return VK_PRIMITIVE_TOPOLOGY_LINE_LIST;
    case PrimitiveType::LineStrip: return VK_PRIMITIVE_TOPOLOGY_LINE_STRIP;
    case PrimitiveType::TriangleStrip: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_FAN;
    // Every type not listed above is drawn as a triangle list.
    default: return VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
    }
}

// The result borrows the entry name's characters from the shader, so the shader must stay alive
// and unchanged until the create call returns. shaderType is cast, not mapped: it has to hold
// exactly one bit, with Vulkan's value for that stage.
VkPipelineShaderStageCreateInfo Stage(const Shader* shader)
{
    VkPipelineShaderStageCreateInfo stage{VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO};
    stage.stage = VkShaderStageFlagBits(shader->m_Desc.shaderType);
    stage.module = shader->m_Module;
    stage.pName = shader->m_Desc.entryName.c_str();
    return stage;
}

} // namespace

// The framebuffer supplies only attachment formats here, not images.
GraphicsPipelineHandle Device::createGraphicsPipeline(const GraphicsPipelineDesc& desc, IFramebuffer* fb)
{
    Context& c = *m_Context;
    if (!fb || !desc.VS) {
        Report(c.callback, MessageSeverity::Error, "createGraphicsPipeline: a vertex shader and a framebuffer are needed");
        return nullptr;
    }
    // Comes before any Vulkan object is made, so a refused layout list leaves nothing to undo.
    if (!CheckPipelineLayouts(c.callback, "createGraphicsPipeline", desc.bindingLayouts, c.limits))
        return nullptr;
    const FramebufferInfo& info = fb->getFramebufferInfo();
    auto pipeline = MakeRef<GraphicsPipeline>(m_Context, desc, info);
    if (!CreatePipelineLayout(c, desc.bindingLayouts, pipeline->m_Layout))
        return nullptr;

    std::vector<VkPipelineShaderStageCreateInfo> stages{Stage(static_cast<Shader*>(desc.VS.Get()))};
    // The pixel shader is optional; a depth-only pass runs with the vertex stage alone.
    if (desc.PS)
        stages.push_back(Stage(static_cast<Shader*>(desc.PS.Get())));

    std::vector<VkVertexInputBindingDescription> bindings;
    std::vector<VkVertexInputAttributeDescription> attributes;
    if (desc.inputLayout) {
        uint32_t location = 0;
        for (const VertexAttributeDesc& attribute : desc.inputLayout->getAttributes()) {
            // Vulkan wants one description per buffer binding, while several attributes may share
            // a buffer. The first attribute naming a buffer sets its stride and step rate; those
            // values on later attributes of the same buffer are not read.
            auto found = std::find_if(bindings.begin(), bindings.end(),
                                      [&](const auto& b) { return b.binding == attribute.bufferIndex; });
            if (found == bindings.end())
                bindings.push_back({attribute.bufferIndex, attribute.elementStride,
                                    attribute.isInstanced ? VK_VERTEX_INPUT_RATE_INSTANCE : VK_VERTEX_INPUT_RATE_VERTEX});
            const uint32_t size = GetFormatInfo(attribute.format).bytesPerBlock;
            // Each array element takes its own location, and numbering runs on across attributes
            // in layout order, which the shader's inputs must follow. A 16-byte format with
            // arraySize 4 and offset 0 as the first attribute fills locations 0 to 3 at offsets 0,
            // 16, 32 and 48. An arraySize of 0 would take no location.
            for (uint32_t element = 0; element < attribute.arraySize; ++element)
                attributes.push_back({location++, attribute.bufferIndex, ToVkFormat(attribute.format),
                                      attribute.offset + element * size});
        }
    }
    VkPipelineVertexInputStateCreateInfo vertexInput{VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO};
    vertexInput.vertexBindingDescriptionCount = uint32_t(bindings.size());
    vertexInput.pVertexBindingDescriptions = bindings.data();
    vertexInput.vertexAttributeDescriptionCount = uint32_t(attributes.size());
    vertexInput.pVertexAttributeDescriptions = attributes.data();

    VkPipelineInputAssemblyStateCreateInfo assembly{VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO};
    assembly.topology = ToVk(desc.primType);
    VkPipelineViewportStateCreateInfo viewport{VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO};
    // Only the counts are given; the rectangles are dynamic state, so their pointers may stay
    // null.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;

    const RasterState& raster = desc.renderState.rasterState;
    VkPipelineRasterizationStateCreateInfo rasterization{VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO};
    // Line mode needs the device's fillModeNonSolid feature.
    rasterization.polygonMode = raster.fillMode == RasterFillMode::Wireframe ? VK_POLYGON_MODE_LINE : VK_POLYGON_MODE_FILL;
    rasterization.cullMode = raster.cullMode == RasterCullMode::Back    ? VK_CULL_MODE_BACK_BIT
                             : raster.cullMode == RasterCullMode::Front ? VK_CULL_MODE_FRONT_BIT
                                                                        : VK_CULL_MODE_NONE;
    // The viewport is flipped, so the winding Vulkan sees is the winding on the image.
    rasterization.frontFace = raster.frontCounterClockwise ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
    // In core Vulkan, turning depth clamping on is what turns near and far clipping off, hence the
    // negation. Clamping needs the depthClamp feature.
    rasterization.depthClampEnable = !raster.depthClipEnable;
    rasterization.lineWidth = 1.f;

    VkPipelineMultisampleStateCreateInfo multisample{VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO};
    // Attachments used with this pipeline must be single-sampled.
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;

    const DepthStencilState& ds = desc.renderState.depthStencilState;
    VkPipelineDepthStencilStateCreateInfo depthStencil{VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO};
    // Without a depth attachment, both testing and writing are forced off whatever the description
    // asks. Stencil testing stays off in either case, because its fields keep their zero values.
    const bool hasDepth = info.depthFormat != Format::UNKNOWN;
    depthStencil.depthTestEnable = hasDepth && ds.depthTestEnable;
    depthStencil.depthWriteEnable = hasDepth && ds.depthWriteEnable;
    depthStencil.depthCompareOp = ToVk(ds.depthFunc);

    std::vector<VkPipelineColorBlendAttachmentState> blends;
    for (size_t i = 0; i < info.colorFormats.size(); ++i) {
        // Blend targets pair with color attachments by index, so targets needs an entry for each
        // color format. The write mask is cast, so its bits must be Vulkan's: red 1, green 2, blue
        // 4, alpha 8.
        const BlendState::RenderTarget& target = desc.renderState.blendState.targets[i];
        blends.push_back({target.blendEnable, ToVk(target.srcBlend), ToVk(target.destBlend), ToVk(target.blendOp),
                          ToVk(target.srcBlendAlpha), ToVk(target.destBlendAlpha), ToVk(target.blendOpAlpha),
                          VkColorComponentFlags(target.colorWriteMask)});
    }
    VkPipelineColorBlendStateCreateInfo blend{VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO};
    blend.attachmentCount = uint32_t(blends.size());
    blend.pAttachments = blends.data();

    // Whatever is listed here has to be set in the command buffer before drawing. With a dynamic
    // line width, the 1.0 given above is ignored.
    std::vector<VkDynamicState> dynamics{VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
    if (desc.dynamicLineWidth)
        dynamics.push_back(VK_DYNAMIC_STATE_LINE_WIDTH);
    VkPipelineDynamicStateCreateInfo dynamic{VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO};
    dynamic.dynamicStateCount = uint32_t(dynamics.size());
    dynamic.pDynamicStates = dynamics.data();

    std::vector<VkFormat> colorFormats;
    for (Format format : info.colorFormats)
        colorFormats.push_back(ToVkFormat(format));
    // Takes the place of a render pass: these formats must match the attachments that rendering
    // begins with.
    VkPipelineRenderingCreateInfo rendering{VK_STRUCTURE_TYPE_PIPELINE_RENDERING_CREATE_INFO};
    rendering.colorAttachmentCount = uint32_t(colorFormats.size());
    rendering.pColorAttachmentFormats = colorFormats.data();
    rendering.depthAttachmentFormat = hasDepth ? ToVkFormat(info.depthFormat) : VK_FORMAT_UNDEFINED;
    // A combined format such as depth plus stencil is named in both fields; a depth-only one
    // leaves stencil undefined.
    rendering.stencilAttachmentFormat =
        hasDepth && GetFormatInfo(info.depthFormat).hasStencil ? ToVkFormat(info.depthFormat) : VK_FORMAT_UNDEFINED;

    // The rendering structure is chained through pNext and renderPass stays null, which selects
    // dynamic rendering. The structures and vectors pointed to from here are locals, so they must
    // not be resized or go out of scope before the create call.
    VkGraphicsPipelineCreateInfo create{VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO, &rendering};
    create.stageCount = uint32_t(stages.size());
    create.pStages = stages.data();
    create.pVertexInputState = &vertexInput;
    create.pInputAssemblyState = &assembly;
    create.pViewportState = &viewport;
    create.pRasterizationState = &rasterization;
    create.pMultisampleState = &multisample;
    create.pDepthStencilState = &depthStencil;
    create.pColorBlendState = &blend;
    create.pDynamicState = &dynamic;
    create.layout = pipeline->m_Layout.layout;
    // No pipeline cache is passed, so nothing compiled earlier is offered for reuse.
    if (!c.Check(Vk().vkCreateGraphicsPipelines(c.device, VK_NULL_HANDLE, 1, &create, nullptr, &pipeline->m_Pipeline),
                 "vkCreateGraphicsPipelines"))
        return nullptr;
    return GraphicsPipelineHandle(pipeline.Get());
}

// Needs no framebuffer or fixed-function state: one shader stage and a layout are the whole
// description.
ComputePipelineHandle Device::createComputePipeline(const ComputePipelineDesc& desc)
{
    Context& c = *m_Context;
    if (!desc.CS) {
        Report(c.callback, MessageSeverity::Error, "createComputePipeline: no compute shader");
        return nullptr;
    }
    if (!CheckPipelineLayouts(c.callback, "createComputePipeline", desc.bindingLayouts, c.limits))
        return nullptr;
    auto pipeline = MakeRef<ComputePipeline>(m_Context, desc);
    if (!CreatePipelineLayout(c, desc.bindingLayouts, pipeline->m_Layout))
        return nullptr;
    VkComputePipelineCreateInfo create{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
    create.stage = Stage(static_cast<Shader*>(desc.CS.Get()));
    create.layout = pipeline->m_Layout.layout;
    if (!c.Check(Vk().vkCreateComputePipelines(c.device, VK_NULL_HANDLE, 1, &create, nullptr, &pipeline->m_Pipeline),
                 "vkCreateComputePipelines"))
        return nullptr;
    return ComputePipelineHandle(pipeline.Get());
}

} // namespace rhi::vulkan
