/*
 * Image files, encoded buffers and raw texels become GPU images here, as 2D textures or cubes. A
 * 2D texture first settles its specification, because decoding can replace the format and size,
 * then CreateImage hands the pixels to InvalidateFrom, which makes the GPU texture, uploads,
 * attaches the sampler and builds the mips. Pixels that do not decode are replaced by the error
 * texture. Without a graphics device no image is made and texels stay in host memory. Cubes with a
 * GPU texture are listed in one map, guarded by a mutex.
 */
#include <map>
#include <mutex>

#include "Tovin/Core/Log.h"
#include "Tovin/Core/Verify.h"
#include "Tovin/Renderer/RenderCommandBuffer.h"
#include "Tovin/Renderer/Renderer.h"
#include "Tovin/Renderer/ResourceGeneration.h"
#include "Tovin/Renderer/Texture2D.h"
#include "Tovin/Renderer/TextureCube.h"
#include "Tovin/Renderer/TextureImporter.h"

namespace Tovin {

namespace {

constexpr const char* kErrorTexturePath = "Resources/Textures/ErrorTexture.png";
// In little-endian memory the bytes are FF 00 FF FF, which RGBA reads as opaque magenta.
constexpr uint32_t kMagenta = 0xFFFF00FFu;

// Cubes are made on the main thread and by pack reads on the runtime asset thread.
std::mutex s_LiveTextureCubesMutex;
// The key is the GPU texture's address, so an entry has to be erased while the image still holds
// that texture. The cube pointers own nothing.
std::map<rhi::ITexture*, TextureCube*> s_LiveTextureCubes;

// Takes the mutex itself, so it must not be called with the lock already held.
size_t LiveCubeCount()
{
    std::lock_guard lock(s_LiveTextureCubesMutex);
    return s_LiveTextureCubes.size();
}

void VerifySize(const TextureSpecification& spec)
{
    TV_CORE_VERIFY(spec.Width >= 1 && spec.Width <= 65535 && spec.Height >= 1 && spec.Height <= 65535,
                   "Texture '{}' has the size {}x{}; both sides must be in 1..65535", spec.DebugName, spec.Width, spec.Height);
}

// The error texture, or a 1x1 magenta image when even that cannot be read.
Buffer LoadErrorTexture(TextureSpecification& spec)
{
    const std::filesystem::path path = Renderer::ResolveResourcePath(kErrorTexturePath);
    Buffer pixels = TextureImporter::ToBufferFromFile(path, spec.Format, spec.Width, spec.Height);
    if (pixels.Data)
        return pixels;
    TV_CORE_ERROR("Error texture '{}' could not be loaded", path.string());
    // The failed decode may already have changed the format, so format and size are all set again
    // to match the single four-byte texel.
    spec.Format = ImageFormat::RGBA;
    spec.Width = spec.Height = 1;
    // A copy rather than a view of the constant, because the texture later releases these pixels.
    return Buffer::Copy(&kMagenta, 4);
}

// Gives textures without an image a descriptor record to point at, so GetDescriptorInfo does not
// return null for them.
const ImageDescriptorInfo s_NoImage;

} // namespace

uint32_t CalculateMipCount(uint32_t width, uint32_t height)
{
    // The smaller side sets the count: 1024x256 halves 256 down to 1 in 9 steps, so the last level
    // is 4x1. A side of 0 skips the loop and still yields one mip.
    uint32_t side = std::min(width, height);
    uint32_t mips = 0;
    while (side) {
        mips++;
        side >>= 1;
    }
    return std::max(mips, 1u);
}

const ImageDescriptorInfo* Texture::GetDescriptorInfo() const { return m_Image ? m_Image->GetDescriptorInfo() : &s_NoImage; }
rhi::TextureHandle Texture::GetTextureHandle() const { return m_Image ? m_Image->GetTextureHandle() : nullptr; }
rhi::ITexture* Texture::GetTexture() const { return m_Image ? m_Image->GetTexture() : nullptr; }

Texture2D::Texture2D(const TextureSpecification& specification, const std::filesystem::path& path) : Texture(specification), m_Path(path)
{
    LoadFromFile();
}

Texture2D::Texture2D(const TextureSpecification& specification, Buffer data) : Texture(specification) { InitFromBuffer(data); }

Texture2D::~Texture2D()
{
    m_ImageData.Release();
    m_HostTexels.Release();
}

Ref<Texture2D> Texture2D::Texture2DFromFile(const TextureSpecification& specification, const std::filesystem::path& path)
{
    return Ref<Texture2D>::Create(specification, path);
}

Texture2D::Texture2D(const TextureSpecification& specification, Buffer texels, TakeTexels) : Texture(specification)
{
    VerifySize(m_Specification);
    const uint64_t size = GetImageMemorySize(m_Specification.Format, m_Specification.Width, m_Specification.Height);
    // Without a device, the texels are adopted only when they match exactly, such as 64 bytes for
    // 4x4 RGBA. Otherwise InitFromBuffer works on a view of them, so they can be released only
    // after it returns.
    if (!Renderer::GetDevice() && texels.Data && texels.Size == size) {
        m_HostTexels = texels;
        return;
    }
    InitFromBuffer(texels);
    texels.Release();
}

Ref<Texture2D> Texture2D::Texture2DFromTexels(const TextureSpecification& specification, Buffer texels)
{
    return Ref<Texture2D>(new Texture2D(specification, texels, TakeTexels {}));
}

void Texture2D::CopyToHostBuffer(Buffer& out) const
{
    if (m_Image) {
        if (m_Image->GetTexture())
            m_Image->CopyToHostBuffer(out);
        return;
    }
    // The caller gets its own copy and can release it without touching the texture's texels.
    if (m_HostTexels.Data)
        out = Buffer::Copy(m_HostTexels.Data, m_HostTexels.Size);
}

void Texture2D::CreateImage(ImageUsage usage, const std::string& imageName, const Buffer& pixels)
{
    // Without a device no image can be made: the texels stay here, as many as the size takes.
    if (!Renderer::GetDevice()) {
        const uint64_t size = GetImageMemorySize(m_Specification.Format, m_Specification.Width, m_Specification.Height);
        m_HostTexels.Release();
        if (pixels.Data && pixels.Size >= size)
            m_HostTexels = Buffer::Copy(pixels.Data, size);
        // The pixels passed in may be m_ImageData itself, so it is released only after the copy
        // above.
        m_ImageData.Release();
        return;
    }
    ImageSpecification image;
    image.DebugName = imageName;
    image.Format = m_Specification.Format;
    image.Usage = usage;
    image.Width = m_Specification.Width;
    image.Height = m_Specification.Height;
    image.Mips = m_Specification.GenerateMips ? GetMipLevelCount() : 1;
    image.CreateSampler = false;
    image.MutableFormat = m_Specification.Format == ImageFormat::RGBA;
    m_Image = Ref<Image2D>::Create(image);
    InvalidateFrom(pixels);
}

void Texture2D::LoadFromFile()
{
    // The image keeps the name it was asked for; only the texture falls back to the path.
    const std::string requestedName = m_Specification.DebugName;
    if (m_Specification.DebugName.empty())
        m_Specification.DebugName = m_Path.string();
    // This checks the requested size, before decoding replaces it. The specification's default of
    // 1x1 passes.
    VerifySize(m_Specification);
    TV_CORE_INFO("loading image {}", m_Path.string());
    m_ImageData = TextureImporter::ToBufferFromFile(m_Path, m_Specification.Format, m_Specification.Width, m_Specification.Height);
    if (!m_ImageData.Data) {
        TV_CORE_ERROR("Failed to load texture from file: {}", m_Path.string());
        m_ImageData = LoadErrorTexture(m_Specification);
        m_Loaded = false;
    }
    CreateImage(ImageUsage::Texture, requestedName, m_ImageData);
}

void Texture2D::InitFromBuffer(Buffer data)
{
    TV_CORE_INFO("loading image from buffer");
    const ImageUsage usage = m_Specification.Storage ? ImageUsage::Storage : ImageUsage::Texture;
    // Height 0 would fail VerifySize, so here the check waits until the decoder or the error
    // texture has filled in the real size.
    if (m_Specification.Height == 0) {
        m_ImageData = TextureImporter::ToBufferFromMemory(data, m_Specification.Format, m_Specification.Width, m_Specification.Height);
        if (!m_ImageData.Data) {
            m_ImageData = LoadErrorTexture(m_Specification);
            m_Loaded = false;
        }
        VerifySize(m_Specification);
    } else {
        VerifySize(m_Specification);
        const uint64_t size = GetImageMemorySize(m_Specification.Format, m_Specification.Width, m_Specification.Height);
        // Pixels that cover the image are uploaded from the caller's buffer: the texture keeps no CPU
        // copy past its upload anyway.
        if (size > 0 && data.Data && data.Size >= size) {
            // This view covers just the bytes the image needs, 16 of a 20-byte buffer for 2x2
            // RGBA. The memory stays the caller's, since InvalidateFrom releases m_ImageData and
            // not the pixels it is given.
            CreateImage(usage, m_Specification.DebugName, Buffer(data.Data, size));
            return;
        }
        // No pixels, or too few: the image starts zeroed.
        if (size > 0) {
            m_ImageData.Allocate(size);
            m_ImageData.ZeroInitialize();
            if (data.Data)
                TV_CORE_ERROR_TAG("Renderer", "Texture2D::Texture2D - {} bytes do not fit {} bytes ('{}')", data.Size, size,
                                  m_Specification.DebugName);
        }
    }
    CreateImage(usage, m_Specification.DebugName, m_ImageData);
}

void Texture2D::Invalidate() { InvalidateFrom(m_ImageData); }

void Texture2D::InvalidateFrom(const Buffer& pixels)
{
    if (!m_Image)
        return;
    m_Image->Release();
    const uint32_t mips = m_Specification.GenerateMips ? GetMipLevelCount() : 1;
    const bool hasPixels = pixels.Data != nullptr;
    // Format, size and mips are written again on each pass so that a Resize reaches the image. The
    // debug name remains as CreateImage set it.
    ImageSpecification& image = m_Image->GetSpecification();
    image.Format = m_Specification.Format;
    image.Width = m_Specification.Width;
    image.Height = m_Specification.Height;
    image.Mips = mips;
    image.CreateSampler = false;
    image.Transfer = true;
    // Re-created without pixels, a texture becomes a storage image; depth and sRGB formats cannot be one.
    if (!hasPixels && !IsDepthFormat(m_Specification.Format) && !IsSRGBFormat(m_Specification.Format))
        image.Usage = ImageUsage::Storage;
    m_Image->RT_Invalidate();
    if (hasPixels && m_Image->GetTexture())
        m_Image->CopyFromHostBuffer(pixels);

    SamplerSpecification sampler;
    // Only Repeat wraps; None clamps just as Clamp does.
    sampler.AddressMode = m_Specification.SamplerWrap == SamplerWrapMode::Repeat ? rhi::SamplerAddressMode::Wrap : rhi::SamplerAddressMode::Clamp;
    // The value 3 has no enumerator but counts as linear too. None and Nearest turn linear
    // filtering off for all three filters.
    const bool linear = m_Specification.SamplerFilter == SamplerFilterMode::Linear || int32_t(m_Specification.SamplerFilter) == 3;
    sampler.MinFilter = sampler.MagFilter = sampler.MipFilter = linear;
    m_Sampler = Renderer::GetSampler(sampler);
    // The image is told not to create a sampler, so its descriptor needs this one. Holding it in
    // m_Sampler keeps it referenced while the texture lives.
    m_Image->SetDescriptorSampler(m_Sampler->GetHandle());

    // The chain is built from level 0, so this has to follow the upload. A 4x1 texture has one mip
    // and skips it.
    if (hasPixels && m_Specification.GenerateMips && mips > 1) {
        if (m_Image->GetTexture())
            GenerateMips();
        else
            TV_CORE_WARN("Texture2D::Invalidate - Skipping mip generation for '{}': image handle is invalid", m_Specification.DebugName);
    }
    // Released last because Invalidate passes m_ImageData itself as the pixels.
    m_ImageData.Release();
}

void Texture2D::Resize(uint32_t width, uint32_t height)
{
    m_Specification.Width = width;
    m_Specification.Height = height;
    Invalidate();
}

void Texture2D::BeginPixelWrite()
{
    // New memory does not receive the image's current contents, so the caller must write every
    // texel before EndPixelWrite uploads the whole buffer. Pixels kept from an earlier write are
    // reused as they are.
    if (!m_ImageData.Data)
        m_ImageData.Allocate(GetImageMemorySize(m_Specification.Format, m_Specification.Width, m_Specification.Height));
}

void Texture2D::EndPixelWrite()
{
    if (!m_Image) {
        m_HostTexels.Release();
        // Copied, not moved, so that m_ImageData is still there for the next pixel write.
        if (m_ImageData.Data)
            m_HostTexels = Buffer::Copy(m_ImageData.Data, m_ImageData.Size);
        return;
    }
    m_Image->CopyFromHostBuffer(m_ImageData);
    if (m_Specification.GenerateMips && GetMipLevelCount() > 1 && m_Image->GetTexture())
        GenerateMips();
}

TextureCube::TextureCube(const TextureSpecification& specification, Buffer data) : Texture(specification)
{
    if (data.Data) {
        // Six faces of 256x256 RGBA need 262144 * 6 = 1572864 bytes. Extra bytes are ignored; with
        // too few, the error is logged and the cube is made without an upload.
        const uint64_t needed = GetImageMemorySize(m_Specification.Format, m_Specification.Width, m_Specification.Height) * 6;
        if (data.Size < needed)
            TV_CORE_ERROR_TAG("Renderer", "TextureCube::TextureCube - {} bytes do not fit {} bytes ('{}')", data.Size, needed,
                              m_Specification.DebugName);
        else
            m_LocalStorage = Buffer::Copy(data.Data, needed);
    }
    Invalidate();
}

TextureCube::~TextureCube()
{
    // Logged before Release, so the count still includes this cube if it has a GPU texture.
    TV_CORE_WARN("Destroying TextureCube (LIVE REFS={})", LiveCubeCount());
    Release();
    m_LocalStorage.Release();
}

size_t TextureCube::GetLiveCount() { return LiveCubeCount(); }

// Builds a new image each time and uploads m_LocalStorage again, which is why those texels are
// kept after the first upload. With no device it stops after dropping the old image.
void TextureCube::Invalidate()
{
    Release();
    if (!Renderer::GetDevice())
        return;
    ImageSpecification image;
    image.DebugName = m_Specification.DebugName;
    image.Dimension = rhi::TextureDimension::TextureCube;
    image.Format = m_Specification.Format;
    image.Usage = ImageUsage::Storage;
    image.Width = m_Specification.Width;
    image.Height = m_Specification.Height;
    image.Mips = m_Specification.GenerateMips ? GetMipLevelCount() : 1;
    image.Layers = 6;
    m_Image = Ref<Image2D>::Create(image);
    m_Image->RT_Invalidate();
    if (!m_Image->GetTexture())
        return;
    // The count is taken inside the lock and logged after it, so the mutex is not held while
    // logging.
    size_t live = 0;
    {
        std::lock_guard lock(s_LiveTextureCubesMutex);
        s_LiveTextureCubes[m_Image->GetTexture()] = this;
        live = s_LiveTextureCubes.size();
    }
    TV_CORE_WARN("Creating TextureCube (LIVE REFS={})", live);
    if (m_LocalStorage.Data) {
        if (!m_CommandBuffer)
            m_CommandBuffer = RenderCommandBuffer::Create(1, "TextureCube");
        // Faces lie one after another with packed rows. At 256x256 RGBA a row is 1024 bytes and a
        // face 262144, so face 2 starts at byte 524288.
        const uint64_t faceSize = m_LocalStorage.Size / 6;
        const size_t rowPitch = size_t(GetImageFormatBPP(m_Specification.Format)) * m_Specification.Width;
        m_CommandBuffer->RT_Begin();
        for (uint32_t face = 0; face < 6; face++)
            m_CommandBuffer->GetActiveCommandList()->writeTexture(m_Image->GetTexture(), face, 0, m_LocalStorage.Data + face * faceSize,
                                                                  rowPitch, 0);
        m_CommandBuffer->RT_End();
        m_CommandBuffer->RT_Submit();
    }
}

// Can be called repeatedly: once the image is gone it returns at once, so the destructor may
// follow an explicit Release.
void TextureCube::Release()
{
    if (!m_Image)
        return;
    if (m_Image->GetTexture()) {
        std::lock_guard lock(s_LiveTextureCubesMutex);
        // Must come before m_Image is cleared, as the key is read from the image. A leftover entry
        // would keep the cube counted as live.
        s_LiveTextureCubes.erase(m_Image->GetTexture());
    }
    m_Image = nullptr;
    ResourceGeneration::Advance();
}

} // namespace Tovin
