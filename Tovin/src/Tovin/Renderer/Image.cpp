/*
 * Creates and re-creates the GPU textures and samplers behind the renderer's images, and moves
 * pixels between them and host memory. RT_Invalidate turns the specification into a texture and
 * puts the new handles into the descriptor record, which binding code reads through a pointer. An
 * ImageView copies that record when it is constructed, so the image must have been invalidated
 * first. The two copy methods also need an existing texture and record through a command buffer of
 * the image's own. Replacing a texture or a sampler object advances ResourceGeneration.
 */
#include "Tovin/Renderer/Image.h"

#include <cstring>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ResourceGeneration.h"

namespace Tovin {

namespace {

rhi::IDevice* Device(const char* operation)
{
    rhi::IDevice* device = Renderer::GetDevice();
    TV_CORE_VERIFY(device, "{} needs a graphics device", operation);
    return device;
}

// Integer texels cannot be filtered linearly, so an image of one of these formats gets a sampler
// with all filters off.
bool IsNearestFiltered(ImageFormat format)
{
    return format == ImageFormat::RED8UI || format == ImageFormat::RED16UI || format == ImageFormat::RED32UI ||
           format == ImageFormat::DEPTH32FSTENCIL8UINT;
}

// None falls through to Unknown, the one usage for which RT_Invalidate leaves keepInitialState
// off.
rhi::ResourceStates InitialState(ImageUsage usage, bool depth)
{
    switch (usage) {
    case ImageUsage::Texture: return rhi::ResourceStates::ShaderResource;
    case ImageUsage::Attachment: return depth ? rhi::ResourceStates::DepthWrite : rhi::ResourceStates::RenderTarget;
    case ImageUsage::Storage: return depth ? rhi::ResourceStates::DepthWrite : rhi::ResourceStates::UnorderedAccess;
    default: return rhi::ResourceStates::Unknown;
    }
}

// Size, layers, mips, format and dimension of the image's texture.
rhi::TextureDesc TextureDescOf(const ImageSpecification& spec)
{
    rhi::TextureDesc desc;
    desc.width = spec.Width;
    desc.height = spec.Height;
    desc.arraySize = spec.Layers;
    desc.mipLevels = spec.Mips;
    desc.format = ImageFormatToRHI(spec.Format);
    desc.dimension = spec.Dimension;
    return desc;
}

// Works byte by byte, xor before multiply; empty input returns the offset basis unchanged.
uint64_t Fnv1a64(const void* data, size_t size)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    for (size_t i = 0; i < size; i++) {
        hash ^= static_cast<const uint8_t*>(data)[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// The result depends on the order of the calls, because the running hash is shifted into itself.
// Combining 0 into a hash of 0 still gives 0x9E3779B9, so zero fields change the result too.
void HashCombine(uint64_t& hash, uint64_t value) { hash ^= value + 0x9E3779B9ull + (hash << 6) + (hash >> 2); }

} // namespace

uint64_t SamplerSpecificationHash::operator()(const SamplerSpecification& specification) const
{
    // -0.0 equals 0 but has its sign bit set. Hashing the raw bytes would give two keys that
    // compare equal different hashes, and a hash map would then miss the entry.
    const float bias = specification.MipLodBias == 0.f ? 0.f : specification.MipLodBias;
    uint64_t hash = Fnv1a64(&bias, sizeof(bias)) + 0x9E3779B9ull;
    // The enum's low byte is hashed with three zero bytes after it, as a 32-bit little-endian
    // value would be. The padding is part of the hash, so dropping it changes the result.
    const uint8_t address[4] = { uint8_t(specification.AddressMode), 0, 0, 0 };
    const uint8_t reduction[4] = { uint8_t(specification.ReductionType), 0, 0, 0 };
    HashCombine(hash, Fnv1a64(address, sizeof(address)));
    for (bool filter : { specification.MinFilter, specification.MagFilter, specification.MipFilter }) {
        const uint8_t byte = filter ? 1 : 0;
        HashCombine(hash, Fnv1a64(&byte, 1));
    }
    HashCombine(hash, Fnv1a64(reduction, sizeof(reduction)));
    return hash;
}

Image2D::Image2D(const ImageSpecification& specification) : m_Specification(specification)
{
    TV_CORE_VERIFY(m_Specification.Width > 0 && m_Specification.Height > 0, "Image '{}' has the size {}x{}; neither side may be 0",
                   m_Specification.DebugName, m_Specification.Width, m_Specification.Height);
}

Image2D::~Image2D() = default;

// The size is stored first because RT_Invalidate reads it from the specification and checks it
// there. The texture is re-created even when the size is unchanged, and the old pixels are not
// carried over.
void Image2D::Resize(uint32_t width, uint32_t height)
{
    m_Specification.Width = width;
    m_Specification.Height = height;
    Invalidate();
}

void Image2D::RT_Invalidate()
{
    ImageSpecification& spec = m_Specification;
    TV_CORE_VERIFY(spec.Width > 0 && spec.Height > 0, "Image '{}' has the size {}x{}; neither side may be 0", spec.DebugName,
                   spec.Width, spec.Height);
    Release();
    // The promotion is written back to the specification: 4 layers with Texture2D become
    // Texture2DArray, and later calls and the descriptor record see that. A cube keeps its
    // dimension. Going back to one layer does not undo it.
    if (spec.Layers > 1 && spec.Dimension == rhi::TextureDimension::Texture2D)
        spec.Dimension = rhi::TextureDimension::Texture2DArray;

    const bool depth = IsDepthFormat(spec.Format);
    rhi::TextureDesc desc = TextureDescOf(spec);
    desc.debugName = spec.DebugName;
    desc.isRenderTarget = spec.Usage == ImageUsage::Attachment;
    desc.isUAV = spec.Usage == ImageUsage::Storage;
    desc.isTypeless = spec.MutableFormat;
    desc.initialState = InitialState(spec.Usage, depth);
    desc.keepInitialState = spec.Usage != ImageUsage::None;
    // Every other format may be written by compute shaders, whatever the usage.
    if (!depth && !IsSRGBFormat(spec.Format))
        desc.isUAV = true;
    // These checks concern only images whose usage is Storage; sRGB and depth images of other
    // usages simply go without isUAV.
    if (spec.Usage == ImageUsage::Storage) {
        TV_CORE_VERIFY(!depth, "Image '{}': a depth format cannot be a storage image", spec.DebugName);
        TV_CORE_VERIFY(spec.Format != ImageFormat::SRGB, "Image '{}': SRGB cannot be a storage image", spec.DebugName);
        TV_CORE_VERIFY(spec.Format != ImageFormat::SRGBA, "Image '{}': SRGBA cannot be a storage image", spec.DebugName);
    }

    rhi::IDevice* device = Device("Image2D::RT_Invalidate");
    // A format without an RHI equivalent, such as RGB, never reaches the device and ends in the
    // error path below with an empty handle.
    m_Info.Texture = desc.format == rhi::Format::UNKNOWN ? nullptr : device->createTexture(desc);
    // Advanced before the null check, since the handle in the record has changed even when
    // creation failed.
    ResourceGeneration::Advance();
    if (!m_Info.Texture) {
        TV_CORE_ERROR("Image2D::RT_Invalidate - Failed to create GPU texture '{}'  ({}x{}, format {})", spec.DebugName, spec.Width,
                      spec.Height, uint32_t(spec.Format));
        return;
    }
    // With CreateSampler set, this replaces a sampler put there by SetDescriptorSampler. Without
    // it, the sampler already in the record survives the re-creation.
    if (spec.CreateSampler) {
        rhi::SamplerDesc sampler;
        sampler.setAllFilters(!IsNearestFiltered(spec.Format));
        sampler.setAllAddressModes(rhi::SamplerAddressMode::Clamp);
        m_Info.Sampler = device->createSampler(sampler);
    }
    m_Info.Dimension = spec.Dimension;
}

void Image2D::CreatePerLayerImageViews()
{
    Renderer::Submit([instance = Ref<Image2D>(this)]() {});
    // Each entry covers all mips of one layer: with 6 layers and 5 mips, entry 2 is { 0, 5, 2, 1
    // }. The entries are plain numbers taken from the specification, so call this again after Mips
    // or Layers change and before GetLayerImageView is asked for a new layer.
    m_LayerViews.resize(m_Specification.Layers);
    for (uint32_t layer = 0; layer < m_Specification.Layers; layer++)
        m_LayerViews[layer] = { 0, m_Specification.Mips, layer, 1 };
}

void Image2D::CopyFromHostBuffer(const Buffer& pixels)
{
    TV_CORE_VERIFY(m_Specification.Transfer, "Image must be created with ImageSpecification::Transfer enabled!");
    if (!pixels.Data)
        return;
    if (!m_Info.Texture) {
        TV_CORE_ERROR("Image2D::CopyFromHostBuffer - '{}' has no GPU texture", m_Specification.DebugName);
        return;
    }
    // RGBA at 256x128 gives a row pitch of 4 * 256 = 1024 bytes and needs 131072 bytes in all. A
    // larger buffer is accepted and its tail ignored.
    const size_t rowPitch = size_t(GetImageFormatBPP(m_Specification.Format)) * m_Specification.Width;
    const uint64_t needed = uint64_t(rowPitch) * m_Specification.Height;
    if (pixels.Size < needed) {
        TV_CORE_ERROR("Image2D::CopyFromHostBuffer - {} bytes do not fit {} bytes ('{}')", pixels.Size, needed, m_Specification.DebugName);
        return;
    }
    if (!m_CommandBuffer)
        m_CommandBuffer = RenderCommandBuffer::Create(1, "Image2D");
    m_CommandBuffer->RT_Begin();
    m_CommandBuffer->GetActiveCommandList()->writeTexture(m_Info.Texture, 0, 0, pixels.Data, rowPitch, 0);
    m_CommandBuffer->RT_End();
    m_CommandBuffer->RT_Submit();
    m_CommandBuffer = nullptr;
    // Seen at once through GetDescriptorInfo, but an ImageView constructed earlier keeps the state
    // it copied.
    m_Info.State = rhi::ResourceStates::ShaderResource;
}

void Image2D::CopyToHostBuffer(Buffer& out)
{
    rhi::IDevice* device = Device("Image2D::CopyToHostBuffer");
    // Released before the texture check, so a call that finds no texture still discards the
    // caller's old contents.
    out.Release();
    if (!m_Info.Texture) {
        TV_CORE_ERROR("Image2D::CopyToHostBuffer - '{}' has no GPU texture", m_Specification.DebugName);
        return;
    }
    rhi::TextureDesc desc = TextureDescOf(m_Specification);
    desc.dimension = rhi::TextureDimension::Texture2D;
    rhi::StagingTextureHandle staging = device->createStagingTexture(desc, rhi::CpuAccessMode::Read);

    // Unlike in CopyFromHostBuffer, the command buffer is kept afterwards, and the next copy in
    // either direction uses it again.
    if (!m_CommandBuffer)
        m_CommandBuffer = RenderCommandBuffer::Create(1, "Image2D");
    rhi::TextureSlice slice;
    slice.width = m_Specification.Width;
    slice.height = m_Specification.Height;
    slice.depth = 1;
    m_CommandBuffer->RT_Begin();
    m_CommandBuffer->GetActiveCommandList()->copyTexture(staging, slice, m_Info.Texture, slice);
    m_CommandBuffer->RT_End();
    m_CommandBuffer->RT_Submit();
    // Submitting only queues the copy. The query is set behind it on the graphics queue and waited
    // for, which blocks the caller; mapping without the wait could read rows the GPU has not
    // written yet.
    rhi::EventQueryHandle copied = device->createEventQuery();
    device->setEventQuery(copied, rhi::CommandQueue::Graphics);
    device->waitEventQuery(copied);

    const uint64_t size = uint64_t(GetImageFormatBPP(m_Specification.Format)) * m_Specification.Width * m_Specification.Height;
    if (size > 0)
        out.Allocate(size);
    size_t rowPitch = 0;
    const void* mapped = device->mapStagingTexture(staging, slice, rhi::CpuAccessMode::Read, &rowPitch);
    // A single memcpy takes all rows, so the staging rows must be packed. RGBA at 256 texels wide
    // requires a pitch of exactly 1024 bytes; a pitch padded beyond that fails here.
    TV_CORE_VERIFY(mapped && size == uint64_t(m_Specification.Height) * rowPitch,
                   "Image2D::CopyToHostBuffer - '{}' reads back {} bytes per row; {} rows of {} bytes expected", m_Specification.DebugName,
                   rowPitch, m_Specification.Height, size / m_Specification.Height);
    if (size > 0)
        std::memcpy(out.Data, mapped, size);
    // The mapped pointer is valid only up to this call, so the memcpy has to come before it.
    device->unmapStagingTexture(staging);
}

ImageView::ImageView(const ImageViewSpecification& specification) : m_Specification(specification)
{
    TV_CORE_VERIFY(m_Specification.Image, "ImageView '{}' has no image", m_Specification.DebugName);
    // An image that was never invalidated has an empty texture handle, and the view would keep
    // that empty handle.
    const ImageDescriptorInfo& image = *m_Specification.Image->GetDescriptorInfo();
    const ImageSpecification& imageSpec = m_Specification.Image->GetSpecification();
    m_Info.Texture = image.Texture;
    m_Info.Sampler = image.Sampler;
    m_Info.State = image.State;
    // The second and fourth values are counts, not end indices: BaseLayer 3 with LayerCount 1
    // selects layer 3 alone. A count of 0 becomes the image's total, so base mip 0 with count 0 on
    // a 5-mip image covers mips 0 to 4.
    m_Info.Subresources = { m_Specification.BaseMip, m_Specification.MipCount ? m_Specification.MipCount : imageSpec.Mips,
                            m_Specification.BaseLayer, m_Specification.LayerCount ? m_Specification.LayerCount : imageSpec.Layers };
    m_Info.Dimension = m_Specification.Dimension;
}

Sampler::Sampler(const SamplerSpecification& specification) : m_Specification(specification) { Invalidate(); }

// Builds a new sampler from the stored specification and puts it into the record. Pointers from
// GetDescriptorInfo see the new handle, while copies made earlier through GetHandle still refer to
// the old one.
void Sampler::Invalidate()
{
    rhi::SamplerDesc desc;
    // A comparison sampler filters its taps' results, not the depths: anisotropy would sample without the
    // comparison on software rasterisers, so it stays isotropic.
    const bool comparison = m_Specification.ReductionType == rhi::SamplerReductionType::Comparison;
    desc.maxAnisotropy = comparison ? 1.f : 8.f;
    desc.mipBias = m_Specification.MipLodBias;
    desc.minFilter = m_Specification.MinFilter;
    desc.magFilter = m_Specification.MagFilter;
    desc.mipFilter = m_Specification.MipFilter;
    desc.setAllAddressModes(m_Specification.AddressMode);
    desc.reductionType = m_Specification.ReductionType;
    m_Info.Sampler = Device("Sampler::Invalidate")->createSampler(desc);
    ResourceGeneration::Advance();
}

} // namespace Tovin
