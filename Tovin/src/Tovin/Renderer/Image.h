#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Asset/Asset.h"
#include "Tovin/Core/Buffer.h"
#include "Tovin/RHI/Sampler.h"
#include "Tovin/RHI/Texture.h"
#include "Tovin/Renderer/ImageFormat.h"

namespace Tovin {

class RenderCommandBuffer;

enum class ImageUsage : int32_t { None = 0, Texture = 1, Attachment = 2, Storage = 3 };

struct ImageSpecification {
    std::string DebugName;
    rhi::TextureDimension Dimension = rhi::TextureDimension::Texture2D; // more than one layer makes it an array
    ImageFormat Format = ImageFormat::RGBA;
    ImageUsage Usage = ImageUsage::Texture;
    bool Transfer = false; // host uploads (CopyFromHostBuffer) are allowed
    uint32_t Width = 1;    // never 0
    uint32_t Height = 1;   // never 0
    uint32_t Mips = 1;
    uint32_t Layers = 1;
    bool CreateSampler = true;  // the image gets a sampler of its own
    bool MutableFormat = false; // typeless, so that views may reinterpret the format
};

// What a bindable resource hands the binding code.
struct ImageDescriptorInfo {
    rhi::TextureHandle Texture;
    rhi::TextureSubresourceSet Subresources = rhi::AllSubresourceSet;
    rhi::SamplerHandle Sampler;
    rhi::ResourceStates State = rhi::ResourceStates::Unknown;
    rhi::TextureDimension Dimension = rhi::TextureDimension::Unknown; // Unknown: the texture's own
};

// A GPU object that passes bind by its descriptor record.
class RendererResource : public Asset {
public:
    // The live record: later changes are seen through the pointer.
    virtual const ImageDescriptorInfo* GetDescriptorInfo() const = 0;
};

class Image : public RendererResource {};

// The renderer's GPU image: one texture (2D, 2D array or cube), optionally with its own sampler. The
// texture is created by Invalidate/RT_Invalidate on the calling thread, not by the constructor.
class Image2D : public Image {
public:
    explicit Image2D(const ImageSpecification& specification);
    ~Image2D() override;

    const ImageDescriptorInfo* GetDescriptorInfo() const override { return &m_Info; }

    void Resize(uint32_t width, uint32_t height);
    void Resize(const glm::uvec2& size) { Resize(size.x, size.y); }
    void Invalidate() { RT_Invalidate(); }
    void RT_Invalidate();
    // Runs first in RT_Invalidate; the old objects stay until the new ones replace them.
    void Release() {}

    // The sampler bound with the image (a texture puts its cached sampler here).
    void SetDescriptorSampler(rhi::SamplerHandle sampler) { m_Info.Sampler = std::move(sampler); }

    rhi::TextureHandle GetTextureHandle() const { return m_Info.Texture; }
    rhi::ITexture* GetTexture() const { return m_Info.Texture.Get(); }
    uint32_t GetWidth() const { return m_Specification.Width; }
    uint32_t GetHeight() const { return m_Specification.Height; }
    glm::uvec2 GetSize() const { return { m_Specification.Width, m_Specification.Height }; }
    bool HasMips() const { return m_Specification.Mips > 1; }
    float GetAspectRatio() const { return float(m_Specification.Width) / float(m_Specification.Height); }

    ImageSpecification& GetSpecification() { return m_Specification; }
    const ImageSpecification& GetSpecification() const { return m_Specification; }
    // CPU pixels that whoever filled them owns; the image never frees them.
    Buffer& GetBuffer() { return m_ImageData; }
    Buffer GetBuffer() const { return m_ImageData; }

    // One subresource range per layer, for binding the layers on their own.
    void CreatePerLayerImageViews();
    const rhi::TextureSubresourceSet& GetLayerImageView(uint32_t layer) const { return m_LayerViews[layer]; }

    // Uploads tight rows into mip 0 of layer 0 at once on the calling thread. Needs Transfer.
    void CopyFromHostBuffer(const Buffer& pixels);
    // Reads mip 0 of layer 0 back; out is freed and reallocated.
    void CopyToHostBuffer(Buffer& out);

private:
    ImageSpecification m_Specification;
    Buffer m_ImageData;
    ImageDescriptorInfo m_Info;
    Ref<RenderCommandBuffer> m_CommandBuffer;
    std::vector<rhi::TextureSubresourceSet> m_LayerViews;
};

struct ImageViewSpecification {
    Ref<Image2D> Image;
    uint32_t BaseMip = 0;
    uint32_t MipCount = 0; // 0: all mips of the image
    uint32_t BaseLayer = 0;
    uint32_t LayerCount = 0; // 0: all layers of the image
    rhi::TextureDimension Dimension = rhi::TextureDimension::Unknown;
    std::string DebugName;
};

// A range of mips and layers of an image, bound on its own. It reflects the image's GPU objects at
// construction; after the image is re-created it must be made again.
class ImageView : public RendererResource {
public:
    explicit ImageView(const ImageViewSpecification& specification);

    const ImageDescriptorInfo* GetDescriptorInfo() const override { return &m_Info; }
    const ImageViewSpecification& GetSpecification() const { return m_Specification; }

private:
    ImageViewSpecification m_Specification;
    ImageDescriptorInfo m_Info;
};

struct SamplerSpecification {
    float MipLodBias = 0.f;
    rhi::SamplerAddressMode AddressMode = rhi::SamplerAddressMode::Clamp;
    bool MinFilter = false; // true: linear
    bool MagFilter = false;
    bool MipFilter = false;
    rhi::SamplerReductionType ReductionType = rhi::SamplerReductionType::Standard;

    // -0.0 and +0.0 bias compare equal.
    bool operator==(const SamplerSpecification&) const = default;
};

// The sampler cache's key hash: FNV-1a-64 over the fields, combined in declaration order; a zero mip
// bias hashes the same whatever its sign.
struct SamplerSpecificationHash {
    uint64_t operator()(const SamplerSpecification& specification) const;
};

// A GPU sampler, made complete by the constructor. Its descriptor record carries only the sampler.
class Sampler : public RendererResource {
public:
    explicit Sampler(const SamplerSpecification& specification);

    const ImageDescriptorInfo* GetDescriptorInfo() const override { return &m_Info; }
    void Invalidate();
    const SamplerSpecification& GetSpecification() const { return m_Specification; }
    rhi::SamplerHandle GetHandle() const { return m_Info.Sampler; }

private:
    SamplerSpecification m_Specification;
    ImageDescriptorInfo m_Info;
};

} // namespace Tovin
