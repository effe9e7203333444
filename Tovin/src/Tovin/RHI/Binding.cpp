/*
 * Builds the entries of a binding set and tells whether a sampled view shares subresources with a
 * storage view of the same set. The public factories funnel into one base helper, with a texture
 * and a buffer helper on top, so that each entry starts from the struct's defaults and sets just
 * the fields its type uses. The type written there is the tag that later code relies on when it
 * casts the untyped resource pointer back to a texture, buffer or sampler.
 */
#include "Tovin/RHI/Binding.h"

namespace rhi {

// There is no default label, so a compiler can warn when a new enumerator has no case. A value
// outside the enumerators, such as 12, leaves the switch and gets the fallback text. The names end
// up in the error messages of CheckBindingSet.
const char* ToString(ResourceType type)
{
    switch (type) {
    case ResourceType::None: return "None";
    case ResourceType::Texture_SRV: return "Texture_SRV";
    case ResourceType::Texture_UAV: return "Texture_UAV";
    case ResourceType::TypedBuffer_SRV: return "TypedBuffer_SRV";
    case ResourceType::TypedBuffer_UAV: return "TypedBuffer_UAV";
    case ResourceType::StructuredBuffer_SRV: return "StructuredBuffer_SRV";
    case ResourceType::StructuredBuffer_UAV: return "StructuredBuffer_UAV";
    case ResourceType::RawBuffer_SRV: return "RawBuffer_SRV";
    case ResourceType::RawBuffer_UAV: return "RawBuffer_UAV";
    case ResourceType::ConstantBuffer: return "ConstantBuffer";
    case ResourceType::VolatileConstantBuffer: return "VolatileConstantBuffer";
    case ResourceType::Sampler: return "Sampler";
    case ResourceType::PushConstants: return "PushConstants";
    }
    return "<unknown>";
}

namespace {

BindingSetItem Make(uint32_t slot, ResourceType type, IResource* resource)
{
    BindingSetItem item;
    item.slot = slot;
    item.type = type;
    // This is a raw pointer, so the item itself keeps nothing alive; null is stored as it is.
    item.resourceHandle = resource;
    return item;
}

BindingSetItem MakeTexture(uint32_t slot, ResourceType type, ITexture* texture, Format format,
                           TextureSubresourceSet subresources, TextureDimension dimension)
{
    BindingSetItem item = Make(slot, type, texture);
    item.format = format;
    item.subresources = subresources;
    item.dimension = dimension;
    return item;
}

BindingSetItem MakeBuffer(uint32_t slot, ResourceType type, IBuffer* buffer, BufferRange range)
{
    BindingSetItem item = Make(slot, type, buffer);
    item.range = range;
    return item;
}

} // namespace

BindingSetItem BindingSetItem::Texture_SRV(uint32_t slot, ITexture* texture, Format format,
                                           TextureSubresourceSet subresources, TextureDimension dimension)
{
    return MakeTexture(slot, ResourceType::Texture_SRV, texture, format, subresources, dimension);
}

BindingSetItem BindingSetItem::Texture_UAV(uint32_t slot, ITexture* texture, Format format,
                                           TextureSubresourceSet subresources, TextureDimension dimension)
{
    return MakeTexture(slot, ResourceType::Texture_UAV, texture, format, subresources, dimension);
}

BindingSetItem BindingSetItem::RawBuffer_SRV(uint32_t slot, IBuffer* buffer, BufferRange range)
{
    return MakeBuffer(slot, ResourceType::RawBuffer_SRV, buffer, range);
}

BindingSetItem BindingSetItem::RawBuffer_UAV(uint32_t slot, IBuffer* buffer, BufferRange range)
{
    return MakeBuffer(slot, ResourceType::RawBuffer_UAV, buffer, range);
}

BindingSetItem BindingSetItem::ConstantBuffer(uint32_t slot, IBuffer* buffer, BufferRange range)
{
    return MakeBuffer(slot, ResourceType::ConstantBuffer, buffer, range);
}

BindingSetItem BindingSetItem::VolatileConstantBuffer(uint32_t slot, IBuffer* buffer)
{
    // The empty braces give the default range: offset 0 and a byteSize of ~0.
    return MakeBuffer(slot, ResourceType::VolatileConstantBuffer, buffer, {});
}

BindingSetItem BindingSetItem::Sampler(uint32_t slot, ISampler* sampler)
{
    return Make(slot, ResourceType::Sampler, sampler);
}

BindingSetItem BindingSetItem::PushConstants(uint32_t slot, uint32_t byteSize)
{
    BindingSetItem item = Make(slot, ResourceType::PushConstants, nullptr);
    // There is no resource to point at, so the byte count travels in the range, replacing the ~0
    // default.
    item.range.byteSize = byteSize;
    return item;
}

bool BindingSetDesc::storesThrough(const BindingSetItem& sampled) const
{
    // The type test comes first because it justifies the static_cast below; a null resource
    // overlaps nothing.
    if (sampled.type != ResourceType::Texture_SRV || !sampled.resourceHandle)
        return false;
    const TextureDesc& desc = static_cast<ITexture*>(sampled.resourceHandle)->getDesc();
    const TextureSubresourceSet a = sampled.subresources.resolve(desc);
    for (const BindingSetItem& item : bindings) {
        if (item.type != ResourceType::Texture_UAV || item.resourceHandle != sampled.resourceHandle)
            continue;
        // Both items name the same texture here, so one desc resolves both views and the ranges
        // can be compared directly.
        const TextureSubresourceSet b = item.subresources.resolve(desc);
        // Two half-open ranges meet when each starts before the other ends. A sampled view of mips
        // 0 to 3 (base 0, count 4) meets a storage view of mip 3, as 0 < 4 and 3 < 4, but not one
        // that starts at mip 4, as 4 < 4 fails.
        const bool mips =
            a.baseMipLevel < b.baseMipLevel + b.numMipLevels && b.baseMipLevel < a.baseMipLevel + a.numMipLevels;
        const bool slices = a.baseArraySlice < b.baseArraySlice + b.numArraySlices
            && b.baseArraySlice < a.baseArraySlice + a.numArraySlices;
        // A shared subresource needs both: views of the same mip in different slices are disjoint.
        if (mips && slices)
            return true;
    }
    return false;
}

} // namespace rhi
