/*
 * Describes which textures a pipeline draws into, and the formats and size that result. A caller
 * fills a FramebufferDesc through its chained methods, and IFramebuffer later gives back both that
 * description and the derived FramebufferInfo.
 */
#pragma once

#include "Tovin/RHI/StaticVector.h"
#include "Tovin/RHI/Texture.h"

namespace rhi {

constexpr uint32_t MaxRenderTargets = 8;

struct FramebufferAttachment {
    ITexture* texture = nullptr;
    // By default only the first mip of the first array slice is drawn into.
    TextureSubresourceSet subresources{0, 1, 0, 1};
    Format format = Format::UNKNOWN; // UNKNOWN: the texture's own
    bool isReadOnly = false;

    bool valid() const { return texture != nullptr; }
};

struct FramebufferDesc {
    StaticVector<FramebufferAttachment, MaxRenderTargets> colorAttachments;
    FramebufferAttachment depthAttachment;

    // The order of the add calls sets each attachment's index.
    FramebufferDesc& addColorAttachment(ITexture* texture)
    {
        FramebufferAttachment attachment;
        attachment.texture = texture;
        colorAttachments.push_back(attachment);
        return *this;
    }
    FramebufferDesc& addColorAttachment(const FramebufferAttachment& attachment)
    {
        colorAttachments.push_back(attachment);
        return *this;
    }
    // Replaces only the texture; a subresource range, format or read-only flag set earlier on
    // depthAttachment stays.
    FramebufferDesc& setDepthAttachment(ITexture* texture)
    {
        depthAttachment.texture = texture;
        return *this;
    }
};

// What a pipeline must agree with to draw into a framebuffer.
struct FramebufferInfo {
    StaticVector<Format, MaxRenderTargets> colorFormats;
    Format depthFormat = Format::UNKNOWN;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t sampleCount = 1;
};

// Holds references to its attachments.
class IFramebuffer : public IResource {
public:
    virtual const FramebufferDesc& getDesc() const = 0;
    virtual const FramebufferInfo& getFramebufferInfo() const = 0;
};
using FramebufferHandle = RefCountPtr<IFramebuffer>;

} // namespace rhi
