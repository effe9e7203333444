#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "Tovin/Core/Ref.h"
#include "Tovin/RHI/Framebuffer.h"
#include "Tovin/Renderer/Image.h"

namespace Tovin {

enum class FramebufferBlendMode : uint32_t { None = 0, OneZero = 1, SrcAlphaOneMinusSrcAlpha = 2, ZeroSrcColor = 4 };

struct FramebufferTextureSpecification {
    FramebufferTextureSpecification() = default;
    FramebufferTextureSpecification(ImageFormat format) : Format(format) {}

    ImageFormat Format = ImageFormat::None;
    bool Blend = true;
    FramebufferBlendMode BlendMode = FramebufferBlendMode::SrcAlphaOneMinusSrcAlpha;
    uint32_t Reserved = 0;
};

class Framebuffer;

struct FramebufferSpecification {
    float Scale = 1.0f; // multiplies the requested size once
    uint32_t Width = 0; // 0: the application window's size
    uint32_t Height = 0;
    glm::vec4 ClearColor = { 0.0f, 0.0f, 0.0f, 1.0f };
    float DepthClearValue = 0.0f; // depth is reversed
    bool ClearColorOnLoad = true;
    bool ClearDepthOnLoad = true;
    // Colour attachments first, in render-target order, then at most one depth attachment.
    std::vector<FramebufferTextureSpecification> Attachments;
    uint32_t Samples = 1; // carried; attachments are single-sampled
    bool FixedSize = false;
    bool Blend = true; // false: no render target of a pipeline built for this framebuffer blends
    FramebufferBlendMode BlendMode = FramebufferBlendMode::None; // not None: overrides every attachment's
    bool SwapChainTarget = false;
    bool Transfer = false; // created images allow host uploads
    Ref<Image2D> ExistingImage; // every attachment uses this image
    int32_t ExistingImageLayer = -1; // not -1: every attachment renders into this layer
    std::map<uint32_t, Ref<Image2D>> ExistingImages; // by attachment index
    Ref<Framebuffer> ExistingFramebuffer; // the attachments are that framebuffer's images
    std::string DebugName;
};

// The clear value of one attachment: four colour floats, or depth then stencil.
union FramebufferClearValue {
    float Color[4];
    struct {
        float Depth;
        uint32_t Stencil;
    } DepthStencil;
};
static_assert(sizeof(FramebufferClearValue) == 16);

// Colour attachment images and at most one depth image with the RHI framebuffer over them. Created,
// invalidated and resized on the main thread; render commands read the handle, images and clear values.
class Framebuffer : public RefCounted {
public:
    static Ref<Framebuffer> Create(const FramebufferSpecification& specification);

    explicit Framebuffer(const FramebufferSpecification& specification);
    ~Framebuffer() override;

    virtual const FramebufferSpecification& GetSpecification() const { return m_Specification; }

    // Recreates the attachments' textures at the current size and the RHI framebuffer; the old one
    // is released once the frames in flight are done with it.
    void Invalidate();
    void Resize(uint32_t width, uint32_t height, bool forceRecreate = false);
    void AddResizeCallback(const std::function<void(Ref<Framebuffer>)>& callback) { m_ResizeCallbacks.push_back(callback); }

    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    rhi::IFramebuffer* GetHandle() const { return m_Handle.Get(); }
    const rhi::FramebufferDesc& GetDescriptor() const { return m_Descriptor; }

    Ref<Image2D> GetImage(uint32_t attachmentIndex = 0) const { return m_ColorAttachmentImages[attachmentIndex]; }
    uint32_t GetColorAttachmentCount() const { return uint32_t(m_ColorAttachmentImages.size()); }
    bool HasDepthAttachment() const { return bool(m_DepthAttachmentImage); }
    Ref<Image2D> GetDepthImage() const { return m_DepthAttachmentImage; }
    const std::vector<FramebufferClearValue>& GetClearValues() const { return m_ClearValues; }

private:
    void CallResizeCallbacks();

    FramebufferSpecification m_Specification;
    rhi::FramebufferHandle m_Handle;
    rhi::FramebufferDesc m_Descriptor;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    std::vector<Ref<Image2D>> m_ColorAttachmentImages;
    Ref<Image2D> m_DepthAttachmentImage;
    std::vector<FramebufferClearValue> m_ClearValues;
    std::vector<std::function<void(Ref<Framebuffer>)>> m_ResizeCallbacks;
};

} // namespace Tovin
