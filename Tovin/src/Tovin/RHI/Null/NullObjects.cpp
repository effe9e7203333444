#include "Tovin/RHI/Null/NullObjects.h"

#include "Tovin/RHI/Checks.h"

namespace rhi::null {

void TexelStore::Allocate(const TextureDesc& desc)
{
    subresources.resize(size_t(desc.arraySize) * desc.mipLevels);
    for (uint32_t slice = 0; slice < desc.arraySize; ++slice)
        for (uint32_t mip = 0; mip < desc.mipLevels; ++mip)
            At(desc, mip, slice).resize(MipByteSize(desc, mip));
}

BindingSet::BindingSet(const LiveCount& live, const BindingSetDesc& desc, IBindingLayout* layout)
    : m_Live(live), m_Desc(desc), m_Layout(layout)
{
    for (const BindingSetItem& item : desc.bindings)
        if (item.resourceHandle)
            m_References.emplace_back(item.resourceHandle);
}

Framebuffer::Framebuffer(const LiveCount& live, const FramebufferDesc& desc, const FramebufferInfo& info)
    : m_Live(live), m_Desc(desc), m_Info(info)
{
    for (const FramebufferAttachment& attachment : desc.colorAttachments)
        m_References.emplace_back(attachment.texture);
    if (desc.depthAttachment.texture)
        m_References.emplace_back(desc.depthAttachment.texture);
}

} // namespace rhi::null
