/*
 * Builds a graphics framebuffer from a specification whose attachment images are either made here
 * or borrowed from a given image, from images given by index, or from another framebuffer. The
 * constructor settles the size and the images, Invalidate collects them into a descriptor and
 * creates the handle, and Resize repeats that step for a new size. Attachments are addressed by
 * their index in the specification, which the colour images and clear values share. A replaced
 * handle is passed to Renderer::SubmitResourceFree rather than dropped on the spot.
 */
#include "Tovin/Renderer/Framebuffer.h"

#include <cmath>
#include <fmt/format.h>

#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/RendererHost.h"
#include "Tovin/RHI/Device.h"
#include "Tovin/Renderer/Renderer.h"

namespace Tovin {

namespace {

// Rounds to the nearest pixel, halves upwards: 1921 at a scale of 0.5 is 960.5 and gives 961. A
// scale of exactly 1 returns the size unchanged.
uint32_t Scaled(uint32_t size, float scale) { return scale == 1.0f ? size : uint32_t(std::lround(double(size) * scale)); }

rhi::FramebufferAttachment Attachment(const Ref<Image2D>& image, ImageFormat format, int32_t layer)
{
    rhi::FramebufferAttachment attachment;
    attachment.texture = image->GetTexture();
    attachment.format = ImageFormatToRHI(format);
    // One mip level and one array layer are bound; a layer of -1 means none was chosen and binds
    // layer 0.
    attachment.subresources = { 0, 1, layer == -1 ? 0u : uint32_t(layer), 1 };
    return attachment;
}

} // namespace

Ref<Framebuffer> Framebuffer::Create(const FramebufferSpecification& specification)
{
    return Ref<Framebuffer>::Create(specification);
}

Framebuffer::Framebuffer(const FramebufferSpecification& specification) : m_Specification(specification)
{
    // A width of 0 alone selects the window's size; the specification's height is then not read.
    // The scale applies in both cases.
    if (m_Specification.Width == 0) {
        RendererHost* host = RendererHost::Get();
        TV_CORE_VERIFY(host, "Framebuffer '{}' takes the window's size, and there is no application window",
                       m_Specification.DebugName);
        m_Width = Scaled(host->GetWindowWidth(), m_Specification.Scale);
        m_Height = Scaled(host->GetWindowHeight(), m_Specification.Scale);
    } else {
        m_Width = Scaled(m_Specification.Width, m_Specification.Scale);
        m_Height = Scaled(m_Specification.Height, m_Specification.Scale);
    }

    // With an existing framebuffer no images are made here, because Invalidate fetches them from
    // it each time.
    if (!m_Specification.ExistingFramebuffer) {
        const std::string& name = m_Specification.DebugName.empty() ? std::string("Unnamed FB") : m_Specification.DebugName;
        for (uint32_t i = 0; i < m_Specification.Attachments.size(); i++) {
            const ImageFormat format = m_Specification.Attachments[i].Format;
            const bool depth = IsDepthFormat(format);
            if (m_Specification.ExistingImage) {
                if (depth)
                    m_DepthAttachmentImage = m_Specification.ExistingImage;
                else
                    m_ColorAttachmentImages.push_back(m_Specification.ExistingImage);
            } else if (auto existing = m_Specification.ExistingImages.find(i); existing != m_Specification.ExistingImages.end()) {
                // The null entry holds the slot, so the colour images after it keep their indices.
                if (depth)
                    m_DepthAttachmentImage = existing->second;
                else
                    m_ColorAttachmentImages.push_back(nullptr); // filled by Invalidate
            } else {
                ImageSpecification image;
                image.DebugName = fmt::format("{0}-{1}Attachment{2}", name, depth ? "Depth" : "Color", i);
                image.Format = format;
                image.Usage = ImageUsage::Attachment;
                image.Transfer = m_Specification.Transfer;
                image.Width = m_Width;
                image.Height = m_Height;
                if (depth)
                    m_DepthAttachmentImage = Ref<Image2D>::Create(image);
                else
                    m_ColorAttachmentImages.push_back(Ref<Image2D>::Create(image));
            }
        }
    }

    Invalidate();
    CallResizeCallbacks();
}

Framebuffer::~Framebuffer()
{
    // The lambda takes the handle over, so it does not depend on this object still existing when
    // it runs. It is mutable so that it can clear its own copy, which drops the reference.
    if (m_Handle)
        Renderer::SubmitResourceFree([handle = std::move(m_Handle)]() mutable { handle = nullptr; });
}

// Rebuilds the handle from the current size and images. It runs at construction and again for each
// effective Resize, so it must leave the image lists fit for another pass.
void Framebuffer::Invalidate()
{
    if (m_Handle)
        Renderer::SubmitResourceFree([handle = std::move(m_Handle)]() mutable { handle = nullptr; });
    m_Handle = nullptr;

    const FramebufferSpecification& spec = m_Specification;
    // There is one clear value per attachment, depth included, so index i means the same here as
    // in the specification.
    m_ClearValues.resize(spec.Attachments.size(), FramebufferClearValue {});
    const bool hadNoColorImages = m_ColorAttachmentImages.empty();
    // The loop below appends the other framebuffer's images afresh; without the clear, each resize
    // would add a second set behind the old one.
    if (spec.ExistingFramebuffer)
        m_ColorAttachmentImages.clear();

    rhi::FramebufferDesc descriptor;
    for (uint32_t i = 0; i < spec.Attachments.size(); i++) {
        const ImageFormat format = spec.Attachments[i].Format;
        const auto existing = spec.ExistingImages.find(i);
        const bool hasExisting = existing != spec.ExistingImages.end();
        if (IsDepthFormat(format)) {
            Ref<Image2D> image;
            // The first source present wins: the single image, then the other framebuffer, then
            // the image given for this index, and last the image this framebuffer already holds.
            if (spec.ExistingImage)
                image = spec.ExistingImage;
            else if (spec.ExistingFramebuffer)
                image = spec.ExistingFramebuffer->GetDepthImage();
            else if (hasExisting)
                image = existing->second;
            else {
                image = m_DepthAttachmentImage;
                TV_CORE_VERIFY(image, "Framebuffer '{}': depth attachment {} has no image", spec.DebugName, i);
                // Only this last case writes the new size and rebuilds the image; a borrowed depth
                // image is attached at whatever size it has.
                image->GetSpecification().Width = m_Width;
                image->GetSpecification().Height = m_Height;
                image->RT_Invalidate();
            }
            TV_CORE_VERIFY(image, "Framebuffer '{}': depth attachment {} has no image", spec.DebugName, i);
            m_DepthAttachmentImage = image;
            descriptor.depthAttachment = Attachment(image, format, spec.ExistingImageLayer);
            m_ClearValues[i].DepthStencil.Depth = spec.DepthClearValue;
            m_ClearValues[i].DepthStencil.Stencil = 0;
        } else {
            Ref<Image2D> image;
            if (spec.ExistingFramebuffer) {
                // The other framebuffer is asked for the same index, so its colour attachments
                // have to line up with this specification's.
                TV_CORE_VERIFY(i < spec.ExistingFramebuffer->GetColorAttachmentCount(),
                               "Framebuffer '{}': the existing framebuffer has no colour attachment {}", spec.DebugName, i);
                image = spec.ExistingFramebuffer->GetImage(i);
                m_ColorAttachmentImages.push_back(image);
            } else if (hasExisting) {
                image = existing->second;
                // The list holds colour images only but is indexed by attachment number, so
                // colours must come before depth. With depth at 0 and a colour at 1, the list has
                // one entry and index 1 fails here.
                TV_CORE_VERIFY(i < m_ColorAttachmentImages.size(), "Framebuffer '{}': colour attachment {} comes after the depth attachment",
                               spec.DebugName, i);
                m_ColorAttachmentImages[i] = image;
            } else {
                TV_CORE_VERIFY(!hadNoColorImages && i < m_ColorAttachmentImages.size() && m_ColorAttachmentImages[i],
                               "Framebuffer '{}': colour attachment {} has no image", spec.DebugName, i);
                image = m_ColorAttachmentImages[i];
                // The size goes into the image's specification before RT_Invalidate is called, so
                // that the rebuild can use it.
                image->GetSpecification().Width = m_Width;
                image->GetSpecification().Height = m_Height;
                image->RT_Invalidate();
            }
            TV_CORE_VERIFY(image, "Framebuffer '{}': colour attachment {} has no image", spec.DebugName, i);
            // Colour attachments are appended, so their order in the specification becomes their
            // order in the descriptor.
            descriptor.addColorAttachment(Attachment(image, format, spec.ExistingImageLayer));
            for (int channel = 0; channel < 4; channel++)
                m_ClearValues[i].Color[channel] = spec.ClearColor[channel];
        }
    }

    rhi::IDevice* device = Renderer::GetDevice();
    TV_CORE_VERIFY(device, "Framebuffer '{}' needs a graphics device", spec.DebugName);
    m_Handle = device->createFramebuffer(descriptor);
    m_Descriptor = descriptor;
}

void Framebuffer::Resize(uint32_t width, uint32_t height, bool forceRecreate)
{
    width = Scaled(width, m_Specification.Scale);
    height = Scaled(height, m_Specification.Scale);
    // The comparison is made after scaling, so different requests can count as the same size: at
    // 0.5, both 1919 and 1920 give 960. Nothing is rebuilt then and no callback runs, unless
    // forceRecreate is set.
    if (!forceRecreate && width == m_Width && height == m_Height)
        return;
    m_Width = width;
    m_Height = height;
    Invalidate();
    // Called last, so the callbacks find the new size, images and handle in place.
    CallResizeCallbacks();
}

void Framebuffer::CallResizeCallbacks()
{
    for (const auto& callback : m_ResizeCallbacks)
        callback(Ref<Framebuffer>(this));
}

} // namespace Tovin
