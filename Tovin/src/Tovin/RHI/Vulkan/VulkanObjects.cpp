/*
 * Implements the working parts of the Vulkan resource objects: image views made on demand, byte
 * offsets in staging memory, descriptor binding numbers, pipeline layouts and the release of
 * native handles. Vulkan calls go through the process-wide dispatch table, so the device functions
 * must be loaded before any of these objects is used or destroyed. Destructors reach the VkDevice
 * through the object's shared Context and do not wait for the GPU, so the last reference may go
 * only after the work using the object has finished.
 */
#include "Tovin/RHI/Vulkan/VulkanObjects.h"

#include <algorithm>

#include <vulkan/vulkan.hpp>

namespace rhi::vulkan {

namespace {

auto& Vk() { return VULKAN_HPP_DEFAULT_DISPATCHER; }

// Texture2D and dimensions not listed, Unknown among them, end up as a plain 2D view.
VkImageViewType ViewType(TextureDimension dimension)
{
    switch (dimension) {
    case TextureDimension::Texture1D: return VK_IMAGE_VIEW_TYPE_1D;
    case TextureDimension::Texture1DArray: return VK_IMAGE_VIEW_TYPE_1D_ARRAY;
    case TextureDimension::Texture2DArray: return VK_IMAGE_VIEW_TYPE_2D_ARRAY;
    case TextureDimension::TextureCube: return VK_IMAGE_VIEW_TYPE_CUBE;
    case TextureDimension::TextureCubeArray: return VK_IMAGE_VIEW_TYPE_CUBE_ARRAY;
    case TextureDimension::Texture3D: return VK_IMAGE_VIEW_TYPE_3D;
    default: return VK_IMAGE_VIEW_TYPE_2D;
    }
}

} // namespace

Texture::~Texture()
{
    // Views go first, since they refer to the image. They were made here, so they are destroyed
    // even when the image belongs to someone else.
    for (auto& [key, view] : m_Views)
        Vk().vkDestroyImageView(m_Context->device, view, nullptr);
    if (m_Owned && m_Image) {
        Vk().vkDestroyImage(m_Context->device, m_Image, nullptr);
        m_Context->Free(m_Memory, m_MemorySize, MemoryKind::Texture);
    }
}

VkImageView Texture::GetView(TextureSubresourceSet subresources, Format format, TextureDimension dimension, ViewUse use)
{
    // The range viewed never runs past the texture, whatever the caller's record says.
    const TextureSubresourceSet range = subresources.resolve(m_Desc);
    if (format == Format::UNKNOWN)
        format = m_Desc.format;
    // Without a requested dimension the texture's own is used. A cube view needs six faces, so a
    // range of 1 face of a cube becomes a 2D array view instead.
    if (dimension == TextureDimension::Unknown) {
        dimension = m_Desc.dimension;
        if (dimension == TextureDimension::TextureCube && range.numArraySlices < 6)
            dimension = TextureDimension::Texture2DArray;
    }
    // Attachments are rendered as 2D layers whatever the texture is: one cube face gives a 2D
    // view, four slices give a 2D array. A 2D view of several slices is widened too, because a
    // Vulkan 2D view holds exactly one layer.
    if (use == ViewUse::Attachment || (dimension == TextureDimension::Texture2D && range.numArraySlices > 1))
        dimension = range.numArraySlices > 1 ? TextureDimension::Texture2DArray : TextureDimension::Texture2D;
    // A texture described as plain 2D gets a plain 2D view even if an array was asked for.
    if (dimension == TextureDimension::Texture2DArray && m_Desc.dimension == TextureDimension::Texture2D)
        dimension = TextureDimension::Texture2D;
    // The key is built after the adjustments above, so different requests that settle on the same
    // view share it: Format::UNKNOWN and the texture's own format give one entry.
    const auto key = std::make_tuple(range.baseMipLevel, range.numMipLevels, range.baseArraySlice, range.numArraySlices,
                                     uint8_t(format), uint8_t(dimension), uint8_t(use));
    // Held until the new view is stored. Otherwise two threads could both miss and create the same
    // view, and the one that emplace rejects would leak.
    std::lock_guard lock(m_Mutex);
    if (auto found = m_Views.find(key); found != m_Views.end())
        return found->second;

    VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
    info.image = m_Image;
    info.viewType = ViewType(dimension);
    info.format = ToVkFormat(format);
    VkImageAspectFlags aspect = AspectOf(format);
    if (use != ViewUse::Attachment)
        aspect &= ~VK_IMAGE_ASPECT_STENCIL_BIT; // a sampled depth-stencil view reads depth
    // Storage and attachment views cover just the first mip of the range: with base mip 2 and 5
    // levels, a sampled view sees mips 2 to 6, an attachment mip 2 alone.
    info.subresourceRange = {aspect, range.baseMipLevel, use == ViewUse::Sampled ? range.numMipLevels : 1,
                             range.baseArraySlice, range.numArraySlices};
    // An sRGB view of a storage-capable texture may only sample (sRGB formats have no storage feature).
    VkImageViewUsageCreateInfo usage{VK_STRUCTURE_TYPE_IMAGE_VIEW_USAGE_CREATE_INFO};
    // A view inherits the image's usage unless told otherwise, so the narrower set is chained in.
    // The struct is declared outside this branch because info points to it until the create call.
    if (format != m_Desc.format && GetFormatInfo(format).isSRGB) {
        usage.usage = VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
        if (use == ViewUse::Attachment)
            usage.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
        info.pNext = &usage;
    }
    VkImageView view = VK_NULL_HANDLE;
    // A failure is not cached: the caller gets a null view and the next request tries again.
    if (!m_Context->Check(Vk().vkCreateImageView(m_Context->device, &info, nullptr, &view), "vkCreateImageView"))
        return VK_NULL_HANDLE;
    m_Views.emplace(key, view);
    return view;
}

// Skips whole slices, then the smaller mip numbers within the slice. If mips 0 and 1 take 64 and
// 16 bytes, a slice is 80 bytes, and mip 1 of slice 1 starts at 80 + 64 = 144. Neither argument is
// range-checked.
uint64_t StagingTexture::Offset(uint32_t mip, uint32_t slice) const
{
    uint64_t sliceSize = 0;
    for (uint32_t m = 0; m < m_Desc.mipLevels; ++m)
        sliceSize += MipByteSize(m_Desc, m);
    uint64_t offset = sliceSize * slice;
    for (uint32_t m = 0; m < mip; ++m)
        offset += MipByteSize(m_Desc, m);
    return offset;
}

StagingTexture::~StagingTexture()
{
    Vk().vkDestroyBuffer(m_Context->device, m_Buffer, nullptr);
    m_Context->Free(m_Memory, m_MemorySize, MemoryKind::Buffer);
}

Buffer::~Buffer()
{
    Vk().vkDestroyBuffer(m_Context->device, m_Buffer, nullptr);
    m_Context->Free(m_Memory, m_MemorySize, m_Kind);
}

Sampler::~Sampler() { Vk().vkDestroySampler(m_Context->device, m_Sampler, nullptr); }

Shader::~Shader() { Vk().vkDestroyShaderModule(m_Context->device, m_Module, nullptr); }

// Vulkan numbers the bindings of a set in one sequence, while slots count separately per kind, so
// the offsets keep kinds apart. With a shaderResource offset of 100, slot 3 of a texture SRV is
// binding 103. Types not listed, such as push constants, keep their bare slot.
uint32_t BindingLayout::BindingOf(const BindingLayoutItem& item) const
{
    const VulkanBindingOffsets& offsets = m_Desc.bindingOffsets;
    switch (item.type) {
    case ResourceType::Texture_SRV:
    case ResourceType::TypedBuffer_SRV:
    case ResourceType::StructuredBuffer_SRV:
    case ResourceType::RawBuffer_SRV: return item.slot + offsets.shaderResource;
    case ResourceType::Texture_UAV:
    case ResourceType::TypedBuffer_UAV:
    case ResourceType::StructuredBuffer_UAV:
    case ResourceType::RawBuffer_UAV: return item.slot + offsets.unorderedAccess;
    case ResourceType::ConstantBuffer:
    case ResourceType::VolatileConstantBuffer: return item.slot + offsets.constantBuffer;
    case ResourceType::Sampler: return item.slot + offsets.sampler;
    default: return item.slot;
    }
}

BindingLayout::~BindingLayout() { Vk().vkDestroyDescriptorSetLayout(m_Context->device, m_Layout, nullptr); }

// Destroying the pool also frees the descriptor set allocated from it, so m_Set needs no call of
// its own.
BindingSet::~BindingSet() { Vk().vkDestroyDescriptorPool(m_Context->device, m_Pool, nullptr); }

GraphicsPipeline::~GraphicsPipeline()
{
    Vk().vkDestroyPipeline(m_Context->device, m_Pipeline, nullptr);
    DestroyPipelineLayout(*m_Context, m_Layout);
}

ComputePipeline::~ComputePipeline()
{
    Vk().vkDestroyPipeline(m_Context->device, m_Pipeline, nullptr);
    DestroyPipelineLayout(*m_Context, m_Layout);
}

TimerQuery::~TimerQuery() { Vk().vkDestroyQueryPool(m_Context->device, m_Pool, nullptr); }

bool CreatePipelineLayout(Context& context, const BindingLayoutVector& layouts, PipelineLayout& out)
{
    std::vector<VkDescriptorSetLayout> sets;
    VkPushConstantRange range{};
    for (const BindingLayoutHandle& handle : layouts) {
        auto* layout = static_cast<BindingLayout*>(handle.Get());
        // A null entry still takes a place, or later sets would shift: in {A, null, B}, B must
        // stay set 2.
        sets.push_back(layout ? layout->m_Layout : context.emptySetLayout);
        if (!layout)
            continue;
        // There is one push range, starting at offset 0. If several items declare push constants,
        // the last one visited decides both size and stages.
        for (const BindingLayoutItem& item : layout->m_Desc.bindings)
            if (item.type == ResourceType::PushConstants) {
                // Visibility bits are taken over as Vulkan stage bits without translation, so the
                // two enums must have matching values.
                range.stageFlags = VkShaderStageFlags(layout->m_Desc.visibility) & VK_SHADER_STAGE_ALL;
                range.size = item.size;
            }
    }
    VkPipelineLayoutCreateInfo info{VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO};
    info.setLayoutCount = uint32_t(sets.size());
    info.pSetLayouts = sets.data();
    // Vulkan does not accept an empty range, so a size of 0 means that none is declared.
    info.pushConstantRangeCount = range.size ? 1 : 0;
    info.pPushConstantRanges = &range;
    // Kept because push commands must name the stages of the range they write.
    out.pushStages = range.stageFlags;
    out.pushSize = range.size;
    return context.Check(Vk().vkCreatePipelineLayout(context.device, &info, nullptr, &out.layout), "vkCreatePipelineLayout");
}

void DestroyPipelineLayout(Context& context, PipelineLayout& layout)
{
    Vk().vkDestroyPipelineLayout(context.device, layout.layout, nullptr);
    // Vulkan ignores a null handle on destruction, so a second call with the same struct does
    // nothing.
    layout.layout = VK_NULL_HANDLE;
}

} // namespace rhi::vulkan
