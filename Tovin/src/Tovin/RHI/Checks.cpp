/*
 * Tests the arguments of device and command-list calls against descriptors and device limits, and
 * works out mip sizes. A check stops at the first rule broken, reports it through the callback and
 * returns false, so later tests may rely on what earlier ones established, such as a non-null
 * pointer or a confirmed resource type. Nothing is kept between calls; the one output besides the
 * result is the framebuffer info that CheckFramebuffer fills. The creation checks look at one
 * object, while the binding-set, pipeline and copy checks compare several with each other.
 */
#include "Tovin/RHI/Checks.h"

#include <algorithm>
#include <bit>

#include "Tovin/RHI/SpirvHeader.h"

namespace rhi {

namespace {

constexpr MessageSeverity Error = MessageSeverity::Error;

// Length of the full mip chain, down to 1x1. The bit width of the largest extent gives it: 256x64
// yields 9 levels (256, 128, ... 1), and 300 also yields 9. Depth counts only for 3D textures,
// since only there does it shrink with the mips.
uint32_t MaxMips(const TextureDesc& desc)
{
    const uint32_t largest = std::max({desc.width, desc.height, desc.dimension == TextureDimension::Texture3D ? desc.depth : 1u});
    return uint32_t(std::bit_width(largest));
}

// Slot and type must both match, so one slot number can be declared once as an SRV and once as a
// UAV without confusion. The result points into the layout's own vector and is valid only while
// that stays unchanged.
const BindingLayoutItem* FindItem(const BindingLayoutDesc& layout, uint32_t slot, ResourceType type)
{
    for (const BindingLayoutItem& item : layout.bindings)
        if (item.slot == slot && item.type == type)
            return &item;
    return nullptr;
}

bool IsTextureType(ResourceType type) { return type == ResourceType::Texture_SRV || type == ResourceType::Texture_UAV; }

// Sampler, PushConstants and None belong to neither this group nor the texture group, so
// CheckBindingSet handles them apart.
bool IsBufferType(ResourceType type)
{
    return type == ResourceType::RawBuffer_SRV || type == ResourceType::RawBuffer_UAV ||
           type == ResourceType::ConstantBuffer || type == ResourceType::VolatileConstantBuffer ||
           type == ResourceType::StructuredBuffer_SRV || type == ResourceType::StructuredBuffer_UAV ||
           type == ResourceType::TypedBuffer_SRV || type == ResourceType::TypedBuffer_UAV;
}

} // namespace

// The quotes are part of the result, so message formats must not add their own.
std::string DescribeName(const std::string& debugName)
{
    return debugName.empty() ? std::string("<unnamed>") : "'" + debugName + "'";
}

// Each level halves the size, rounding down, and never drops below 1: 5 becomes 2 at mip 1 and 1
// at mip 3. The shift is capped at 31 because shifting a 32-bit value by 32 or more is undefined.
uint32_t MipExtent(uint32_t size, uint32_t mipLevel) { return std::max(size >> std::min(mipLevel, 31u), 1u); }

uint64_t MipByteSize(const TextureDesc& desc, uint32_t mipLevel)
{
    const uint64_t depth = desc.dimension == TextureDimension::Texture3D ? MipExtent(desc.depth, mipLevel) : 1;
    // The first factor is widened so that the whole product is computed in 64 bits. For a 256x128
    // 2D texture with 4 bytes per block, mip 2 gives 64 * 32 * 1 * 4 = 8192.
    return uint64_t(MipExtent(desc.width, mipLevel)) * MipExtent(desc.height, mipLevel) * depth *
           GetFormatInfo(desc.format).bytesPerBlock;
}

bool CheckTextureDesc(IMessageCallback* callback, const TextureDesc& desc)
{
    const std::string name = DescribeName(desc.debugName);
    if (desc.format == Format::UNKNOWN || GetFormatInfo(desc.format).bytesPerBlock == 0) {
        Report(callback, Error, "createTexture: texture {} has no known format ({})", name, int(desc.format));
        return false;
    }
    // Zeros must be caught here, as the tests below would let some of them through: 0 mips is not
    // above the maximum, and 0 slices is a multiple of 6.
    if (desc.width == 0 || desc.height == 0 || desc.depth == 0 || desc.arraySize == 0 || desc.mipLevels == 0) {
        Report(callback, Error, "createTexture: texture {} has a zero size ({}x{}x{}, {} slices, {} mips)", name,
               desc.width, desc.height, desc.depth, desc.arraySize, desc.mipLevels);
        return false;
    }
    if (desc.mipLevels > MaxMips(desc)) {
        Report(callback, Error, "createTexture: texture {} asks for {} mips, at most {} fit {}x{}", name,
               desc.mipLevels, MaxMips(desc), desc.width, desc.height);
        return false;
    }
    // For cubes arraySize counts faces: 6 is one cube, 12 is two, and 8 is refused.
    if (desc.dimension == TextureDimension::TextureCube && desc.arraySize % 6 != 0) {
        Report(callback, Error, "createTexture: cube texture {} has {} slices, not a multiple of 6", name,
               desc.arraySize);
        return false;
    }
    if (desc.sampleCount != 1) {
        Report(callback, Error, "createTexture: texture {} asks for {} samples; only 1 is supported", name,
               desc.sampleCount);
        return false;
    }
    return true;
}

bool CheckSamplerDesc(IMessageCallback* callback, const SamplerDesc& desc, const DeviceLimits& limits)
{
    // Only these two reductions depend on the device feature; samplers with another reduction type
    // pass on every device.
    const bool minMax = desc.reductionType == SamplerReductionType::Minimum ||
                        desc.reductionType == SamplerReductionType::Maximum;
    if (minMax && !limits.samplerFilterMinmax) {
        Report(callback, Error, "createSampler: sampler with {} reduction needs samplerFilterMinmax, which the device lacks",
               desc.reductionType == SamplerReductionType::Minimum ? "Minimum" : "Maximum");
        return false;
    }
    return true;
}

bool CheckBufferDesc(IMessageCallback* callback, const BufferDesc& desc)
{
    if (desc.byteSize == 0) {
        Report(callback, Error, "createBuffer: buffer {} has size 0", DescribeName(desc.debugName));
        return false;
    }
    return true;
}

bool CheckShaderCode(IMessageCallback* callback, const ShaderDesc& desc, const void* code, size_t byteSize)
{
    // An empty description means that no fault was found. Only what the header check looks at is
    // judged here, not the instructions that follow.
    const std::string fault = DescribeSpirvHeaderFault(code, byteSize);
    if (!fault.empty())
        Report(callback, Error, "createShader: shader {} is not a SPIR-V module: {}", DescribeName(desc.debugName), fault);
    return fault.empty();
}

bool CheckMapBuffer(IMessageCallback* callback, IBuffer* buffer, CpuAccessMode access)
{
    if (!buffer) {
        Report(callback, Error, "mapBuffer: no buffer");
        return false;
    }
    const BufferDesc& desc = buffer->getDesc();
    // Either side can fail the call: a buffer created without CPU access, or a request that names
    // no access. Both give the same message.
    if (desc.cpuAccess == CpuAccessMode::None || access == CpuAccessMode::None) {
        Report(callback, Error, "mapBuffer: buffer {} was not created with CPU access", DescribeName(desc.debugName));
        return false;
    }
    return true;
}

bool CheckInputLayout(IMessageCallback* callback, const VertexAttributeDesc* attributes, uint32_t count)
{
    // The count is tested before the loop reads the array. A count of 0 passes without touching
    // the pointer, so it may be null then.
    if (count > MaxVertexAttributes) {
        Report(callback, Error, "createInputLayout: {} attributes, at most {}", count, MaxVertexAttributes);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (GetFormatInfo(attributes[i].format).bytesPerBlock == 0) {
            Report(callback, Error, "createInputLayout: attribute '{}' has no known format", attributes[i].name);
            return false;
        }
    }
    return true;
}

bool CheckBindingLayout(IMessageCallback* callback, const BindingLayoutDesc& desc, const DeviceLimits& limits)
{
    // Counted over the whole layout and judged after the loop, so a bad item is reported before a
    // surplus of ranges.
    int pushRanges = 0;
    for (const BindingLayoutItem& item : desc.bindings) {
        if (item.type == ResourceType::PushConstants) {
            ++pushRanges;
            // For push constants size is a byte count, not an array length. With a limit of 128,
            // sizes 4 and 128 pass while 126 and 132 fail; 0 needs its own test because it is a
            // multiple of 4.
            if (item.size == 0 || item.size > limits.maxPushConstantsSize || item.size % 4 != 0) {
                Report(callback, Error,
                       "createBindingLayout: push constants of {} bytes at slot {}; the device allows multiples of 4 up to {}",
                       item.size, item.slot, limits.maxPushConstantsSize);
                return false;
            }
        } else if (item.type == ResourceType::None || item.size == 0) {
            Report(callback, Error, "createBindingLayout: slot {} has no type or size", item.slot);
            return false;
        }
    }
    if (pushRanges > 1) {
        Report(callback, Error, "createBindingLayout: {} push-constant ranges, at most 1", pushRanges);
        return false;
    }
    return true;
}

// Checks each item given against the layout. The reverse is not tested: a slot that the layout
// declares but the set leaves out raises no error here.
bool CheckBindingSet(IMessageCallback* callback, const BindingSetDesc& desc, IBindingLayout* layout)
{
    if (!layout) {
        Report(callback, Error, "createBindingSet: no binding layout");
        return false;
    }
    const BindingLayoutDesc& layoutDesc = layout->getDesc();
    for (const BindingSetItem& item : desc.bindings) {
        const BindingLayoutItem* declared = FindItem(layoutDesc, item.slot, item.type);
        if (!declared) {
            Report(callback, Error, "createBindingSet: the layout has no {} at slot {}", ToString(item.type), item.slot);
            return false;
        }
        // An array declared with size 4 accepts elements 0 to 3. Push constants are left out
        // because their declared size is in bytes, not elements.
        if (item.type != ResourceType::PushConstants && item.arrayElement >= declared->size) {
            Report(callback, Error, "createBindingSet: element {} of {} slot {} is past its {} elements",
                   item.arrayElement, ToString(item.type), item.slot, declared->size);
            return false;
        }
        // A dynamic_cast of null also yields null, so the last condition keeps a null resource
        // from being reported as the wrong kind. Null therefore passes this test and the two like
        // it below.
        if (IsTextureType(item.type) && !dynamic_cast<ITexture*>(item.resourceHandle) && item.resourceHandle) {
            Report(callback, Error, "createBindingSet: {} slot {} is not given a texture", ToString(item.type), item.slot);
            return false;
        }
        if (IsBufferType(item.type) && !dynamic_cast<IBuffer*>(item.resourceHandle) && item.resourceHandle) {
            Report(callback, Error, "createBindingSet: {} slot {} is not given a buffer", ToString(item.type), item.slot);
            return false;
        }
        if (item.type == ResourceType::Sampler && !dynamic_cast<ISampler*>(item.resourceHandle) && item.resourceHandle) {
            Report(callback, Error, "createBindingSet: Sampler slot {} is not given a sampler", item.slot);
            return false;
        }
        // UNKNOWN in the item requests no format of its own, so there is nothing to compare. The
        // static_cast is valid because the texture test above has already confirmed the object's
        // type.
        if (IsTextureType(item.type) && item.resourceHandle && item.format != Format::UNKNOWN) {
            const TextureDesc& td = static_cast<ITexture*>(item.resourceHandle)->getDesc();
            // A differing view format is accepted only when the texture was created typeless.
            if (item.format != td.format && !td.isTypeless) {
                Report(callback, Error, "createBindingSet: texture {} is viewed as {} at {} slot {} but was not created typeless",
                       DescribeName(td.debugName), GetFormatInfo(item.format).name, ToString(item.type), item.slot);
                return false;
            }
        }
        if (item.type == ResourceType::Texture_UAV && item.resourceHandle &&
            !static_cast<ITexture*>(item.resourceHandle)->getDesc().isUAV) {
            Report(callback, Error, "createBindingSet: texture {} at Texture_UAV slot {} was not created with isUAV",
                   DescribeName(static_cast<ITexture*>(item.resourceHandle)->getDesc().debugName), item.slot);
            return false;
        }
    }
    return true;
}

// Collects size and formats while checking, so after a failure info may be partly filled and must
// not be used. Colour attachments go first, in order, which makes the index in colorFormats equal
// to the attachment's index.
bool CheckFramebuffer(IMessageCallback* callback, const FramebufferDesc& desc, FramebufferInfo& info)
{
    info = {};
    // Stays true until an attachment has been accepted for size, so it also reveals an empty
    // framebuffer at the end.
    bool first = true;
    auto add = [&](const FramebufferAttachment& attachment, bool depth) {
        const TextureDesc& td = attachment.texture->getDesc();
        // The size compared is that of the attached mip, not of the texture: mip 1 of a 1024x1024
        // texture goes together with mip 0 of a 512x512 one.
        const uint32_t width = MipExtent(td.width, attachment.subresources.baseMipLevel);
        const uint32_t height = MipExtent(td.height, attachment.subresources.baseMipLevel);
        if (first) {
            info.width = width;
            info.height = height;
            first = false;
        } else if (info.width != width || info.height != height) {
            Report(callback, Error, "createFramebuffer: attachment {} is {}x{}, the others {}x{}",
                   DescribeName(td.debugName), width, height, info.width, info.height);
            return false;
        }
        // The attachment's own format wins; UNKNOWN falls back to the texture's.
        const Format format = attachment.format == Format::UNKNOWN ? td.format : attachment.format;
        // Works in both directions: a depth format is refused as colour, and a format without
        // depth is refused as the depth attachment.
        if (GetFormatInfo(format).hasDepth != depth) {
            Report(callback, Error, "createFramebuffer: texture {} of format {} cannot be a {} attachment",
                   DescribeName(td.debugName), GetFormatInfo(format).name, depth ? "depth" : "colour");
            return false;
        }
        if (depth)
            info.depthFormat = format;
        else
            info.colorFormats.push_back(format);
        return true;
    };
    for (const FramebufferAttachment& attachment : desc.colorAttachments) {
        if (!attachment.texture) {
            Report(callback, Error, "createFramebuffer: a colour attachment has no texture");
            return false;
        }
        if (!add(attachment, false))
            return false;
    }
    // Depth is optional, so a missing texture is skipped here, whereas a colour attachment without
    // one is an error. A framebuffer with depth alone is accepted.
    if (desc.depthAttachment.texture && !add(desc.depthAttachment, true))
        return false;
    if (first) {
        Report(callback, Error, "createFramebuffer: no attachments");
        return false;
    }
    return true;
}

// Judges the layouts together. Two layouts with one push-constant range each both pass
// CheckBindingLayout, yet fail here with a total of 2. Null entries add no ranges but still count
// towards the limit on sets, since a layout's index is its set number.
bool CheckPipelineLayouts(IMessageCallback* callback, const char* call, const BindingLayoutVector& layouts,
                          const DeviceLimits& limits)
{
    if (layouts.size() > limits.maxBoundDescriptorSets) {
        Report(callback, Error, "{}: {} binding layouts, the device binds at most {}", call, layouts.size(),
               limits.maxBoundDescriptorSets);
        return false;
    }
    int pushRanges = 0;
    for (const BindingLayoutHandle& layout : layouts)
        if (layout)
            for (const BindingLayoutItem& item : layout->getDesc().bindings)
                pushRanges += item.type == ResourceType::PushConstants;
    if (pushRanges > 1) {
        Report(callback, Error, "{}: {} push-constant ranges across the layouts, at most 1", call, pushRanges);
        return false;
    }
    return true;
}

// Returning the first match is the full answer only for layouts that passed CheckPipelineLayouts,
// which allows one range at most.
uint32_t PushConstantsSize(const BindingLayoutVector& layouts)
{
    for (const BindingLayoutHandle& layout : layouts)
        if (layout)
            for (const BindingLayoutItem& item : layout->getDesc().bindings)
                if (item.type == ResourceType::PushConstants)
                    return item.size;
    return 0;
}

bool CheckWriteBuffer(IMessageCallback* callback, IBuffer* buffer, size_t size, uint64_t offset)
{
    if (!buffer) {
        Report(callback, Error, "writeBuffer: no buffer");
        return false;
    }
    const BufferDesc& desc = buffer->getDesc();
    // The offset is tested first so that the subtraction cannot wrap, and offset + size is never
    // formed because it could overflow. In a 256-byte buffer, 64 bytes at offset 192 fit and 65 do
    // not; 0 bytes at offset 256 pass.
    if (offset > desc.byteSize || size > desc.byteSize - offset) {
        Report(callback, Error, "writeBuffer: {} bytes at offset {} run past the end of buffer {} ({} bytes)", size,
               offset, DescribeName(desc.debugName), desc.byteSize);
        return false;
    }
    return true;
}

bool CheckWriteTexture(IMessageCallback* callback, ITexture* texture, uint32_t arraySlice, uint32_t mipLevel,
                       const void* data)
{
    if (!texture || !data) {
        Report(callback, Error, "writeTexture: no texture or no data");
        return false;
    }
    const TextureDesc& desc = texture->getDesc();
    // Both indices count from zero, so a texture with 4 mips accepts levels 0 to 3.
    if (mipLevel >= desc.mipLevels || arraySlice >= desc.arraySize) {
        Report(callback, Error, "writeTexture: mip {} slice {} lies beyond texture {} ({} mips, {} slices)", mipLevel,
               arraySlice, DescribeName(desc.debugName), desc.mipLevels, desc.arraySize);
        return false;
    }
    return true;
}

namespace {

// A copy's source region lies inside its texture, lands inside the destination and moves blocks of one size.
bool CopyRegionFits(const TextureDesc& dd, const TextureSlice& destSlice, const TextureDesc& sd,
                    const TextureSlice& srcSlice)
{
    // Slices are resolved against their own texture before any comparison, as each side can have
    // other extents and mip counts.
    const TextureSlice s = srcSlice.resolve(sd);
    const TextureSlice d = destSlice.resolve(dd);
    // The source's width and height are used on both sides; the destination slice contributes only
    // its position, mip and array slice. A 64-wide region placed at x 192 fits a 256-wide
    // destination mip exactly, while at x 193 it does not.
    const bool inside = s.mipLevel < sd.mipLevels && s.arraySlice < sd.arraySize && d.mipLevel < dd.mipLevels &&
                        d.arraySlice < dd.arraySize && s.x + s.width <= MipExtent(sd.width, s.mipLevel) &&
                        s.y + s.height <= MipExtent(sd.height, s.mipLevel) &&
                        d.x + s.width <= MipExtent(dd.width, d.mipLevel) &&
                        d.y + s.height <= MipExtent(dd.height, d.mipLevel);
    // The formats themselves may differ as long as their blocks have equal byte sizes; nothing is
    // converted.
    return inside && GetFormatInfo(sd.format).bytesPerBlock == GetFormatInfo(dd.format).bytesPerBlock;
}

} // namespace

namespace {

// Both textures given and the source region inside both: destKind names the destination in the error.
bool CheckCopy(IMessageCallback* callback, const TextureDesc* dd, const TextureSlice& destSlice, const TextureDesc* sd,
               const TextureSlice& srcSlice, const char* destKind)
{
    // A null desc stands for a texture the caller did not pass. This must come before the region
    // test, which takes both by reference.
    if (!dd || !sd) {
        Report(callback, Error, "copyTexture: no source or no destination");
        return false;
    }
    if (!CopyRegionFits(*dd, destSlice, *sd, srcSlice)) {
        Report(callback, Error, "copyTexture: the region of texture {} does not fit {} {}", DescribeName(sd->debugName),
               destKind, DescribeName(dd->debugName));
        return false;
    }
    return true;
}

} // namespace

bool CheckCopyToStaging(IMessageCallback* callback, IStagingTexture* dest, const TextureSlice& destSlice,
                        ITexture* src, const TextureSlice& srcSlice)
{
    // Staging and ordinary textures both expose a TextureDesc, so reducing each to a pointer to it
    // lets one check serve both calls. Null is tested before getDesc() is called and is passed on
    // as a null desc.
    return CheckCopy(callback, dest ? &dest->getDesc() : nullptr, destSlice, src ? &src->getDesc() : nullptr, srcSlice,
                     "staging texture");
}

bool CheckCopyTexture(IMessageCallback* callback, ITexture* dest, const TextureSlice& destSlice, ITexture* src,
                      const TextureSlice& srcSlice)
{
    return CheckCopy(callback, dest ? &dest->getDesc() : nullptr, destSlice, src ? &src->getDesc() : nullptr, srcSlice,
                     "texture");
}

// The caller passes in its own open state, and call names the command that appears in the message.
bool CheckOpen(IMessageCallback* callback, bool isOpen, const char* call)
{
    if (!isOpen) {
        Report(callback, Error, "{}: the command list is not open", call);
        return false;
    }
    return true;
}

} // namespace rhi
