/*
 * Checks framebuffers, images, image views and samplers on a null device, by reading back the
 * descriptions of the objects they create. The framebuffer tests cover attachment names and clear
 * values, when a resize makes new objects, how long the old ones live, and sharing images instead
 * of creating them. The image tests cover how a specification becomes a texture, which happens in
 * Invalidate and not at construction, and copies from and to host memory. Invalid specifications
 * are expected to end the process, so those cases run as death tests.
 */
#include <gtest/gtest.h>

#include "Renderer/RendererTestSupport.h"
#include "Support/LogCapture.h"
#include "Tovin/RHI/Null/NullDevice.h"
#include "Tovin/Renderer/Framebuffer.h"
#include "Tovin/Renderer/Image.h"

namespace Tovin::Testing {
namespace {

// A 64x32 framebuffer whose clear values differ from zero and from each other, so a swapped or
// forgotten one shows in a comparison.
FramebufferSpecification Specification(std::vector<FramebufferTextureSpecification> attachments, const std::string& name = "")
{
    FramebufferSpecification spec;
    spec.Width = 64;
    spec.Height = 32;
    spec.Attachments = std::move(attachments);
    spec.DebugName = name;
    spec.ClearColor = { 0.25f, 0.5f, 0.75f, 1.0f };
    spec.DepthClearValue = 0.5f;
    return spec;
}

TEST(Framebuffer, CreatesNamedAttachmentsWithTheirClearValues)
{
    RendererScope renderer;
    Ref<Framebuffer> fb = Framebuffer::Create(
        Specification({ ImageFormat::RGBA16F, ImageFormat::RGBA, ImageFormat::DEPTH32FSTENCIL8UINT }, "GeometryPass"));
    // The depth attachment is not counted among the colour attachments and is reached through
    // GetDepthImage.
    ASSERT_EQ(fb->GetColorAttachmentCount(), 2u);
    ASSERT_TRUE(fb->HasDepthAttachment());
    EXPECT_EQ(fb->GetImage(0)->GetSpecification().DebugName, "GeometryPass-ColorAttachment0");
    EXPECT_EQ(fb->GetImage(1)->GetSpecification().DebugName, "GeometryPass-ColorAttachment1");
    // The number is the position in the attachment list, not a count per kind: depth comes third
    // and gets 2.
    EXPECT_EQ(fb->GetDepthImage()->GetSpecification().DebugName, "GeometryPass-DepthAttachment2");
    EXPECT_EQ(fb->GetImage(0)->GetSpecification().Usage, ImageUsage::Attachment);
    EXPECT_EQ(fb->GetDepthImage()->GetTexture()->getDesc().format, rhi::Format::D32S8);
    EXPECT_EQ(fb->GetImage(1)->GetTexture()->getDesc().width, 64u);
    ASSERT_NE(fb->GetHandle(), nullptr);
    EXPECT_EQ(fb->GetHandle()->getFramebufferInfo().colorFormats.size(), 2u);
    EXPECT_EQ(fb->GetHandle()->getFramebufferInfo().height, 32u);

    const std::vector<FramebufferClearValue>& clear = fb->GetClearValues();
    // One clear value per attachment in list order, the depth attachment included.
    ASSERT_EQ(clear.size(), 3u);
    for (int i = 0; i < 2; i++)
        EXPECT_EQ(glm::vec4(clear[i].Color[0], clear[i].Color[1], clear[i].Color[2], clear[i].Color[3]),
                  glm::vec4(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(clear[2].DepthStencil.Depth, 0.5f);
    EXPECT_EQ(clear[2].DepthStencil.Stencil, 0u);
    // The third colour channel would be 0.75 if the clear colour had also been written to the
    // depth entry.
    EXPECT_EQ(clear[2].Color[2], 0.f);

    Ref<Framebuffer> unnamed = Framebuffer::Create(Specification({ ImageFormat::RGBA }));
    EXPECT_EQ(unnamed->GetImage(0)->GetSpecification().DebugName, "Unnamed FB-ColorAttachment0");
    EXPECT_FALSE(unnamed->HasDepthAttachment());
}

TEST(Framebuffer, ResizeRecreatesOnlyForANewSizeOrWhenForced)
{
    RendererScope renderer;
    Ref<Framebuffer> fb = Framebuffer::Create(Specification({ ImageFormat::RGBA, ImageFormat::DEPTH32F }));
    // These handles keep the first framebuffer and texture alive. Without them the memory could be
    // reused for the new objects, and the pointer comparisons below could find equal addresses for
    // different objects.
    rhi::FramebufferHandle first = fb->GetHandle();
    rhi::TextureHandle firstColor = fb->GetImage(0)->GetTextureHandle();
    int callbacks = 0;
    // Captures fb by reference, so the callback stored in the framebuffer does not hold a counted
    // reference to its own owner.
    fb->AddResizeCallback([&](Ref<Framebuffer> resized) {
        EXPECT_EQ(resized, fb);
        callbacks++;
    });

    // The size has not changed, so nothing is recreated and the callback does not run.
    fb->Resize(64, 32);
    EXPECT_EQ(fb->GetHandle(), first.Get());
    EXPECT_EQ(fb->GetImage(0)->GetTexture(), firstColor.Get());
    EXPECT_EQ(callbacks, 0);

    // Forced at the same size: new framebuffer, new images, one callback.
    fb->Resize(64, 32, true);
    EXPECT_NE(fb->GetHandle(), first.Get());
    EXPECT_NE(fb->GetImage(0)->GetTexture(), firstColor.Get());
    EXPECT_EQ(callbacks, 1);

    // A new size needs no force flag. The attachments follow the framebuffer's size.
    fb->Resize(128, 16);
    EXPECT_EQ(fb->GetWidth(), 128u);
    EXPECT_EQ(fb->GetDepthImage()->GetTexture()->getDesc().width, 128u);
    EXPECT_EQ(fb->GetHandle()->getFramebufferInfo().height, 16u);
    EXPECT_EQ(callbacks, 2);
}

// Frames still in flight may use a replaced framebuffer, so its release has to wait. The test
// watches the reference count of the old handle frame by frame.
TEST(Framebuffer, TheOldHandleIsFreedFramesInFlightFramesLater)
{
    for (uint32_t framesInFlight : { 2u, 3u }) {
        RendererScope renderer(framesInFlight);
        RenderThread renderThread(ThreadingPolicy::SingleThreaded);
        renderThread.Run();
        FrameLoop loop(renderThread);
        Ref<Framebuffer> fb = Framebuffer::Create(Specification({ ImageFormat::RGBA }));
        // This is one reference. The second belongs to the framebuffer at first and to the pending
        // release after the resize.
        rhi::FramebufferHandle old = fb->GetHandle();
        std::vector<uint32_t> references;
        for (uint32_t frame = 0; frame < framesInFlight + 2; frame++) {
            loop.Iterate([&] {
                // Only the first frame resizes; the later ones just let the pending release come
                // due.
                if (frame == 0)
                    fb->Resize(64, 32, true);
            });
            // Sampled after each iteration. With two frames in flight the count is still 2 after
            // frame 1 and falls to 1 after frame 2, which leaves only the test's own handle.
            references.push_back(old->refCount());
        }
        // Released inside frame FramesInFlight; held by the release until then.
        EXPECT_EQ(references[framesInFlight - 1], 2u) << framesInFlight;
        EXPECT_EQ(references[framesInFlight], 1u) << framesInFlight;
        // Ends this render thread before the next pass of the loop builds a new one with a
        // different frame count.
        renderThread.Terminate();
    }
}

TEST(Framebuffer, SharesTheImagesOfAnotherFramebufferOrAnExistingLayer)
{
    RendererScope renderer;
    Ref<Framebuffer> source = Framebuffer::Create(Specification({ ImageFormat::RGBA, ImageFormat::DEPTH32F }, "Source"));
    FramebufferSpecification sharing = Specification({ ImageFormat::RGBA, ImageFormat::DEPTH32F }, "Sharing");
    sharing.ExistingFramebuffer = source;
    Ref<Framebuffer> fb = Framebuffer::Create(sharing);
    // The very same image objects are shared, not copies with equal specifications.
    EXPECT_EQ(fb->GetImage(0), source->GetImage(0));
    EXPECT_EQ(fb->GetDepthImage(), source->GetDepthImage());
    EXPECT_EQ(fb->GetHandle()->getDesc().colorAttachments[0].texture, source->GetImage(0)->GetTexture());

    ImageSpecification layered;
    layered.Format = ImageFormat::DEPTH32F;
    layered.Usage = ImageUsage::Attachment;
    layered.Width = layered.Height = 16;
    layered.Layers = 4;
    Ref<Image2D> shadow = Ref<Image2D>::Create(layered);
    // An image has no texture until Invalidate, so this comes before the framebuffer that attaches
    // one of its layers.
    shadow->Invalidate();
    rhi::TextureHandle shadowTexture = shadow->GetTextureHandle();
    FramebufferSpecification cascade = Specification({ ImageFormat::DEPTH32F }, "Cascade");
    cascade.ExistingImage = shadow;
    cascade.ExistingImageLayer = 2;
    Ref<Framebuffer> layer = Framebuffer::Create(cascade);
    EXPECT_EQ(layer->GetDepthImage(), shadow);
    // Mip 0, one mip, starting at layer 2, one layer: the framebuffer draws into a single layer of
    // the four.
    EXPECT_EQ(layer->GetDescriptor().depthAttachment.subresources, (rhi::TextureSubresourceSet { 0, 1, 2, 1 }));
    // Resizing a framebuffer on a borrowed image leaves the image alone: the texture stays the
    // same and the width stays 16, although 8 was asked for.
    layer->Resize(8, 8);
    EXPECT_EQ(shadow->GetTexture(), shadowTexture.Get());
    EXPECT_EQ(shadow->GetWidth(), 16u);

    // Per-attachment existing images take the place of new ones.
    FramebufferSpecification mixed = Specification({ ImageFormat::RGBA, ImageFormat::RGBA }, "Mixed");
    // The key is the attachment's index in the list. Attachment 0 has no entry and so gets an
    // image of its own, named after this framebuffer.
    mixed.ExistingImages[1] = source->GetImage(0);
    Ref<Framebuffer> partly = Framebuffer::Create(mixed);
    EXPECT_EQ(partly->GetImage(1), source->GetImage(0));
    EXPECT_EQ(partly->GetImage(0)->GetSpecification().DebugName, "Mixed-ColorAttachment0");
}

// One image specification and what its texture must look like.
struct ImageCase {
    const char* Name;
    ImageFormat Format;
    ImageUsage Usage;
    uint32_t Layers;
    // The dimension asked for in the specification.
    rhi::TextureDimension Dimension;
    // The dimension expected after Invalidate, which differs from the request when a 2D image has
    // several layers.
    rhi::TextureDimension Created;
    bool RenderTarget, UAV;
    // The state the texture starts in, which follows from the usage.
    rhi::ResourceStates State;
    // Whether the image's sampler filters linearly in all three filters; otherwise in none of
    // them.
    bool Linear;
};

TEST(Image2D, TextureDescriptionsFollowFormatUsageAndLayers)
{
    NullDeviceScope device;
    using D = rhi::TextureDimension;
    using S = rhi::ResourceStates;
    // Each row changes what its name says. Four layers turn a 2D request into an array, while six
    // layers of a cube stay a cube. Depth and sRGB formats get no unordered access, the integer
    // format gets no linear filtering, and an image without a usage starts in an unknown state.
    const ImageCase cases[] = {
        { "array", ImageFormat::RGBA, ImageUsage::Texture, 4, D::Texture2D, D::Texture2DArray, false, true, S::ShaderResource, true },
        { "cube", ImageFormat::RGBA, ImageUsage::Texture, 6, D::TextureCube, D::TextureCube, false, true, S::ShaderResource, true },
        { "hdr target", ImageFormat::RGBA16F, ImageUsage::Attachment, 1, D::Texture2D, D::Texture2D, true, true, S::RenderTarget, true },
        { "depth", ImageFormat::DEPTH32F, ImageUsage::Attachment, 1, D::Texture2D, D::Texture2D, true, false, S::DepthWrite, true },
        { "srgb", ImageFormat::SRGBA, ImageUsage::Texture, 1, D::Texture2D, D::Texture2D, false, false, S::ShaderResource, true },
        { "uint", ImageFormat::RED16UI, ImageUsage::Storage, 1, D::Texture2D, D::Texture2D, false, true, S::UnorderedAccess, false },
        { "none", ImageFormat::RG16F, ImageUsage::None, 1, D::Texture2D, D::Texture2D, false, true, S::Unknown, true },
    };
    for (const ImageCase& c : cases) {
        ImageSpecification spec;
        spec.DebugName = c.Name;
        spec.Format = c.Format;
        spec.Usage = c.Usage;
        spec.Layers = c.Layers;
        spec.Dimension = c.Dimension;
        spec.Width = spec.Height = 4;
        Ref<Image2D> image = Ref<Image2D>::Create(spec);
        // Creating the image only stores the specification; the texture comes with Invalidate.
        EXPECT_EQ(image->GetTexture(), nullptr);
        image->Invalidate();
        ASSERT_NE(image->GetTexture(), nullptr) << c.Name;
        const rhi::TextureDesc& desc = image->GetTexture()->getDesc();
        // The resolved dimension is written back to the image's own specification, so the
        // specification, the texture and the descriptor agree.
        EXPECT_EQ(image->GetSpecification().Dimension, c.Created) << c.Name;
        EXPECT_EQ(desc.dimension, c.Created) << c.Name;
        EXPECT_EQ(image->GetDescriptorInfo()->Dimension, c.Created) << c.Name;
        EXPECT_EQ(desc.isRenderTarget, c.RenderTarget) << c.Name;
        EXPECT_EQ(desc.isUAV, c.UAV) << c.Name;
        EXPECT_EQ(desc.initialState, c.State) << c.Name;
        // Only an image with a usage has a known state to return to, so the one without must not
        // keep its initial state.
        EXPECT_EQ(desc.keepInitialState, c.Usage != ImageUsage::None) << c.Name;
        ASSERT_NE(image->GetDescriptorInfo()->Sampler, nullptr) << c.Name;
        const rhi::SamplerDesc& sampler = image->GetDescriptorInfo()->Sampler->getDesc();
        // This and the next check work as a pair. For a linear case this one requires all three
        // filters on; for the other case the next one requires all three off.
        EXPECT_EQ(sampler.minFilter && sampler.magFilter && sampler.mipFilter, c.Linear) << c.Name;
        EXPECT_EQ(sampler.minFilter || sampler.magFilter || sampler.mipFilter, c.Linear) << c.Name;
        EXPECT_EQ(sampler.maxAnisotropy, 1.f);
        EXPECT_EQ(sampler.addressU, rhi::SamplerAddressMode::Clamp);
        EXPECT_EQ(image->GetDescriptorInfo()->Subresources, rhi::AllSubresourceSet);
    }
}

// An unsupported format is reported in the log and does not end the process. The image stays
// usable as an object, with null texture and sampler, so callers can test for it.
TEST(Image2D, FormatsWithoutAGpuFormatLogAndStayEmpty)
{
    NullDeviceScope device;
    LogCapture log;
    ImageSpecification spec;
    spec.DebugName = "x";
    spec.Format = ImageFormat::RGB;
    spec.Width = spec.Height = 4;
    Ref<Image2D> image = Ref<Image2D>::Create(spec);
    image->Invalidate();
    EXPECT_EQ(image->GetTexture(), nullptr);
    EXPECT_EQ(image->GetDescriptorInfo()->Sampler, nullptr);
    EXPECT_EQ(image->GetDescriptorInfo()->Dimension, rhi::TextureDimension::Unknown);
    // The whole log is compared, so an additional message would fail the test as well.
    EXPECT_EQ(WithoutTrace(log.Text()), "error: Image2D::RT_Invalidate - Failed to create GPU texture 'x'  (4x4, format 9)\n");
}

TEST(Image2D, ViewsLayersAndAspect)
{
    NullRendererScope renderer;
    ImageSpecification spec;
    spec.Width = 1920;
    spec.Height = 1080;
    spec.Mips = 10;
    spec.Layers = 6;
    spec.Dimension = rhi::TextureDimension::TextureCube;
    Ref<Image2D> image = Ref<Image2D>::Create(spec);
    image->Invalidate();
    // 1920 / 1080 = 1.7777778, width over height.
    EXPECT_FLOAT_EQ(image->GetAspectRatio(), 1.7777778f);
    EXPECT_TRUE(image->HasMips());

    // The layer views do not come with Invalidate here; they are made by this call, which must
    // precede GetLayerImageView. Each view spans all ten mips of one layer.
    image->CreatePerLayerImageViews();
    for (uint32_t layer = 0; layer < 6; layer++)
        EXPECT_EQ(image->GetLayerImageView(layer), (rhi::TextureSubresourceSet { 0, 10, layer, 1 }));

    ImageViewSpecification viewSpec;
    viewSpec.Image = image;
    viewSpec.BaseMip = 3;
    viewSpec.BaseLayer = 2;
    viewSpec.LayerCount = 1;
    // Overrides the image's cube dimension, so one face can be read as a plain 2D texture.
    viewSpec.Dimension = rhi::TextureDimension::Texture2D;
    Ref<ImageView> view = Ref<ImageView>::Create(viewSpec);
    EXPECT_EQ(view->GetDescriptorInfo()->Subresources, (rhi::TextureSubresourceSet { 3, 10, 2, 1 }));
    // A view makes no texture or sampler of its own: both are those of the image.
    EXPECT_EQ(view->GetDescriptorInfo()->Texture, image->GetTextureHandle());
    EXPECT_EQ(view->GetDescriptorInfo()->Sampler, image->GetDescriptorInfo()->Sampler);
    EXPECT_EQ(view->GetDescriptorInfo()->Dimension, rhi::TextureDimension::Texture2D);

    SamplerSpecification samplerSpec;
    samplerSpec.AddressMode = rhi::SamplerAddressMode::Wrap;
    samplerSpec.MinFilter = samplerSpec.MagFilter = true;
    samplerSpec.MipLodBias = -0.5f;
    // The mip filter was not set, so it has to stay off although the other two are on. Unlike the
    // images' own samplers, which have an anisotropy of 1, this one gets 8.
    Ref<Sampler> sampler = Ref<Sampler>::Create(samplerSpec);
    const rhi::SamplerDesc& desc = sampler->GetHandle()->getDesc();
    EXPECT_EQ(desc.maxAnisotropy, 8.f);
    EXPECT_EQ(desc.mipBias, -0.5f);
    EXPECT_TRUE(desc.minFilter);
    EXPECT_TRUE(desc.magFilter);
    EXPECT_FALSE(desc.mipFilter);
    EXPECT_EQ(desc.addressV, rhi::SamplerAddressMode::Wrap);
    EXPECT_EQ(sampler->GetDescriptorInfo()->Sampler, sampler->GetHandle());

    // Anisotropic taps skip the depth comparison on lavapipe: the shadow sampler stays isotropic.
    samplerSpec.ReductionType = rhi::SamplerReductionType::Comparison;
    // Reuses the same specification with only the reduction type changed, so the comparison type
    // alone accounts for the drop in anisotropy from 8 to 1.
    Ref<Sampler> shadowSampler = Ref<Sampler>::Create(samplerSpec);
    const rhi::SamplerDesc& shadow = shadowSampler->GetHandle()->getDesc();
    EXPECT_EQ(shadow.reductionType, rhi::SamplerReductionType::Comparison);
    EXPECT_EQ(shadow.maxAnisotropy, 1.f);
}

TEST(Image2D, HostCopiesRoundTripAndShortBuffersAreRefused)
{
    NullDeviceScope device;
    LogCapture log;
    ImageSpecification spec;
    spec.DebugName = "upload";
    spec.Width = 3;
    spec.Height = 2;
    // Host uploads need this flag; copying into an image without it ends the process.
    spec.Transfer = true;
    Ref<Image2D> image = Ref<Image2D>::Create(spec);
    image->Invalidate();
    std::vector<uint8_t> pixels(24);
    for (size_t i = 0; i < pixels.size(); i++)
        pixels[i] = uint8_t(i * 7);
    // 3 x 2 texels of 4 bytes make exactly the 24 bytes the image holds. The second copy checks
    // that a texture already written to can be written again.
    image->CopyFromHostBuffer(Buffer(pixels.data(), pixels.size()));
    image->CopyFromHostBuffer(Buffer(pixels.data(), pixels.size()));
    EXPECT_EQ(image->GetDescriptorInfo()->State, rhi::ResourceStates::ShaderResource);
    Buffer out;
    image->CopyToHostBuffer(out);
    // The buffer was empty before; the copy gives it memory and a size, and the test releases it
    // at the end.
    ASSERT_EQ(out.Size, 24u);
    EXPECT_EQ(std::vector<uint8_t>(out.Data, out.Data + out.Size), pixels);

    // Fewer bytes than the image holds: nothing is written.
    const std::vector<uint8_t> shortPixels(23, 0xAB);
    // One byte short. The filler 0xAB differs from the first pixel byte, which is 0, so even a
    // partial write would show when the image is read back.
    image->CopyFromHostBuffer(Buffer(shortPixels.data(), shortPixels.size()));
    EXPECT_EQ(WithoutTrace(log.Text()), "error: Image2D::CopyFromHostBuffer - 23 bytes do not fit 24 bytes ('upload')\n");
    image->CopyToHostBuffer(out);
    EXPECT_EQ(std::vector<uint8_t>(out.Data, out.Data + out.Size), pixels);
    out.Release();

    // An empty buffer changes nothing.
    image->CopyFromHostBuffer(Buffer());
}

// EXPECT_EXIT runs its statement in a child process and checks exit code and message there. The
// test itself goes on, and changes the same specification from case to case.
TEST(Image2D, InvalidSpecificationsEndTheProcess)
{
    NullDeviceScope device;
    ImageSpecification spec;
    spec.DebugName = "d";
    // The four bytes only have to be a non-empty buffer; what they contain does not matter, since
    // the copy is refused over the missing Transfer flag.
    EXPECT_EXIT(Ref<Image2D>::Create(spec)->CopyFromHostBuffer(Buffer(&spec, 4)), testing::ExitedWithCode(1),
                "Verify Failed \\(Tovin/src/Tovin/Renderer/Image:[0-9]+\\) : Image must be created with ImageSpecification::Transfer enabled!");
    spec.Width = 0;
    // A zero side is refused at construction, before any texture is asked for. The two format
    // checks below are reached only in Invalidate.
    EXPECT_EXIT(Ref<Image2D>::Create(spec), testing::ExitedWithCode(1), "Image 'd' has the size 0x1; neither side may be 0");
    // The size has to be valid again, or the later cases would end with the size message instead
    // of their own.
    spec.Width = 4;
    spec.Format = ImageFormat::SRGBA;
    spec.Usage = ImageUsage::Storage;
    EXPECT_EXIT(Ref<Image2D>::Create(spec)->Invalidate(), testing::ExitedWithCode(1), "SRGBA cannot be a storage image");
    spec.Format = ImageFormat::DEPTH32F;
    EXPECT_EXIT(Ref<Image2D>::Create(spec)->Invalidate(), testing::ExitedWithCode(1), "a depth format cannot be a storage image");
}

TEST(Framebuffer, AColourAttachmentWithoutAnImageEndsTheProcess)
{
    RendererScope renderer;
    // Depth comes before colour here, the reverse of the other specifications, so the colour
    // attachment sits at list index 1. The message must name the framebuffer and that index.
    FramebufferSpecification spec = Specification({ ImageFormat::DEPTH32F, ImageFormat::RGBA }, "Wrong");
    EXPECT_EXIT(Framebuffer::Create(spec), testing::ExitedWithCode(1), "Framebuffer 'Wrong': colour attachment 1 has no image");
}

} // namespace
} // namespace Tovin::Testing
